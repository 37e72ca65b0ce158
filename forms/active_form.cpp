// Making a form current: the current-table references, the one WorkArea
// shared by the supporting forms with its save blocks, and the far block
// that holds the save blocks and the definition parking area.
#include <cstdlib>
#include <cstring>

#include "forms/forms.h"
#include "settings/settings.h"

static bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// Paragraphs handed to the parking area beyond the save blocks. Our
// definition records are several times the size of the 16-bit ones the
// area was first measured for, so it holds room enough to park every
// form's definition: moving between forms then never reads the file again.
constexpr std::size_t parking_paragraphs = 32768;

void allocate_form_memory()
{
    std::size_t total = 0;
    for (int n = 2; n <= 17; ++n) total += forms.form_table[n].value_size;
    std::size_t paragraphs = total / 16 + 1;
    std::size_t size = (paragraphs + parking_paragraphs) * 16;
    std::free(forms.far_block);
    forms.far_block = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!forms.far_block) fatal_error(4);
    forms.far_block_size = size;
    std::size_t offset = 0;
    for (int n = 2; n <= 17; ++n) {
        forms.form_table[n].save_block = forms.far_block + offset;
        offset += forms.form_table[n].value_size;
    }
    forms.park_next = paragraphs * 16;
    forms.park_free = parking_paragraphs * 16;
}

void swap_work_area(int n)
{
    if (n < 2 || n > 17 || is_main_form(n)) return;
    int old = forms.work_area_form;
    if (n != old && old != 0) {
        FormEntry& previous = forms.form_table[old];
        FormEntry& next = forms.form_table[n];
        if (previous.save_block) std::memcpy(previous.save_block, forms.work_area, previous.value_size);
        if (next.save_block) std::memcpy(forms.work_area, next.save_block, next.value_size);
    }
    forms.work_area_form = n;
}

void select_form(int n)
{
    if (n < 0 || n >= form_count) return;
    forms.current_form = n;
    if (n == 0) {
        forms.line_defs = forms.screen_set.line_defs;
        forms.text_items = forms.screen_set.text_items;
        forms.line_links = forms.screen_links;
        forms.value_record = nullptr;
        forms.value_record_size = 0;
        return;
    }
    forms.line_defs = forms.form_set.line_defs;
    forms.text_items = forms.form_set.text_items;
    forms.value_record_size = forms.form_table[n].value_size;
    if (is_main_form(n)) {
        forms.line_links = forms.main_links;
        forms.value_record = forms.main_values;
        return;
    }
    forms.line_links = forms.form_links[n];
    forms.value_record = forms.work_area;
    swap_work_area(n);
}

int activate_form(int n)
{
    select_form(n);
    return load_definition(n);
}
