// The in-memory return fixture.
#include "return_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace fixture {

// Gives each test an empty scratch directory as drive C: and program state put back to its start,
// then builds a return in it entry by entry. new_return prepares the work file and opens the main
// form; only then can attach hang copies below existing entries. Both work on the same global form
// table and return list, so the resets keep one test's entries out of the next.
void ReturnFixture::SetUp()
{
    char pattern[] = "/tmp/re91-return-XXXXXX";
    drive_c = mkdtemp(pattern);
    platform::dos::reset();
    platform::dos::map_drive('C', drive_c);
    platform::dos::map_drive('B', RE91_DATA_DIR);
    platform::dos::set_drive(2);
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    reset_video_state();
    reset_key_state();
    video.display_kind = 'C';
    default_options();
    settings.whole_dollars = 'N';
    std::strcpy(settings.work_directory, "C:\\");
    shell.work_file_mode = '2';
    std::strcpy(shell.program_directory, "C:\\");
    read_form_catalogue();
    allocate_form_memory();
    make_path(shell.work_file_name, sizeof shell.work_file_name, settings.work_directory, "TEMP!",
              ".S91");
}

void ReturnFixture::TearDown()
{
    // The work file is closed before its directory is removed.
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    std::error_code ignored;
    std::filesystem::remove_all(drive_c, ignored);
}

void ReturnFixture::new_return(int main_form)
{
    // A failed ASSERT leaves only new_return; the calling test runs on.
    ASSERT_EQ(prepare_work_file('1'), 1);
    clear_return();
    ASSERT_EQ(begin_new_return(main_form), 1) << "form " << main_form << " has no definition";
}

int ReturnFixture::attach(int form, int parent_entry, int parent_line)
{
    int k = ++return_list.last_form_index;
    FormEntry& table = forms.form_table[form];
    const ReturnForm& parent = return_list.list[parent_entry];
    ReturnForm& entry = return_list.list[k];
    entry = ReturnForm{};
    entry.form = static_cast<uint8_t>(form);
    // Counted before copy_count goes up, so the first copy gets number 1.
    entry.copy_number = static_cast<uint8_t>(table.copy_count + 1);
    entry.parent_form = parent.form;
    entry.parent_copy = parent.copy_number;
    entry.parent_line = entry.parent_line2 = static_cast<uint8_t>(parent_line);
    std::memcpy(entry.line_label, "   ", 4);
    // The last copy in a chain points to itself: with copies at 3 and 7, 3 leads to 7 and 7 to 7.
    entry.next_copy = static_cast<uint8_t>(k);
    entry.depth = static_cast<uint8_t>(parent.depth + 1);
    std::memset(entry.description, ' ', 20);
    entry.work_file_pos = -1;
    if (table.copy_count == 0) table.first_copy = static_cast<uint8_t>(k);
    else return_list.list[table.last_copy].next_copy = static_cast<uint8_t>(k);
    table.last_copy = static_cast<uint8_t>(k);
    ++table.copy_count;
    // the parent's line is linked to the new entry
    make_current(parent_entry);
    forms.line_links[parent_line] = static_cast<uint8_t>(k);
    activate_form(form);
    // The values of the copy shown until now are saved before clear_form_values wipes them.
    if (table.current_copy != 0 && table.max_copies > 1) save_copy(table.current_copy);
    clear_form_values(form);
    table.current_copy = static_cast<uint8_t>(k);
    return k;
}

void ReturnFixture::make_current(int entry)
{
    int n = return_list.list[entry].form;
    activate_form(n);
    select_copy(n, entry);
}

}  // namespace fixture
