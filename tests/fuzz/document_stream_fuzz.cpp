// Fuzz target: the document stream the PDF helper reads on its standard
// input. A first byte of 0 gives the rest to the reader as it is; any other
// first byte has the virtual printer make a document of the rest (its value
// picks the printer) and the document goes through the stream and back.
// Whatever the bytes, the reader never reads past them, a document it takes
// is within the limits, and what it takes writes out and reads back alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

using namespace vprinter;

namespace {

bool within_limits(const Document& document)
{
    if (document.pages.size() > max_pages) return false;
    std::size_t glyphs = 0;
    std::size_t rules = 0;
    for (const Page& page : document.pages) {
        glyphs += page.glyphs.size();
        rules += page.rules.size();
    }
    return glyphs <= max_glyphs && rules <= max_rules;
}

// A document taken writes out as a stream that reads back to the same
// stream again.
void written_reads_back(const Document& document)
{
    const std::string stream = encode_document(document);
    Document again;
    std::string error;
    if (!decode_document(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), again, error))
        __builtin_trap();
    if (encode_document(again) != stream) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] == 0) {
        // The bytes in memory of their own size, so that a read past them
        // is seen.
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        Document document;
        std::string error;
        if (!decode_document(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), document, error)) {
            if (error.empty()) __builtin_trap();
            return 0;
        }
        if (!within_limits(document)) __builtin_trap();
        written_reads_back(document);
        return 0;
    }
    const PrinterModel models[] = {PrinterModel::epson9, PrinterModel::epson24, PrinterModel::ibm9,
                                   PrinterModel::ibm24,  PrinterModel::laserjet, PrinterModel::deskjet};
    written_reads_back(interpret(data + 1, size - 1, models[data[0] % 6]));
    return 0;
}
