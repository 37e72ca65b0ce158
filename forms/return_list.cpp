// The list of form copies that makes up the return in memory, and clearing a
// form's values to their blanks.
#include <cstring>

#include "forms/forms.h"

ReturnState return_list;

void clear_form_values(int n)
{
    const FormEntry& entry = forms.form_table[n];
    int lines = entry.page_first_line[entry.page_count + 1];
    // The whole record, the fields no line of this form shows included (the
    // main record's fields of the other main forms): nothing of an earlier
    // return may reach a calculation.
    if (forms.current_form == n && forms.value_record)
        std::memset(forms.value_record, 0, forms.value_record_size);
    for (int k = 0; k < lines; ++k) {
        forms.line_links[k] = 0;
        LineDef& line = forms.line_defs[k];
        if (!line.value) continue;
        switch (type_letter(line.type_byte)) {
        case 'A':
            std::memset(line.value, ' ', line.width);
            static_cast<char*>(line.value)[line.width] = 0;
            break;
        case 'B': *static_cast<char*>(line.value) = ' '; break;
        case 'Y': *static_cast<char*>(line.value) = '_'; break;
        case 'I': std::memset(line.value, 0, 2); break;
        default: std::memset(line.value, 0, 4); break;
        }
    }
    if ((n == 1 || n == 11 || n == 15) && lines > 18 && forms.line_defs[18].value)
        *static_cast<char*>(forms.line_defs[18].value) = '1';
    remember_cleared_values(n);
}
