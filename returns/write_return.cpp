// Writing the return to its ".NY1" file so that no save ever loses a
// return: the new file is written completely under a temporary name (the
// ".$$$" one, or the next free one when something holds that name), flushed
// to the disk, and only then takes the place of the old file in one step;
// the directory is flushed after. A backup (".BKN") is made before the old
// file is replaced: the old file itself under a second name, put in place
// of the old backup in one step (or, where the disk keeps no second names,
// a copy written the same way as the return). Whatever fails, the old
// ".NY1" stays as it was, and no temporary is left behind.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// A flush or close that failed: a drive fault when the drive said
// so, else the data did not all reach the disk.
int flush_failure_message()
{
    return shell.disk_error_code != 255 ? msg_drive_error : msg_disk_full;
}

// The message for a temporary that could not be created.
int create_failure_message(const platform::dos::DurableFile& file)
{
    if (shell.disk_error_code != 255) return msg_drive_error;
    return file.names_taken() ? msg_cannot_write : msg_invalid_filename;
}

// Flushes and puts in place a file written; 255 or the message. Shared:
// the data is on the disk already and the folder is flushed by the caller.
int place_file(platform::dos::DurableFile& file, bool keep_existing, bool shared = false)
{
    if (!file.sync(shared)) return flush_failure_message();
    if (!file.commit(keep_existing, !shared)) {
        // In place but perhaps not past a power cut: the user is told and
        // can save again.
        if (file.placed()) return msg_drive_error;
        return msg_cannot_write;
    }
    return writer_ok;
}

// Writes, flushes and puts in place a file begun; 255 or the message.
int finish_file(platform::dos::DurableFile& file, const void* bytes, std::size_t size, bool keep_existing)
{
    if (!file.write(bytes, size)) return msg_disk_full;
    return place_file(file, keep_existing);
}

// The old return becomes the backup: the old file itself under a second
// name (the temporary one, when nothing holds it), which then replaces the
// backup in one step; where the disk cannot give a file a second name, its
// bytes written as a new file that replaces the backup. The old ".NY1" is
// not touched; once the new file takes its name, the backup is the only
// name of the old bytes.
int make_backup(const char* old_path, const char* backup_path, const char* link_path)
{
    shell.disk_error_code = 255;
    if (platform::dos::link_file(old_path, link_path)) {
        if (platform::dos::replace_file(link_path, backup_path)) return 1;
        platform::dos::delete_file(link_path);  // only a second name of the old file
        show_message(msg_cannot_write);
        return 0;
    }
    if (shell.disk_error_code != 255) {
        show_message(msg_drive_error);
        return 0;
    }
    int source = platform::dos::open_file(old_path, platform::dos::open_read);
    int result = writer_ok;
    if (source < 0) result = msg_drive_error;
    std::vector<uint8_t> bytes;
    uint8_t chunk[copy_chunk];
    while (result == writer_ok) {
        int got = platform::dos::read_file(source, chunk, copy_chunk);
        if (got < 0) result = msg_drive_error;
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (source >= 0) platform::dos::close_file(source);
    if (result == writer_ok) {
        platform::dos::DurableFile file;
        result = file.begin(backup_path) ? finish_file(file, bytes.data(), bytes.size(), false)
                                         : create_failure_message(file);
        // The old file is still under its own name too, and the save
        // flushes the folder again: a backup in place is enough here.
        if (file.placed()) result = writer_ok;
    }
    if (result != writer_ok) show_message(result);
    return result == writer_ok;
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

int compose_return_records()
{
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
    return result;
}

namespace {

// The records written as the file at path, and put in place or, with
// staged, handed over unflushed; 1 or 0 (a message has been shown).
int write_records(const char* path, bool keep_existing, StagedReturn* staged)
{
    show_status("Saving tax return...");
    shell.disk_error_code = 255;
    auto file = std::make_unique<platform::dos::DurableFile>();
    // The records go to the temporary as the writer's buffer fills; fewer
    // bytes written is a full disk. A file not put in place is removed.
    int result = file->begin(path) ? writer_ok : create_failure_message(*file);
    if (result == writer_ok) {
        start_writing(file.get());
        result = compose_return_records();
        const int sent = finish_writing(result == writer_ok);
        if (result == writer_ok) result = sent;
        if (result == writer_ok) {
            if (staged) staged->file = std::move(file);
            else result = place_file(*file, keep_existing);
        }
    }
    clear_message_line();
    if (result != writer_ok) {
        show_message(result);
        return 0;
    }
    return 1;
}

}  // namespace

int write_return_records(const char* path, bool keep_existing)
{
    return write_records(path, keep_existing, nullptr);
}

namespace {

int write_or_stage(int replace_choice, StagedReturn* staged)
{
    char path[path_size];
    char backup[path_size];
    char link[path_size];
    make_path(path, sizeof path, return_file.save_directory, return_file.return_file_name, ".NY1");
    make_path(link, sizeof link, return_file.save_directory, return_file.return_file_name, ".$$$");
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
    if (choice != 0 && work_file_copy_lost()) {
        // A copy whose values the work file lost is not in the return any
        // more: such a return never takes the place of a good one.
        show_message(msg_temp_storage);
    } else if ((choice == '1' || choice == '2') && platform::dos::file_read_only(path)) {
        // A read-only return is not replaced, nor made the backup.
        show_message(msg_cannot_write);
    } else if (choice == 0 || choice == '1' || choice == '2') {
        bool ready = choice != '1' || make_backup(path, backup, link);
        if (ready && staged) {
            saved = write_records(path, false, staged);
        } else if (ready && write_return_records(path)) {
            saved = 1;
            // The return in memory is this file now: marked as open here.
            platform::dos::take_open_mark(path);
            // What was done and where, on the message line.
            char done[path_size + 16];
            std::snprintf(done, sizeof done, "Saved as %s", path);
            show_text_message(done);
        }
    }

    if (kept_form > 0) {
        activate_form(kept_form);
        if (kept_copy > 0) select_copy(kept_form, kept_copy);
    }
    return saved;
}

}  // namespace

int write_return_file(int replace_choice) { return write_or_stage(replace_choice, nullptr); }

int stage_return_file(int replace_choice, StagedReturn& staged)
{
    staged.file.reset();
    staged.message = 0;
    return write_or_stage(replace_choice, &staged);
}

void finish_staged_returns(const std::vector<StagedReturn*>& group)
{
    std::vector<platform::DurableFile*> files;
    for (StagedReturn* staged : group)
        if (staged->file) files.push_back(&staged->file->host_file());
    // One flush of the disk for all; should it fail, each file is
    // flushed on its own as a single save flushes it.
    const bool together = platform::DurableFile::sync_together(files);
    // The folder of each file placed, named by the first such file in it.
    auto folder_of = [](const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); };
    std::vector<std::string> folders;
    for (StagedReturn* staged : group) {
        if (!staged->file) {
            staged->message = msg_cannot_write;
            continue;
        }
        shell.disk_error_code = 255;
        const int result = place_file(*staged->file, false, together);
        staged->message = result == writer_ok ? 0 : result;
        if (together && result == writer_ok) {
            const std::string& destination = staged->file->host_file().destination();
            bool known = false;
            for (const std::string& f : folders) known = known || folder_of(f) == folder_of(destination);
            if (!known) folders.push_back(destination);
        }
    }
    // The new names reach the disk: one flush of each folder. A file in
    // place whose folder could not be flushed is told as a single save
    // tells it.
    for (const std::string& first : folders) {
        if (platform::flush_folder_of(first)) continue;
        for (StagedReturn* staged : group)
            if (staged->file && staged->message == 0 &&
                folder_of(staged->file->host_file().destination()) == folder_of(first))
                staged->message = msg_drive_error;
    }
}
