// The virtual printer's pages as the bytes of a PDF, drawn with cairo's PDF
// surface in DejaVu Sans Mono: a printer's character cell is a monospace
// glyph stretched to the cell's width and the font's height, so text lands
// where the printer put it and stays text (searchable, copyable) in the
// file. Linked into the PDF helper re91-pdf and into the tests, not into
// the program, which runs the helper (helper_pipe.cpp) and so needs no
// shared library of its own.
#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

#include "platform/platform.h"
#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

namespace {

constexpr double points_per_unit = 72.0 / units_per_inch;
constexpr const char* font_family = "DejaVu Sans Mono";

double pt(int32_t units) { return units * points_per_unit; }

class Fonts {
public:
    Fonts() {
        for (int bold = 0; bold < 2; ++bold) {
            for (int italic = 0; italic < 2; ++italic) {
                faces_[bold][italic] = cairo_toy_font_face_create(
                    font_family, italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                    bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            }
        }
    }
    ~Fonts() {
        for (auto& row : faces_)
            for (cairo_font_face_t* face : row) cairo_font_face_destroy(face);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    cairo_font_face_t* face(uint8_t attrs) const {
        bool bold = (attrs & (attr_bold | attr_double_strike)) != 0;
        bool italic = (attrs & attr_italic) != 0;
        return faces_[bold][italic];
    }

    // The advance of the monospace font at size 1, measured once.
    double advance(cairo_t* cr) {
        if (advance_ > 0) return advance_;
        cairo_set_font_face(cr, faces_[0][0]);
        cairo_set_font_size(cr, 1.0);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, "0", &extents);
        advance_ = extents.x_advance > 0.1 ? extents.x_advance : 0.6;
        return advance_;
    }

private:
    cairo_font_face_t* faces_[2][2];
    double advance_ = 0;
};

bool same_run(const Glyph& a, const Glyph& b) {
    return a.y == b.y && a.attrs == b.attrs && a.advance == b.advance && a.height == b.height &&
           b.x == a.x + a.advance;
}

void draw_rules(cairo_t* cr, const Page& page) {
    for (const Rule& rule : page.rules) {
        double grey = 1.0 - rule.shade / 100.0;
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_rectangle(cr, pt(rule.x), pt(rule.y), pt(rule.width), pt(rule.height));
        cairo_fill(cr);
    }
}

void draw_run(cairo_t* cr, Fonts& fonts, const Page& page, std::size_t from, std::size_t to) {
    const Glyph& first = page.glyphs[from];
    // A cell of no width (a printer told to move by nothing) shows nothing,
    // and cairo refuses a font matrix of no size.
    if (first.advance <= 0 || first.height <= 0) return;
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += platform::cp437_utf8(page.glyphs[i].ch);
    double height = pt(first.height);
    double advance = fonts.advance(cr);  // measured in the regular face
    cairo_set_font_face(cr, fonts.face(first.attrs));
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, pt(first.advance) / advance, height);
    cairo_set_font_matrix(cr, &matrix);
    cairo_move_to(cr, pt(first.x), pt(first.y));
    cairo_show_text(cr, text.c_str());
    if (first.attrs & attr_underline) {
        double width = pt(page.glyphs[to - 1].x + page.glyphs[to - 1].advance - first.x);
        cairo_rectangle(cr, pt(first.x), pt(first.y) + height * 0.12, width, height * 0.05);
        cairo_fill(cr);
    }
}

void draw_page(cairo_t* cr, Fonts& fonts, const Page& page) {
    draw_rules(cr, page);
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::size_t from = 0;
    while (from < page.glyphs.size()) {
        std::size_t to = from + 1;
        while (to < page.glyphs.size() && same_run(page.glyphs[to - 1], page.glyphs[to])) ++to;
        draw_run(cr, fonts, page, from, to);
        from = to;
    }
}

// The PDF library writes into memory; the file is written from there
// through the durable routine, where every write and the flush are checked.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool render_pdf(const Document& document, std::string& out, std::string* error) {
    out.clear();
    Page blank;
    blank.width = units_per_inch * 17 / 2;
    blank.height = units_per_inch * 11;
    const Page& first = document.pages.empty() ? blank : document.pages.front();
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append_bytes, &out, pt(first.width), pt(first.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "re91 virtual printer");
    cairo_t* cr = cairo_create(surface);
    {
        Fonts fonts;
        if (document.pages.empty()) {
            cairo_show_page(cr);
        }
        for (const Page& page : document.pages) {
            cairo_pdf_surface_set_size(surface, pt(page.width), pt(page.height));
            draw_page(cr, fonts, page);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
    }
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace vprinter
