// The return menu's load: the user picks one return file of the data
// directory, and it is read into memory.
#include <cstring>

#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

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

    show_status("Loading tax return...");
    result = read_return_file();
    if (result == 0) result = 27;
    // A failed read leaves its message showing, also over the menu that is
    // drawn next.
    if (result == 1) clear_message_line();
    else keep_message_over_redraw();
    return result;
}
