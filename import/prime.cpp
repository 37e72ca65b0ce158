// F3 in the editor: the user picks a federal return of the federal
// directory, the state return takes its name and is primed from it.
#include "forms/forms.h"
#include "import/import.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int cancelled = 27;
constexpr int heading_page = 1;
constexpr int name_places = 8;

// The chosen file's name, blank-padded to its eight places as a new
// return's is; false when nothing is marked.
bool take_chosen_name()
{
    const char* marks = return_directory.pick_marks;
    for (int k = 0; k < max_directory_entries && k < return_directory.return_dir_count; ++k) {
        if (marks[k] != '+') continue;
        const char* name = return_directory.return_dir[k].name;
        char* target = return_file.return_file_name;
        int n = 0;
        for (; n < name_places && name[n]; ++n) target[n] = name[n];
        for (; n < name_places; ++n) target[n] = ' ';
        target[name_places] = 0;
        return true;
    }
    return false;
}

// The heading alone again over a cleared middle of the screen.
void draw_heading_again()
{
    select_form(0);
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, platform::screen_columns);
    video.current_attribute = colours.attr_screen_text;
    draw_page(0, heading_page, 1);
}

}  // namespace

int prime_from_federal()
{
    // The one directory list also serves the return files of the data
    // directory: it is read again before and after.
    return_file.directory_stale = 1;
    const int kept_form = forms.current_form;
    int result = cancelled;
    if (pick_return_files(settings.federal_directory, ".R91", 'M', return_directory.pick_marks) == 1 &&
        take_chosen_name()) {
        result = import_federal_return();
        if (result == 0) result = cancelled;
    }
    draw_heading_again();
    return_file.directory_stale = 1;
    select_form(kept_form);
    return result;
}
