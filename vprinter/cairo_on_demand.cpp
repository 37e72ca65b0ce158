// The cairo calls of the PDF writer, with the library loaded the first time
// one is made. Linked at start-up, cairo and the twenty libraries it brings
// cost every run of the program several times what the program itself
// needs to start, though only printing to a PDF file ever uses it. When the
// library cannot be loaded, surfaces are never created and the error text
// says why, so the PDF writer reports a failed print as for any other
// cairo error.
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

namespace {

void* cairo_library()
{
    static void* library = [] {
        void* handle = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) handle = ::dlopen("libcairo.so", RTLD_NOW | RTLD_LOCAL);
        return handle;
    }();
    return library;
}

template <typename F>
F cairo_function(const char* name)
{
    void* library = cairo_library();
    return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

constexpr const char* not_loaded = "the cairo library (libcairo.so.2) could not be loaded";

}  // namespace

// Each call is found once, then forwarded; without the library a call that
// returns a pointer returns none and the others do nothing.
#define RE91_CAIRO_CALL(result, name, params, args, otherwise)                            \
    extern "C" result name params                                                       \
    {                                                                                   \
        using Function = result(*) params;                                              \
        static const Function function = cairo_function<Function>(#name);               \
        if (function == nullptr) return otherwise;                                     \
        return function args;                                                           \
    }

RE91_CAIRO_CALL(cairo_surface_t*, cairo_pdf_surface_create_for_stream,
                (cairo_write_func_t write_func, void* closure, double width, double height),
                (write_func, closure, width, height), nullptr)
RE91_CAIRO_CALL(void, cairo_pdf_surface_set_size, (cairo_surface_t * surface, double width, double height),
                (surface, width, height), void())
RE91_CAIRO_CALL(void, cairo_pdf_surface_set_metadata,
                (cairo_surface_t * surface, cairo_pdf_metadata_t metadata, const char* utf8),
                (surface, metadata, utf8), void())
RE91_CAIRO_CALL(void, cairo_surface_finish, (cairo_surface_t * surface), (surface), void())
RE91_CAIRO_CALL(void, cairo_surface_destroy, (cairo_surface_t * surface), (surface), void())
RE91_CAIRO_CALL(cairo_t*, cairo_create, (cairo_surface_t * target), (target), nullptr)
RE91_CAIRO_CALL(void, cairo_destroy, (cairo_t * cr), (cr), void())
RE91_CAIRO_CALL(void, cairo_show_page, (cairo_t * cr), (cr), void())
RE91_CAIRO_CALL(void, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue),
                (cr, red, green, blue), void())
RE91_CAIRO_CALL(void, cairo_rectangle, (cairo_t * cr, double x, double y, double width, double height),
                (cr, x, y, width, height), void())
RE91_CAIRO_CALL(void, cairo_fill, (cairo_t * cr), (cr), void())
RE91_CAIRO_CALL(void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y), void())
RE91_CAIRO_CALL(cairo_font_face_t*, cairo_toy_font_face_create,
                (const char* family, cairo_font_slant_t slant, cairo_font_weight_t weight),
                (family, slant, weight), nullptr)
RE91_CAIRO_CALL(void, cairo_font_face_destroy, (cairo_font_face_t * font_face), (font_face), void())
RE91_CAIRO_CALL(void, cairo_set_font_face, (cairo_t * cr, cairo_font_face_t* font_face), (cr, font_face),
                void())
RE91_CAIRO_CALL(void, cairo_set_font_size, (cairo_t * cr, double size), (cr, size), void())
RE91_CAIRO_CALL(void, cairo_set_font_matrix, (cairo_t * cr, const cairo_matrix_t* matrix), (cr, matrix),
                void())
RE91_CAIRO_CALL(void, cairo_text_extents,
                (cairo_t * cr, const char* utf8, cairo_text_extents_t* extents), (cr, utf8, extents),
                void())
RE91_CAIRO_CALL(void, cairo_show_text, (cairo_t * cr, const char* utf8), (cr, utf8), void())

// A surface never created has nothing to report but that.
RE91_CAIRO_CALL(cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface),
                CAIRO_STATUS_NULL_POINTER)

extern "C" const char* cairo_status_to_string(cairo_status_t status)
{
    using Function = const char* (*)(cairo_status_t);
    static const Function function = cairo_function<Function>("cairo_status_to_string");
    return function ? function(status) : not_loaded;
}

// Arithmetic only: no library needed.
extern "C" void cairo_matrix_init_scale(cairo_matrix_t* matrix, double sx, double sy)
{
    matrix->xx = sx;
    matrix->yx = 0;
    matrix->xy = 0;
    matrix->yy = sy;
    matrix->x0 = 0;
    matrix->y0 = 0;
}

#undef RE91_CAIRO_CALL
