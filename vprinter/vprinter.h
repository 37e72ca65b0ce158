// The virtual printer: a stand-in for the printer at the end of the port.
// It reads the byte stream a real Epson, IBM or HP printer would get, lays
// the pages out as that printer would, and writes them as PDF or as text.
// It sits on the far side of the port: platform/ knows it only as a sink
// kind it registers. It knows nothing of what is printed; the interpreter is pure (bytes in,
// pages out), so it is tested like a parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vprinter {

// Page geometry is counted in units of 1/10800 inch, which every step of
// the three languages divides exactly (1/60, 1/72, 1/120, 1/180, 1/216,
// 1/300, 1/360 and 1/720 inch).
constexpr int32_t units_per_inch = 10800;

enum class PrinterModel { epson9, epson24, ibm9, ibm24, laserjet, deskjet };

// The printer of a printer type of the settings: "1" Epson 9-pin, "2" Epson
// 24-pin, "3" IBM 9-pin, "4" IBM 24-pin, "5" LaserJet, any other DeskJet.
PrinterModel model_of_printer_type(char type);
bool is_pcl(PrinterModel model);

// Glyph attributes.
constexpr uint8_t attr_bold = 0x01;
constexpr uint8_t attr_double_strike = 0x02;
constexpr uint8_t attr_underline = 0x04;
constexpr uint8_t attr_double_width = 0x08;
constexpr uint8_t attr_italic = 0x10;

// One character placed on the page: its left edge and baseline from the
// page's top left corner, the width of its cell (the advance, without any
// extra character spacing), the height of its font, and the line spacing
// in force when it was placed (the text rendering counts lines with it).
struct Glyph {
    int32_t x = 0;
    int32_t y = 0;
    int32_t advance = 0;
    int32_t height = 0;
    int32_t line_pitch = 0;
    uint8_t ch = ' ';  // code page 437
    uint8_t attrs = 0;
};

// A filled rectangle (a PCL rule or shaded area): shade is the percentage of
// black, 0 a white fill that erases what is under it.
struct Rule {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t shade = 100;
};

// One ejected sheet. origin_x and first_baseline are where the printer puts
// column 0 of its first line; column_width is its default character cell.
struct Page {
    int32_t width = 0;
    int32_t height = 0;
    int32_t origin_x = 0;
    int32_t first_baseline = 0;
    int32_t column_width = 0;
    std::vector<Glyph> glyphs;  // in the order they were printed
    std::vector<Rule> rules;
};

struct Document {
    std::vector<Page> pages;
    bool truncated = false;  // a limit on pages or glyphs was reached
};

// Lays out a whole printer stream. Never fails: bytes it does not know are
// skipped by the language's own rules for the length of a sequence. A page
// still open at the end of the stream (text after the last form feed) is
// the last page.
Document interpret(const uint8_t* bytes, std::size_t size, PrinterModel model);
inline Document interpret(const std::string& bytes, PrinterModel model) {
    return interpret(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), model);
}

// The pages as text: "=== page N ===" and then each printed line of the
// page, its characters in UTF-8 at their columns, without trailing blanks;
// every line ends in "\n". Blank lines between printed ones are kept.
std::string render_text(const Document& document);
// The lines of one page (without the heading).
std::vector<std::string> page_lines(const Page& page);

// Writes the pages as a PDF file (one PDF page per sheet, US Letter or the
// page size the stream chose). A document without pages gives one blank
// page. false with the reason in *error when the file cannot be written.
bool write_pdf(const Document& document, const std::string& host_path, std::string* error);

// ------------------------------------------------------------- the port

// "pdf:" (the default folder), "pdf:FOLDER/" (an existing folder, or a text
// ending in "/": each job its own new file there) or "pdf:FILE.pdf" (each
// job replaces that file). A job that ejects no sheet makes no file.
// nullptr with the reason when the text is unusable.
std::unique_ptr<platform::printer::Sink> make_pdf_sink(const std::string& text, std::string& error);
// Registers the "pdf:" kind with the ports; start-up calls it before the
// ports are mapped, as LPT1's default names it.
void register_sink_kind();

// The port sink "pdf:" makes the virtual printer the printer of a port
// (see README, Printers). A print job names its printer and its return
// before it opens the port: the printer type says which language the bytes
// are in (without it the sink tells PCL from the dot-matrix sets by the
// bytes), the return's name names the job's file.
void set_job_details(char printer_type, const std::string& return_name);
// Where the last job written by a "pdf:" sink went, as the user is told it:
// a DOS path in the default folder, else the host path (its end when long).
// Empty when no job was written since the last call.
std::string take_job_file();
// The folder of "pdf:" without a path, on drive C:.
extern const char* const default_print_folder;
// The printer of a stream whose printer type is unknown.
PrinterModel guess_model(const std::string& bytes);
void reset_sink_state();  // for tests

// `re91 render FILE --printer-type N -o OUT.pdf|OUT.txt`: renders a captured
// printer stream or a print file. argv[0] is "render". Returns the exit
// status (0 done, 1 the file could not be read or written, 2 usage).
int render_command(int argc, char** argv);

}  // namespace vprinter
