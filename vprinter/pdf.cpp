// A PDF file of the pages: the bytes from render_pdf (whichever renderer
// the program is linked with), written through the durable routine, where
// every write and the flush are checked.
#include <string>

#include "platform/platform.h"
#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

bool write_pdf(const Document& document, const std::string& host_path, std::string* error) {
    std::string bytes;
    if (!render_pdf(document, bytes, error)) return false;
    std::string reason;
    if (platform::write_file_durably(host_path, bytes, reason)) return true;
    if (error) *error = reason;
    return false;
}

}  // namespace vprinter
