// re91-pdf, the PDF helper: reads one document of the virtual printer (the
// document stream) on standard input and writes its pages as PDF on
// standard output. It fails with one line on standard error and status 1
// when the stream is damaged or the PDF cannot be made, and writes nothing
// on standard output then. The program runs it beside itself to print to
// PDF, so that the program links no shared library.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace {

int fail(const std::string& reason) {
    std::fprintf(stderr, "re91-pdf: %s\n", reason.c_str());
    return 1;
}

// All of standard input, up to one byte past the longest document.
bool read_input(std::string& out, std::string& error) {
    const std::size_t bound = vprinter::max_document_stream_bytes();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read the document: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > bound) {
            error = "the document stream is longer than any document of the virtual printer";
            return false;
        }
    }
}

bool write_output(const std::string& bytes, std::string& error) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot write the PDF: ") + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1)
        return fail("takes no arguments: it reads a document of the virtual printer on standard input "
                    "and writes it as PDF on standard output");
    std::string input;
    std::string error;
    if (!read_input(input, error)) return fail(error);
    vprinter::Document document;
    if (!vprinter::decode_document(reinterpret_cast<const uint8_t*>(input.data()), input.size(), document, error))
        return fail(error);
    input = std::string();
    std::string pdf;
    if (!vprinter::render_pdf(document, pdf, &error)) return fail("cannot make the PDF: " + error);
    if (!write_output(pdf, error)) return fail(error);
    return 0;
}
