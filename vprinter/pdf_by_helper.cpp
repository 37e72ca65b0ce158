// The program's PDF pages: drawn by the PDF helper re91-pdf, found only
// beside the running program. The program is then one static executable
// that loads no shared library, at start or when it prints; cairo and the
// libraries it brings are the helper's alone. Linked into re91 in place of
// the in-process renderer (pdf_cairo.cpp).
#include <string>

#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

bool render_pdf(const Document& document, std::string& out, std::string* error) {
    out.clear();
    std::string reason;
    const std::string helper = pdf_helper_path(reason);
    if (helper.empty()) {
        if (error) *error = reason;
        return false;
    }
    return run_pdf_helper(helper, document, out, error);
}

}  // namespace vprinter
