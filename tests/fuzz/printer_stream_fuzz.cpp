// Fuzz target: the virtual printer. The first byte picks the printer (its
// value modulo 6: Epson 9-pin, Epson 24-pin, IBM 9-pin, IBM 24-pin,
// LaserJet, DeskJet), the rest is the stream. Whatever the bytes, the pages
// stay within the limits, nothing lies off its sheet and the text rendering
// takes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "vprinter/vprinter.h"

using namespace vprinter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const PrinterModel models[] = {PrinterModel::epson9, PrinterModel::epson24, PrinterModel::ibm9,
                                   PrinterModel::ibm24,  PrinterModel::laserjet, PrinterModel::deskjet};
    Document document = interpret(data + 1, size - 1, models[data[0] % 6]);
    if (document.pages.size() > 5000) __builtin_trap();
    for (const Page& page : document.pages) {
        for (const Glyph& glyph : page.glyphs)
            if (glyph.x < 0 || glyph.x >= page.width || glyph.y <= 0 || glyph.y > page.height) __builtin_trap();
        for (const Rule& rule : page.rules)
            if (rule.x < 0 || rule.y < 0 || rule.x + rule.width > page.width || rule.y + rule.height > page.height)
                __builtin_trap();
    }
    std::string text = render_text(document);
    if (!document.pages.empty() && text.empty()) __builtin_trap();
    return 0;
}
