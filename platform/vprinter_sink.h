// Private to platform/: the "pdf:" kind of printer sink, for the ports.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::vprinter {

// "pdf:" (the default folder), "pdf:FOLDER/" (an existing folder, or a text
// ending in "/": each job its own new file there) or "pdf:FILE.pdf" (each
// job replaces that file). A job that ejects no sheet makes no file.
// nullptr with the reason when the text is unusable.
std::unique_ptr<printer::Sink> make_pdf_sink(const std::string& text, std::string& error);

}  // namespace platform::vprinter
