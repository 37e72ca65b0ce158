// The return menu's load: the user picks one return file of the data
// directory, and it is read into memory.
#include <cstdio>
#include <cstring>

#include "forms/forms.h"
#include "platform/platform.h"

#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

bool return_open_here_or_not_at_all()
{
    char name[9];
    copy_bounded(name, return_file.return_file_name, 8);
    trim_trailing_blanks(name);
    char path[80];
    make_path(path, sizeof path, settings.data_directory, name, ".NY1");
    const long holder = platform::dos::take_open_mark(path);
    if (holder == 0) return true;
    char said[81];
    std::snprintf(said, sizeof said, "%s.NY1 is open in another re91 (process %ld)", name, holder);
    show_text_message(said);
    const bool go_on = ask_yes_no("Load it all the same?", true) == 1;
    clear_message_line();
    return go_on;
}

int load_return()
{
    char* marks = return_directory.pick_marks;
    int result = pick_return_files(settings.data_directory, ".NY1", 'C', marks);
    if (result != 1) return result;
    int chosen = -1;
    for (int k = 0; k < max_directory_entries && k < return_directory.return_dir_count; ++k) {
        if (marks[k] == '+') {
            chosen = k;
            break;
        }
    }
    if (chosen < 0) return 27;
    // The name, blank-padded to its eight places as a new return's is.
    const char* name = return_directory.return_dir[chosen].name;
    char* target = return_file.return_file_name;
    int k = 0;
    for (; k < 8 && name[k]; ++k) target[k] = name[k];
    for (; k < 8; ++k) target[k] = ' ';
    target[8] = 0;

    // Another program that has the return open is named; the user goes on
    // or leaves.
    if (!return_open_here_or_not_at_all()) return 27;
    show_status("Loading tax return...");
    result = read_return_file();
    if (result == 0) result = 27;
    // A failed read leaves its message showing, also over the menu that is
    // drawn next.
    if (result == 1) clear_message_line();
    else keep_message_over_redraw();
    return result;
}
