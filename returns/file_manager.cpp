// The return file manager: its menu, and copying, deleting and restoring
// return files of the data directory chosen in the pick list. The return
// in memory is never touched.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int manager_page = 14;
constexpr int destination_page = 15;
constexpr int saved_top = 3;
// The file list's frame takes row 23 as well.
constexpr int saved_bottom = 23;
constexpr int destination_width = 25;
constexpr std::size_t path_size = 80;
constexpr int copy_block = 512;
constexpr int msg_invalid_value = 2;
constexpr int msg_disk_full = 5;
constexpr int msg_disk_error = 10;
constexpr int msg_cannot_write = 11;
constexpr int msg_cannot_open = 37;
constexpr int msg_cannot_create = 39;
constexpr int label_help = 1;
constexpr int label_go = 2;
constexpr int label_return = 4;

struct FileManagerState {
    int16_t highlighted = 0;
    uint8_t saved_rows[(saved_bottom - saved_top + 1) * platform::screen_columns * 2] = {};
    char destination[destination_width + 1] = "";
};
FileManagerState manager;

void manager_keys(bool go)
{
    clear_screen_keys();
    keys.fkey_labels[1] = label_help;
    if (go) keys.fkey_labels[2] = label_go;
    keys.fkey_labels[10] = label_return;
    add_screen_key(key::enter);
    add_screen_key(key::esc);
    keys.page_keys_accepted = 0;
    draw_key_bar();
}

void draw_manager_menu()
{
    manager_keys(false);
    select_form(0);
    video.current_attribute = colours.attr_screen_text;
    draw_page(0, 1, 1);
    video.current_attribute = colours.attr_window_text;
    draw_page(0, manager_page, 1);
}

bool same_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// One file reached another way (another spelling, a second drive letter on
// the same folder, a linked folder) must not get past the same-place
// question: the files themselves are compared.
bool same_file(const char* source, const char* destination)
{
    return same_ignoring_case(source, destination) || platform::dos::same_file(source, destination);
}

// A directory text as typed, without the blanks that pad it to its field.
void directory_text(const char* field, char* out, std::size_t size)
{
    copy_bounded(out, field, static_cast<int>(size - 1));
    trim_trailing_blanks(out);
}

// The destination dialog: 1 go on, 0 the user left it.
int ask_destination()
{
    select_form(0);
    const FormEntry& screen = forms.form_table[0];
    int first = screen.page_first_line[destination_page];
    if (first < screen.page_first_line[destination_page + 1])
        bind_screen_line(first, manager.destination, 'A', sizeof manager.destination);
    for (;;) {
        manager_keys(true);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, destination_page, 1);
        int16_t kept_end_key = shell.end_of_screen_key;
        // Typing a destination is no change to the return in memory.
        uint8_t kept_saved = shell.return_saved;
        for (;;) {
            shell.end_of_screen_key = key::enter;
            int key = screen_input(0, destination_page, true);
            shell.end_of_screen_key = kept_end_key;
            shell.return_saved = kept_saved;
            switch (key) {
            case key::esc:
            case key::f10: cursor_off(1); return 0;
            case key::enter:
            case key::f2: cursor_off(1); return 1;
            case key::f1: break;
            default: platform::bell(); continue;
            }
            uint8_t under[sizeof manager.saved_rows];
            save_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            show_help_screen();
            restore_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            break;
        }
    }
}

void show_copying(const char* source, const char* destination)
{
    video.current_attribute = colours.attr_window_text;
    clear_window(0, 12, 29, 13, 60);
    put_text(12, 19, "Copying...");
    put_text(12, 29, source);
    put_text(13, 19, "     to...");
    put_text(13, 29, destination);
}

// Copies an open source into an open destination; 0 copied, else the
// message of the failure. The copy is on the disk before it counts.
int copy_contents(int from, platform::dos::DurableFile& to)
{
    unsigned char block[copy_block];
    for (;;) {
        int n = platform::dos::read_file(from, block, copy_block);
        if (n < 0) return msg_disk_error;
        if (n == 0) break;
        if (!to.write(block, static_cast<std::size_t>(n))) return msg_disk_full;
    }
    if (!to.sync()) return msg_disk_full;
    return 0;
}

// The one list serves other extensions and directories too: every
// operation reads it afresh and leaves it stale for the next caller.

// Each marked entry in list order, or -1 after the last.
int next_marked(const char* marks, int after)
{
    int count = return_directory.return_dir_count;
    for (int k = after + 1; k < count && k < max_directory_entries; ++k)
        if (marks[k] == '+') return k;
    return -1;
}

int marked_count(const char* marks)
{
    int count = 0;
    for (int k = next_marked(marks, -1); k >= 0; k = next_marked(marks, k)) ++count;
    return count;
}

// "1 tax return", "3 tax returns": for questions and messages.
const char* returns_count(int n)
{
    static char text[24];
    std::snprintf(text, sizeof text, "%d tax return%s", n, n == 1 ? "" : "s");
    return text;
}

// What a question names: the one marked return by its file name
// ("SMITH.NY1"), or the number of them.
const char* marked_returns(const char* marks, int count)
{
    if (count != 1) return returns_count(count);
    static char text[16];
    const char* name = return_directory.return_dir[next_marked(marks, -1)].name;
    int length = 0;
    while (length < 8 && name[length] != 0 && name[length] != ' ') ++length;
    std::snprintf(text, sizeof text, "%.*s.NY1", length, name);
    return text;
}

}  // namespace

void reset_file_manager() { manager = FileManagerState{}; }

int copy_returns()
{
    char* marks = return_directory.pick_marks;
    return_file.directory_stale = 1;
    int result = pick_return_files(settings.data_directory, ".NY1", 'O', marks);
    return_file.directory_stale = 1;
    if (result != 1) return result;

    std::memset(manager.destination, ' ', destination_width);
    manager.destination[destination_width] = 0;
    bool asked = false;
    int copied = 0;
    bool failed = false;
    for (int k = next_marked(marks, -1); k >= 0; k = next_marked(marks, k)) {
        if (!asked) {
            if (!ask_destination()) return result;
            asked = true;
            copied = 0;
        }
        const char* name = return_directory.return_dir[k].name;
        char directory[destination_width + 1];
        char source[path_size];
        char destination[path_size];
        directory_text(settings.data_directory, directory, sizeof directory);
        make_path(source, sizeof source, directory, name, ".NY1");
        directory_text(manager.destination, directory, sizeof directory);
        make_path(destination, sizeof destination, directory, name, ".NY1");
        show_copying(source, destination);

        if (same_file(source, destination)) {
            // The question goes away again, leaving the list as it was.
            uint8_t under[sizeof manager.saved_rows];
            save_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            ask_yes_no("Cannot copy to same drive or directory. OK?");
            restore_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            asked = false;
            k = -1;
            continue;
        }
        // A return of the same name there is the user's: replaced only when
        // the user says so.
        if (platform::dos::file_exists(destination)) {
            char question[2 * path_size];
            std::snprintf(question, sizeof question, "Replace %s.NY1 in %s?", name, directory);
            uint8_t under[sizeof manager.saved_rows];
            save_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            const int replace = ask_yes_no(question, true);
            restore_window(saved_top, 1, saved_bottom, platform::screen_columns, under);
            if (!replace) continue;
        }
        int from = platform::dos::open_file(source, platform::dos::open_read);
        if (from < 0) {
            show_message(msg_cannot_open);
            return result;
        }
        // The copy is made as a save is: complete and on the disk under a
        // temporary name before it replaces a return of the same name in
        // one step, so a full disk or a kill never costs the old one.
        platform::dos::DurableFile to;
        if (platform::dos::file_read_only(destination) || !to.begin(destination)) {
            platform::dos::close_file(from);
            show_message(msg_cannot_create);
            return result;
        }
        int failure = copy_contents(from, to);
        platform::dos::close_file(from);
        if (failure != 0) {
            to.abandon();
            show_message(failure);
            failed = true;
            continue;
        }
        if (!to.commit() && !to.placed()) {
            show_message(msg_cannot_create);
            return result;
        }
        ++copied;
    }
    // A failure's message stays; otherwise the line says what was done.
    if (!failed && copied > 0) {
        char directory[destination_width + 1];
        directory_text(manager.destination, directory, sizeof directory);
        char done[2 * path_size];
        std::snprintf(done, sizeof done, "%s copied to %s", returns_count(copied), directory);
        show_text_message(done);
    }
    return result;
}

int delete_returns()
{
    char* marks = return_directory.pick_marks;
    return_file.directory_stale = 1;
    int result = pick_return_files(settings.data_directory, ".NY1", 'D', marks);
    return_file.directory_stale = 1;
    if (result != 1) return result;
    char question[path_size];
    std::snprintf(question, sizeof question, "Are you sure you want to delete %s?",
                  marked_returns(marks, marked_count(marks)));
    if (!ask_yes_no(question, true)) return result;
    char path[path_size];
    int deleted = 0;
    for (int k = next_marked(marks, -1); k >= 0; k = next_marked(marks, k)) {
        make_path(path, sizeof path, settings.data_directory, return_directory.return_dir[k].name, ".NY1");
        if (platform::dos::delete_file(path)) ++deleted;
    }
    char directory[path_size];
    directory_text(settings.data_directory, directory, sizeof directory);
    char done[2 * path_size];
    std::snprintf(done, sizeof done, "%s deleted from %s", returns_count(deleted), directory);
    show_text_message(done);
    return result;
}

int restore_backups()
{
    char* marks = return_directory.pick_marks;
    return_file.directory_stale = 1;
    int result = pick_return_files(settings.data_directory, ".BKN", 'R', marks);
    return_file.directory_stale = 1;
    if (result != 1) return result;
    char backup[path_size];
    char path[path_size];
    // A backup put back over a return replaces that return: asked first.
    int replaced = 0;
    for (int k = next_marked(marks, -1); k >= 0; k = next_marked(marks, k)) {
        make_path(path, sizeof path, settings.data_directory, return_directory.return_dir[k].name, ".NY1");
        if (platform::dos::file_exists(path)) ++replaced;
    }
    if (replaced > 0) {
        char question[path_size];
        std::snprintf(question, sizeof question, "Replace %s by %s?", returns_count(replaced),
                      replaced == 1 ? "its backup" : "their backups");
        if (!ask_yes_no(question, true)) return result;
    }
    int restored = 0;
    bool failed = false;
    for (int k = next_marked(marks, -1); k >= 0; k = next_marked(marks, k)) {
        const char* name = return_directory.return_dir[k].name;
        make_path(backup, sizeof backup, settings.data_directory, name, ".BKN");
        make_path(path, sizeof path, settings.data_directory, name, ".NY1");
        // The backup takes the return's place in one step; a read-only
        // return stays, and a failure is told.
        shell.disk_error_code = 255;
        if (platform::dos::file_read_only(path) || !platform::dos::replace_file(backup, path)) {
            show_message(shell.disk_error_code != 255 ? msg_disk_error : msg_cannot_write);
            failed = true;
        } else {
            ++restored;
        }
    }
    // A failure's message stays; otherwise the line says what was done.
    if (failed) return result;
    char directory[path_size];
    directory_text(settings.data_directory, directory, sizeof directory);
    char done[2 * path_size];
    std::snprintf(done, sizeof done, "%s restored from backup in %s", returns_count(restored), directory);
    show_text_message(done);
    return result;
}

void file_manager()
{
    for (;;) {
        save_window(saved_top, 1, saved_bottom, platform::screen_columns, manager.saved_rows);
        draw_manager_menu();
        bool again = true;
        while (again) {
            keys.remembered_choice = manager.highlighted;
            int choice = pick_choice(manager_page);
            manager.highlighted = keys.remembered_choice;
            switch (choice) {
            case '1': copy_returns(); again = false; break;
            case '2': delete_returns(); again = false; break;
            case '3': restore_backups(); again = false; break;
            case key::esc:
            case 'Q':
            case 'q':
            case key::f10: return;
            case key::f1:
                show_help_screen();
                again = false;
                break;
            default: show_message(msg_invalid_value); break;
            }
        }
        restore_window(saved_top, 1, saved_bottom, platform::screen_columns, manager.saved_rows);
    }
}
