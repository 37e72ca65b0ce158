// Beginning a return: preparing the temporary work file, emptying the
// return in memory and making a new return on its main form.
#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

int prepare_work_file(char kind)
{
    int32_t limit = kind == '1' ? 20000 : 12000;
    shell.disk_error_code = 255;
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    // The copies of the last return are of no use to the next one, also
    // when the file is opened per access and no handle was open.
    platform::dos::delete_file(shell.work_file_name);
    forget_work_file_images();
    if (shell.work_file_mode == '1') return 1;
    int handle = platform::dos::open_or_create(shell.work_file_name);
    if (handle < 0) {
        show_message(shell.disk_error_code != 255 ? 7 : 1);
        return 0;
    }
    shell.work_file_handle = static_cast<int16_t>(handle);
    if (disk_free(settings.work_directory[0]) >= limit) return 1;
    show_message(3);
    return 0;
}

static void clear_copy_bookkeeping()
{
    for (int n = 1; n <= 17; ++n) {
        FormEntry& entry = forms.form_table[n];
        entry.copy_count = entry.first_copy = entry.last_copy = entry.current_copy = 0;
    }
}

// The value records and link bytes of the last return: no road reads them
// before it clears them, and none of it is left for the next return.
static void forget_values()
{
    for (int n = 2; n < form_count; ++n) {
        FormEntry& entry = forms.form_table[n];
        if (entry.save_block && entry.value_size) std::memset(entry.save_block, 0, entry.value_size);
        std::memset(forms.form_links[n], 0, sizeof forms.form_links[n]);
    }
    std::memset(forms.work_area, 0, sizeof forms.work_area);
    forms.work_area_form = 0;
}

void clear_return()
{
    platform::dos::drop_open_mark();
    clear_copy_bookkeeping();
    forget_values();
    clear_carried_values();
    std::memcpy(return_file.return_file_name, "        ", 9);
    std::memcpy(return_file.return_description, "                         ", 26);
    shell.return_saved = 1;
}

int begin_new_return(int main_form)
{
    message_showing = 0;
    clear_copy_bookkeeping();
    return_list.last_form_index = 0;
    forms.resident_form = 0;
    forms.work_area_form = 0;
    forms.form_table[main_form].copy_count = 0;
    int loaded = activate_form(main_form);
    clear_form_values(main_form);
    ReturnForm& entry = return_list.list[0];
    entry = ReturnForm{};
    entry.form = static_cast<uint8_t>(main_form);
    entry.copy_number = 1;
    std::memcpy(entry.line_label, "   ", 4);
    std::memset(entry.description, ' ', 20);
    entry.description[20] = 0;
    entry.work_file_pos = -1;
    return loaded;
}
