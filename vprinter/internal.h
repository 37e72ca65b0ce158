// Private to the virtual printer: the sheet being filled, shared by the
// dot-matrix and the PCL interpreters, and the limits that keep a stream of
// junk from filling memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vprinter/vprinter.h"

namespace vprinter {

// A stream that asks for more than this stops making pages or glyphs; the
// document is marked truncated. A printer would go on feeding paper, but a
// file of a million form feeds should not become a million-page PDF.
constexpr std::size_t max_pages = 5000;
constexpr std::size_t max_glyphs = 4000000;
constexpr std::size_t max_rules = 1000000;

constexpr int32_t letter_width = units_per_inch * 17 / 2;
constexpr int32_t letter_height = units_per_inch * 11;

// Collects what the printer puts on the current sheet and the sheets ejected.
class Sheets {
public:
    explicit Sheets(const Page& blank) : blank_(blank), page_(blank) {}

    // The geometry of the sheets that follow (a new page size or margins).
    void set_blank(const Page& blank);
    void glyph(const Glyph& glyph);
    void rule(const Rule& rule);
    std::size_t glyphs_on_sheet() const { return page_.glyphs.size(); }
    // Takes back the glyphs placed after the first count (a cancelled line).
    void drop_glyphs_from(std::size_t count);
    bool marked() const { return !page_.glyphs.empty() || !page_.rules.empty(); }
    // Ejects the current sheet, printed or blank.
    void eject();
    // The end of the stream: a sheet with something on it is ejected.
    Document finish();
    bool full() const { return document_.truncated; }

private:
    Page blank_;
    Page page_;
    Document document_;
    std::size_t glyph_count_ = 0;
    std::size_t rule_count_ = 0;
};

// The nearest whole number, halves away from zero, as lround gives it. Kept
// here so that the program needs no shared maths library at start-up: this
// was the only function it took from one.
inline long round_to_long(double value)
{
    const double whole = static_cast<double>(static_cast<long>(value));  // towards zero
    const double rest = value - whole;                                    // exact
    if (rest >= 0.5) return static_cast<long>(whole) + 1;
    if (rest <= -0.5) return static_cast<long>(whole) - 1;
    return static_cast<long>(whole);
}
// The pages as the bytes of a PDF file (see write_pdf); false with the
// reason in *error when they cannot be made. Two renderers define it, and
// each program links one: pdf_cairo.cpp draws them with cairo (the PDF
// helper and the tests), pdf_by_helper.cpp has the helper draw them (the
// program).
bool render_pdf(const Document& document, std::string& out, std::string* error);

// ------------------------------------------------ the PDF helper re91-pdf

// The document as the helper reads it (document_stream.cpp): little-endian,
// a header of magic and version, every count within the limits above.
std::string encode_document(const Document& document);
// false with the reason when the bytes are not one whole document within
// the limits; nothing past size is ever read.
bool decode_document(const uint8_t* bytes, std::size_t size, Document& out, std::string& error);
// The longest stream a document within the limits makes.
std::size_t max_document_stream_bytes();

constexpr const char* pdf_helper_name = "re91-pdf";
// A helper that neither takes nor gives a byte for this long is stopped.
constexpr int pdf_helper_idle_limit_ms = 60000;
// The helper beside the running program (the folder of /proc/self/exe);
// empty with the reason when the program cannot tell where it is.
std::string pdf_helper_path(std::string& error);
// Runs the helper at that path (no shell, no search) on the document: true
// with the PDF's bytes in out, or false with one line saying what went
// wrong (missing, not executable, killed, its own reason, a PDF cut short).
bool run_pdf_helper(const std::string& helper, const Document& document, std::string& out, std::string* error,
                    int idle_limit_ms = pdf_helper_idle_limit_ms);

Document interpret_dot_matrix(const uint8_t* bytes, std::size_t size, PrinterModel model);
Document interpret_pcl(const uint8_t* bytes, std::size_t size, PrinterModel model);

}  // namespace vprinter
