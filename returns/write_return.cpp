// Writing the return to its ".NY1" file so that no save ever loses a
// return: the new file is written completely under the ".$$$" name and
// flushed to the disk, and only then takes the place of the old file in one
// step; the directory is flushed after. A backup (".BKN") is made the same
// way before the old file is replaced. Whatever fails, the old ".NY1" stays
// as it was, and the ".$$$" file is always removed.
#include <cstdio>
#include <cstring>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

using namespace return_records;

namespace {

constexpr int path_size = 80;
constexpr int copy_chunk = 4096;
constexpr int replace_page = 5;

// A flush or close that failed: a drive fault when the drive said so, else
// the data did not all reach the disk.
int flush_failure_message()
{
    return shell.disk_error_code != 255 ? msg_drive_error : msg_disk_full;
}

// The finished file: flushed to the disk and closed, both checked.
int finish_file(int handle, int result)
{
    if (result == writer_ok && !platform::dos::flush_file(handle)) result = flush_failure_message();
    bool closed = platform::dos::close_file(handle);
    if (result == writer_ok && !closed) result = flush_failure_message();
    return result;
}

// A copy of the old return under the temporary name, flushed to the disk;
// 255 or the message to show.
int copy_durably(const char* from, const char* to)
{
    shell.disk_error_code = 255;
    int source = platform::dos::open_file(from, platform::dos::open_read);
    if (source < 0) return msg_drive_error;
    int target = platform::dos::create_file(to);
    if (target < 0) {
        platform::dos::close_file(source);
        return shell.disk_error_code != 255 ? msg_drive_error : msg_invalid_filename;
    }
    uint8_t chunk[copy_chunk];
    int result = writer_ok;
    for (;;) {
        int got = platform::dos::read_file(source, chunk, copy_chunk);
        if (got < 0) {
            result = msg_drive_error;
            break;
        }
        if (got == 0) break;
        if (platform::dos::write_file(target, chunk, got) != got) {
            result = msg_disk_full;
            break;
        }
    }
    platform::dos::close_file(source);
    return finish_file(target, result);
}

// The old return becomes the backup: copied to the temporary name, which
// then replaces the backup in one step. The old ".NY1" is not touched.
int make_backup(const char* old_path, const char* temp_path, const char* backup_path)
{
    int result = copy_durably(old_path, temp_path);
    if (result == writer_ok && !platform::dos::replace_file(temp_path, backup_path))
        result = msg_cannot_write;
    if (result != writer_ok) show_message(result);
    return result == writer_ok;
}

void remove_if_present(const char* path)
{
    if (platform::dos::file_exists(path)) platform::dos::delete_file(path);
}

}  // namespace

int ask_replace_existing()
{
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    add_screen_key(key::enter);
    add_screen_key(key::esc);
    draw_key_bar();
    for (;;) {
        select_form(0);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, replace_page, 1);
        keys.remembered_choice = 0;
        int choice = pick_choice(replace_page);
        switch (choice) {
        case '1':
        case '2':
        case '3': return choice;
        case key::esc:
            platform::bell();
            return key::esc;
        default: platform::bell(); break;
        }
    }
}

int write_return_records(const char* path)
{
    shell.disk_error_code = 255;
    int handle = platform::dos::create_file(path);
    if (handle < 0) {
        show_message(shell.disk_error_code != 255 ? msg_drive_error : msg_invalid_filename);
        return 0;
    }
    writer.open = true;
    writer.bytes.clear();
    show_status("Saving tax return...");
    int result = write_header_record();
    for (int i = 0; result == writer_ok && i <= return_list.last_form_index && i < max_return_forms;
         ++i) {
        result = write_form_record(i);
        if (result != writer_ok) break;
        int n = return_list.list[i].form;
        if (!activate_form(n)) {
            result = msg_cannot_write;
            break;
        }
        if (!select_copy(n, i)) {
            result = msg_load_error;
            break;
        }
        activate_form(n);  // the copy's values may have come through the work file
        int lines = line_total(n);
        for (int j = 0; j < lines && result == writer_ok; ++j) result = write_line_record(j);
    }
    if (result == writer_ok) result = write_carried_record();
    // The file goes to the disk in one write; fewer bytes written is a full
    // disk.
    if (result == writer_ok) {
        const int size = static_cast<int>(writer.bytes.size());
        if (platform::dos::write_file(handle, writer.bytes.data(), size) != size)
            result = msg_disk_full;
    }
    result = finish_file(handle, result);
    writer.open = false;
    clear_message_line();
    if (result != writer_ok) {
        show_message(result);
        return 0;
    }
    return 1;
}

int write_return_file(int replace_choice)
{
    char path[path_size];
    char temp[path_size];
    char backup[path_size];
    make_path(path, sizeof path, return_file.save_directory, return_file.return_file_name, ".NY1");
    make_path(temp, sizeof temp, return_file.save_directory, return_file.return_file_name, ".$$$");
    make_path(backup, sizeof backup, return_file.save_directory, return_file.return_file_name,
              ".BKN");

    const int kept_form = forms.resident_form;
    const int kept_copy = kept_form > 0 ? forms.form_table[kept_form].current_copy : 0;

    // Any file of the name exists, whether or not it could be written: the
    // question is asked for every one.
    shell.disk_error_code = 255;
    int choice = 0;  // 0: a new file
    if (platform::dos::file_exists(path)) {
        choice = replace_choice != 0 ? replace_choice : ask_replace_existing();
    } else if (shell.disk_error_code != 255) {
        show_message(msg_drive_error);
        return 0;
    }

    int saved = 0;
    if ((choice == '1' || choice == '2') && platform::dos::file_read_only(path)) {
        // A read-only return is not replaced, nor made the backup.
        show_message(msg_cannot_write);
    } else if (choice == 0 || choice == '1' || choice == '2') {
        bool ready = choice != '1' || make_backup(path, temp, backup);
        if (ready && write_return_records(temp)) {
            if (!platform::dos::replace_file(temp, path)) {
                show_message(msg_cannot_write);
            } else if (!platform::dos::flush_directory(path)) {
                // The new file is in place but may not outlive a power cut:
                // the user is told and can save again.
                show_message(msg_drive_error);
            } else {
                saved = 1;
            }
        }
        if (saved) {
            // What was done and where, on the message line.
            char done[path_size + 16];
            std::snprintf(done, sizeof done, "Saved as %s", path);
            show_text_message(done);
        }
    }
    remove_if_present(temp);

    if (kept_form > 0) {
        activate_form(kept_form);
        if (kept_copy > 0) select_copy(kept_form, kept_copy);
    }
    return saved;
}
