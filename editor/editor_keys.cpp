// The form editor's key table: what each key that leaves a line does, and
// the actions the function keys share with the pop-up menu.
#include <cstring>

#include "calc/calc.h"
#include "editor/editor_state.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "print/print.h"
#include "import/import.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// The page of the first program-screen file that lists the editor's keys
// beyond its function keys, for its help screen.
constexpr int editor_help_page = 22;

// Leaves clear as it stands, so with its default of 1 the screen is cleared and the fixed texts
// are drawn again. Actions that covered the form with something else end here.
EditorStep redraw_all(EditorLevel& level)
{
    level.redraw = 1;
    return EditorStep::stay;
}

// Setting clear to 0 keeps the fixed texts on the screen, so this suits actions that change
// figures but draw nothing over the form.
EditorStep redraw_values(EditorLevel& level)
{
    level.redraw = 1;
    level.clear = 0;
    return EditorStep::stay;
}

// ------------------------------------------------------------ navigation

EditorStep go_next(EditorLevel& level, int)
{
    // Moving within the page sets no redraw flag; the new line index is the whole result.
    level.line = next_line(level.form, level.page, level.line);
    return EditorStep::stay;
}

EditorStep go_previous(EditorLevel& level, int)
{
    level.line = previous_line(level.form, level.page, level.line);
    return EditorStep::stay;
}

EditorStep go_next_row(EditorLevel& level, int)
{
    level.line = next_row_line(level.form, level.page, level.line);
    return EditorStep::stay;
}

EditorStep go_first(EditorLevel& level, int)
{
    level.line = first_entry_line(level.form, level.page);
    return EditorStep::stay;
}

EditorStep go_last(EditorLevel& level, int)
{
    level.line = last_entry_line(level.form, level.page);
    return EditorStep::stay;
}

// The page follows the line: the loop notices the line left the page.
EditorStep go_next_page(EditorLevel& level, int)
{
    level.line = next_page_line(level.form, level.page);
    return EditorStep::stay;
}

EditorStep go_previous_page(EditorLevel& level, int)
{
    level.line = previous_page_line(level.form, level.page);
    return EditorStep::stay;
}

// Alt-1 to Alt-equals: pages 1 to 12, the last page for any beyond it.
EditorStep go_page(EditorLevel& level, int key)
{
    // Relies on the key codes from Alt-1 to Alt-equals being consecutive: Alt-1 gives 1,
    // Alt-equals gives 12.
    int page = key - (key::alt_1 - 1);
    int count = forms.form_table[level.form].page_count;
    // On a form of 3 pages, Alt-5 gives page 5 and is brought back to 3. The lower bound comes
    // second, so a page count of 0 still ends at page 1.
    if (page > count) page = count;
    if (page < 1) page = 1;
    // Page and line are set together so that they agree; the line must belong to the page about to
    // be drawn.
    level.page = page;
    level.line = first_entry_line(level.form, page);
    return redraw_all(level);
}

// --------------------------------------------------------- function keys

EditorStep help(EditorLevel& level, int)
{
    // The help page number holds for the first program-screen file alone; with another file
    // loaded, 0 is passed instead.
    const bool first_file = std::strcmp(forms.screen_file_name, "NYSCRN1.S91") == 0;
    show_help_screen(first_file ? editor_help_page : 0);
    return redraw_all(level);
}

EditorStep save(EditorLevel& level, int)
{
    editor_save(level);
    return redraw_all(level);
}

EditorStep prime(EditorLevel& level, int)
{
    editor_prime(level);
    return redraw_all(level);
}

// The Recalc key settles the whole return, as saving does, so what it shows
// is what a save writes; the redraw then recalculates the form's chain.
EditorStep recalculate(EditorLevel& level, int)
{
    settle_return();
    return redraw_values(level);
}

EditorStep menu(EditorLevel& level, int)
{
    // A 1 means the edited form is gone, so this level must end without a redraw: its entry no
    // longer stands for that form.
    if (popup_menu(level)) return EditorStep::leave;
    return redraw_all(level);
}

EditorStep support(EditorLevel& level, int)
{
    // The chain is brought up to date first, so that the supporting form is opened on current
    // figures.
    recalculate_chain(level.entry);
    describe_copy(level.form, level.entry);
    int chosen = open_support(level.entry, level.line);
    if (chosen >= 1) {
        // Runs a nested editor with its own EditorLevel. It makes other forms active, hence the
        // activation of this level's form afterwards.
        edit_form(chosen);
        activate_form(level.form);
    }
    // With -2 nothing was created or chosen and the screen is left alone; -1 has shown a message,
    // so it goes on to the full redraw.
    if (chosen == -2) return EditorStep::stay;
    return redraw_all(level);
}

EditorStep print(EditorLevel& level, int)
{
    editor_print(level);
    return redraw_all(level);
}

EditorStep all_forms(EditorLevel& level, int) { return editor_all_forms(level); }

EditorStep override_key(EditorLevel& level, int)
{
    // The C or O mark is drawn by the call itself, so drawing the values is enough. The redraw
    // also recalculates, which lets a line whose override was just turned off take its calculated
    // figure again.
    override_line(level.line);
    return redraw_values(level);
}

EditorStep leave(EditorLevel& level, int) { return leave_editor(level); }

EditorStep calculator_key(EditorLevel& level, int) { return editor_calculator(level); }

EditorStep delete_key(EditorLevel& level, int)
{
    if (editor_delete_forms(level)) return EditorStep::leave;
    return redraw_all(level);
}

EditorStep go_to_key(EditorLevel& level, int) { return editor_go_to_form(level); }

EditorStep summary_key(EditorLevel& level, int) { return editor_summary(level); }

EditorStep setup_key(EditorLevel& level, int)
{
    editor_setup(level);
    return redraw_all(level);
}

EditorStep file_manager_key(EditorLevel& level, int)
{
    editor_file_manager(level);
    return redraw_all(level);
}

}  // namespace

// Searched from the top, and the first row whose range holds the key wins, so a new range must not
// overlap an earlier row. Single keys have the same code as first and last.
const EditorKey editor_keys[] = {
    {key::tab, key::tab, go_next},
    {key::enter, key::enter, go_next},
    {key::shift_tab, key::shift_tab, go_previous},
    {key::up, key::up, go_previous},
    {key::down, key::down, go_next_row},
    {key::home, key::home, go_first},
    {key::end, key::end, go_last},
    {key::pgdn, key::pgdn, go_next_page},
    {key::pgup, key::pgup, go_previous_page},
    {key::alt_1, key::alt_equals, go_page},
    {key::f1, key::f1, help},
    {key::f2, key::f2, save},
    {key::f3, key::f3, prime},
    {key::f4, key::f4, recalculate},
    {key::f5, key::f5, menu},
    {key::f6, key::f6, support},
    {key::f7, key::f7, print},
    {key::f8, key::f8, all_forms},
    {key::f9, key::f9, override_key},
    {key::f10, key::f10, leave},
    {key::esc, key::esc, leave},
    {'+', '+', calculator_key},
    {key::alt_d, key::alt_d, delete_key},
    {key::alt_r, key::alt_r, go_to_key},
    {key::alt_t, key::alt_t, summary_key},
    {key::alt_s, key::alt_s, setup_key},
    {key::alt_f, key::alt_f, file_manager_key},
};
// Taken from the table itself, so adding a row needs no change here.
const int editor_key_count = sizeof editor_keys / sizeof editor_keys[0];

EditorStep act_on_editor_key(EditorLevel& level, int key)
{
    for (int i = 0; i < editor_key_count; ++i)
        if (key >= editor_keys[i].first && key <= editor_keys[i].last)
            return editor_keys[i].act(level, key);
    platform::bell();
    return EditorStep::stay;
}

// ------------------------------------------------ actions shared with the menu

EditorStep editor_all_forms(EditorLevel& level)
{
    recalculate_chain(level.entry);
    all_forms_list(level.form);
    return redraw_all(level);
}

EditorStep editor_go_to_form(EditorLevel& level)
{
    go_to_form(level.form);
    return redraw_all(level);
}

EditorStep editor_summary(EditorLevel& level)
{
    return_summary();
    return redraw_all(level);
}

EditorStep editor_calculator(EditorLevel& level)
{
    calculate_into_line(level.form, level.line);
    return redraw_all(level);
}

// The result tells the caller to leave the editor level; both the Alt-D action and the menu pass
// it on.
int editor_delete_forms(EditorLevel& level)
{
    return delete_forms_from_editor(level.form, level.copy, level.entry);
}

void editor_save(EditorLevel& level)
{
    // The figures saved are the settled ones every other road gives.
    settle_return();
    // The flag takes the result of the save, so it is not set before the outcome is known.
    shell.return_saved = static_cast<uint8_t>(save_return());
    activate_form(level.form);
}

void editor_file_manager(EditorLevel& level)
{
    file_manager();
    activate_form(level.form);
}

void editor_print(EditorLevel& level)
{
    // Settling comes before printing so that the printed figures are the ones a save would write.
    settle_return();
    print_from_editor();
    editor_after_print(level);
}

void editor_after_print(EditorLevel& level)
{
    // The form is made active before its copy is selected; activating alone would not say which of
    // several copies is being edited.
    activate_form(level.form);
    select_copy(level.form, level.entry);
}

void editor_prime(EditorLevel& level)
{
    prime_from_federal();
    // Priming changes the return, so what was saved before no longer matches it.
    shell.return_saved = 0;
    activate_form(level.form);
}

void editor_setup(EditorLevel& level)
{
    // The hook is null until start-up fills it; the form is activated again in either case.
    if (editor_hooks.setup_menu) editor_hooks.setup_menu();
    activate_form(level.form);
}
