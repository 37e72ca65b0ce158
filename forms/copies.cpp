// Copies of a form: which copy's values are in the form's value record, the
// temporary work file where the other copies wait, and walking the list.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

constexpr int32_t work_file_free_limit = 20000;

// Opens the work file for one access unless it is kept open; -1 on failure.
int open_work_file()
{
    if (shell.work_file_mode == '2' && shell.work_file_handle > 0) return shell.work_file_handle;
    int handle = platform::dos::open_or_create(shell.work_file_name);
    if (handle > 0 && shell.work_file_mode == '2') shell.work_file_handle = static_cast<int16_t>(handle);
    return handle;
}

void close_work_file(int handle)
{
    if (shell.work_file_mode != '2' && handle > 0) platform::dos::close_file(handle);
}

int work_file_failed(int handle)
{
    close_work_file(handle);
    show_message(19);
    return 0;
}

int link_count(int n)
{
    const FormEntry& entry = forms.form_table[n];
    return entry.page_first_line[entry.page_count + 1];
}

}  // namespace

int save_copy(int k)
{
    if (k < 0 || k >= max_return_forms) return 0;
    ReturnForm& copy = return_list.list[k];
    int handle = open_work_file();
    if (handle < 0 || disk_free(shell.work_file_name[0]) < work_file_free_limit)
        return work_file_failed(handle);
    if (!activate_form(copy.form)) return work_file_failed(handle);
    long position;
    if (copy.work_file_pos == -1) {
        position = platform::dos::seek_file(handle, 0, 2);
        if (position < 0) return work_file_failed(handle);
        copy.work_file_pos = static_cast<int32_t>(position);
    } else if (platform::dos::seek_file(handle, copy.work_file_pos, 0) < 0) {
        return work_file_failed(handle);
    }
    int size = forms.value_record_size;
    int links = link_count(copy.form);
    if (platform::dos::write_file(handle, forms.value_record, size) != size ||
        platform::dos::write_file(handle, forms.line_links, links) != links)
        return work_file_failed(handle);
    close_work_file(handle);
    return 1;
}

int load_copy(int k)
{
    if (k < 0 || k >= max_return_forms) return 0;
    ReturnForm& copy = return_list.list[k];
    int handle = open_work_file();
    if (handle < 0) return work_file_failed(handle);
    if (platform::dos::seek_file(handle, copy.work_file_pos, 0) < 0) return work_file_failed(handle);
    if (!activate_form(copy.form)) return work_file_failed(handle);
    int size = forms.value_record_size;
    int links = link_count(copy.form);
    if (platform::dos::read_file(handle, forms.value_record, size) != size ||
        platform::dos::read_file(handle, forms.line_links, links) != links)
        return work_file_failed(handle);
    close_work_file(handle);
    return 1;
}

int select_copy(int n, int k)
{
    if (n < 0 || n >= form_count || k < 0 || k >= max_return_forms) return 0;
    FormEntry& entry = forms.form_table[n];
    if (entry.max_copies <= 1 || entry.current_copy == 0) {
        entry.current_copy = static_cast<uint8_t>(k);
        return 1;
    }
    if (k == entry.current_copy) return 1;
    int result = save_copy(entry.current_copy);
    if (return_list.list[k].work_file_pos == -1) {
        activate_form(n);
        clear_form_values(n);
    } else {
        result = load_copy(k);
    }
    entry.current_copy = static_cast<uint8_t>(k);
    return result;
}

int find_copy(int n, int c)
{
    if (n == 1 || n == 11 || n == 15) return 0;
    int k = forms.form_table[n].first_copy;
    for (int i = 1; i < c && k >= 0 && k < max_return_forms; ++i) {
        int next = return_list.list[k].next_copy;
        if (next == k) break;  // the last copy holds its own index
        k = next;
    }
    return k;
}

const uint8_t display_order[17] = {15, 1, 11, 2, 12, 13, 9, 14, 10, 4, 3, 5, 6, 8, 16, 17, 7};

int list_return_forms(uint8_t* out, int size)
{
    int count = 0;
    for (uint8_t n : display_order) {
        const FormEntry& entry = forms.form_table[n];
        int k = (n == 1 || n == 11 || n == 15) ? 0 : entry.first_copy;
        for (int c = 0; c < entry.copy_count && count < size; ++c) {
            if (n == 1 || n == 11 || n == 15) {
                if (return_list.list[0].form != n) break;
            }
            out[count++] = static_cast<uint8_t>(k);
            k = return_list.list[k].next_copy;
        }
    }
    return count - 1;
}
