// Moving the temporary work file when the work directory changes. The file
// holds the values of every form copy not in memory, so it is copied whole
// to the new place and checked write by write, and the old file is deleted
// only once the new one is complete; when the new place cannot take it the
// user is told and the work file stays where it was.
#include <cstring>

#include "screen/screen.h"
#include "shell/shell.h"

namespace {

constexpr int copy_block = 4096;
constexpr int msg_invalid_work_drive = 1;
constexpr int msg_work_drive_not_ready = 7;
constexpr int msg_temp_storage = 19;

// Copies the whole of source into target; false at the first read or
// write that fails or comes up short.
bool copy_contents(int source, int target)
{
    if (platform::dos::seek_file(source, 0, 0) < 0) return false;
    uint8_t block[copy_block];
    for (;;) {
        int got = platform::dos::read_file(source, block, copy_block);
        if (got < 0) return false;
        if (got == 0) break;
        if (platform::dos::write_file(target, block, got) != got) return false;
    }
    return platform::dos::flush_file(target);
}

void set_work_file_name(const char* name)
{
    copy_bounded(shell.work_file_name, name, static_cast<int>(sizeof shell.work_file_name) - 1);
}

}  // namespace

int move_work_file()
{
    char new_name[sizeof shell.work_file_name];
    make_path(new_name, sizeof new_name, settings.work_directory, "TEMP!", ".S91");
    const char* old_name = shell.work_file_name;
    // Another spelling of the same place (or two drives on one folder):
    // copying the file onto itself and deleting "the old one" would lose it.
    if (std::strcmp(new_name, old_name) == 0 || platform::dos::same_file(new_name, old_name)) {
        set_work_file_name(new_name);
        return 1;
    }

    const bool kept_open = shell.work_file_handle > 0;
    const bool carry = kept_open || platform::dos::file_exists(old_name);
    shell.disk_error_code = 255;
    int target = platform::dos::create_file(new_name);
    if (target < 0) {
        show_message(shell.disk_error_code != 255 ? msg_work_drive_not_ready : msg_invalid_work_drive);
        return 0;
    }
    if (!carry) {
        // Nothing to move yet: the new place could take the file, and the
        // next return creates it there.
        platform::dos::close_file(target);
        platform::dos::delete_file(new_name);
        set_work_file_name(new_name);
        return 1;
    }

    int source = kept_open ? shell.work_file_handle : platform::dos::open_file(old_name, platform::dos::open_read);
    bool copied = source >= 0 && copy_contents(source, target);
    if (!kept_open && source >= 0) platform::dos::close_file(source);
    if (!copied) {
        platform::dos::close_file(target);
        platform::dos::delete_file(new_name);
        show_message(msg_temp_storage);
        return 0;
    }

    if (kept_open) platform::dos::close_file(shell.work_file_handle);
    platform::dos::delete_file(old_name);
    if (kept_open) {
        shell.work_file_handle = static_cast<int16_t>(target);
    } else {
        platform::dos::close_file(target);
        shell.work_file_handle = -1;
    }
    set_work_file_name(new_name);
    return 1;
}
