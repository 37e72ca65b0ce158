// The form table, the resident definition tables and the value records: the
// one place that holds the state of the screens-and-forms subsystem.
#include <cstdlib>
#include <cstring>

#include "forms/forms.h"

// Owns the single FormsState and its start-up state. reset_forms_state zeroes it and points its
// members at each other; set_value_sizes must run after that, as the reset wipes the form table.
// The rest codes line types and switches the screen file.
FormsState forms;
char blank_value[blank_value_size] = " ";

// Indexed by form number; the largest, 1662 for form 7, fills work_area_size exactly.
static const uint16_t value_sizes[form_count] = {
    0,    932, 128, 170, 512, 284, 272, 1662, 28, 336,
    372, 932, 152, 46,  356, 932, 52,  28,   0};

void reset_forms_state()
{
    // Must precede the memset, which would lose the pointer.
    std::free(forms.far_block);
    std::memset(static_cast<void*>(&forms), 0, sizeof forms);
    forms.form_set.text_pool = forms.form_text_pool;
    forms.form_set.text_pool_size = form_text_pool_size;
    forms.screen_set.text_pool = forms.screen_text_pool;
    forms.screen_set.text_pool_size = screen_text_pool_size;
    forms.code_pool_next = forms.code_pool;
    forms.program_disk_flag = ' ';
    std::strcpy(forms.screen_file_name, "NYSCRN1.S91");
    forms.line_defs = forms.screen_set.line_defs;
    forms.text_items = forms.screen_set.text_items;
    forms.line_links = forms.screen_links;
    std::memset(blank_value, 0, sizeof blank_value);
    blank_value[0] = ' ';
}

void set_value_sizes()
{
    for (int n = 0; n < form_count; ++n) forms.form_table[n].value_size = value_sizes[n];
}

uint8_t encode_type_byte(int protected_flag, int flag_nibble, char letter)
{
    static const char letters[] = "ABYIN$%Z@X";
    const char* found = letter ? std::strchr(letters, letter) : nullptr;
    uint8_t code = found ? static_cast<uint8_t>(found - letters) : 0;
    // A bright, protected "Y" gives 2 + 0x40 + 0x80 = 0xC2; an unknown letter counts as "A".
    if (flag_nibble == 1) code |= 0x40;
    if (protected_flag) code |= 0x80;
    return code;
}

char type_letter(uint8_t type_byte)
{
    static const char letters[] = "ABYIN$%Z@";
    int code = type_byte & 0x0F;
    return code <= 8 ? letters[code] : 'X';
}

void switch_screen_file(const char* name)
{
    std::strncpy(forms.screen_file_name, name, sizeof forms.screen_file_name - 1);
    // strncpy adds no terminator to a name that fills the field.
    forms.screen_file_name[sizeof forms.screen_file_name - 1] = 0;
    forms.form_table[0].copy_count = 0;
}
