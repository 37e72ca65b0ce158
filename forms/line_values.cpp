// Reading and writing line values in the value records by form and line,
// through the value binding, so that calculations never depend on which
// definition is resident.
#include <cstring>

#include "forms/forms.h"

namespace {

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// Each form's binding, looked up once: a calculation reads and writes
// hundreds of lines for every entry of the return.
struct FormFields {
    bool known = false;
    BoundFields bound{};
};
FormFields form_fields[form_count];

// The first look-up of a form's binding, kept out of line so that the
// look-ups after it, which calculations make by the thousand, stay short.
[[gnu::noinline]] const BoundFields* first_fields_of(FormFields& f, int form)
{
    f.bound = bound_fields(form);
    f.known = true;
    return &f.bound;
}

inline const BoundFields* fields_of(int form)
{
    if (form < 1 || form >= form_count) return nullptr;
    FormFields& f = form_fields[form];
    return f.known ? &f.bound : first_fields_of(f, form);
}

// The field of a line and its size, or nullptr.
inline uint8_t* field(int form, int line, std::size_t size)
{
    const BoundFields* bound = fields_of(form);
    if (!bound || line < 0 || line >= bound->lines) return nullptr;
    int offset = bound->offset[line];
    if (offset < 0) return nullptr;
    std::size_t limit = is_main_form(form) ? main_values_size : work_area_size;
    if (static_cast<std::size_t>(offset) + size > limit) return nullptr;
    return (is_main_form(form) ? forms.main_values : forms.work_area) + offset;
}

char field_letter(int form, int line)
{
    const BoundFields* bound = fields_of(form);
    return bound && line >= 0 && line < bound->lines ? bound->letter[line] : 0;
}

uint8_t* links_of(int form)
{
    if (form < 1 || form >= form_count) return nullptr;
    return is_main_form(form) ? forms.main_links : forms.form_links[form];
}

}  // namespace

Money amount(int form, int line)
{
    Money value = 0;
    if (const uint8_t* p = field(form, line, sizeof value)) std::memcpy(&value, p, sizeof value);
    return value;
}

int64_t sum_of_amounts(int form, int first, int last, int step)
{
    const BoundFields* bound = fields_of(form);
    if (!bound || step <= 0) return 0;
    const std::size_t limit = is_main_form(form) ? main_values_size : work_area_size;
    const uint8_t* record = is_main_form(form) ? forms.main_values : forms.work_area;
    int64_t total = 0;
    for (int line = first < 0 ? 0 : first; line <= last && line < bound->lines; line += step) {
        const int offset = bound->offset[line];
        if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(Money) > limit) continue;
        Money value;
        std::memcpy(&value, record + offset, sizeof value);
        total += value;
    }
    return total;
}

void set_amount(int form, int line, Money value)
{
    if (uint8_t* p = field(form, line, sizeof value)) std::memcpy(p, &value, sizeof value);
}

char character(int form, int line)
{
    const uint8_t* p = field(form, line, 1);
    return p ? static_cast<char>(*p) : ' ';
}

void set_character(int form, int line, char value)
{
    if (uint8_t* p = field(form, line, 1)) *p = static_cast<uint8_t>(value);
}

int16_t count(int form, int line)
{
    int16_t value = 0;
    if (const uint8_t* p = field(form, line, sizeof value)) std::memcpy(&value, p, sizeof value);
    return value;
}

void set_count(int form, int line, int16_t value)
{
    if (uint8_t* p = field(form, line, sizeof value)) std::memcpy(p, &value, sizeof value);
}

// Text fields hold width characters and a NUL.
static int text_width(int form, int line)
{
    return field_letter(form, line) == 'A' ? fields_of(form)->width[line] : 0;
}

const char* text(int form, int line)
{
    int width = text_width(form, line);
    const uint8_t* p = width > 0 ? field(form, line, static_cast<std::size_t>(width) + 1) : nullptr;
    return p ? reinterpret_cast<const char*>(p) : "";
}

void set_text(int form, int line, const char* value)
{
    int width = text_width(form, line);
    uint8_t* p = width > 0 ? field(form, line, static_cast<std::size_t>(width) + 1) : nullptr;
    if (!p) return;
    int i = 0;
    for (; i < width && value[i]; ++i) p[i] = static_cast<uint8_t>(value[i]);
    for (; i < width; ++i) p[i] = ' ';
    p[width] = 0;
}

uint8_t link(int form, int line)
{
    const uint8_t* links = links_of(form);
    return (links && line >= 0 && line <= max_table_records) ? links[line] : 0;
}

bool linked(int form, int line) { return link(form, line) != 0; }

void compute_amount(int form, int line, Money value)
{
    if (!linked(form, line)) set_amount(form, line, value);
}
