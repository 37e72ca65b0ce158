// The editor's pop-up menu (F5): a window over the form whose choices
// reach the lists, deleting, saving, printing, the calculator, the
// summary, the setup menu, the file manager and priming. Its function
// keys stand for the digits of the choices.
#include "calc/calc.h"
#include "editor/editor_state.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

constexpr int menu_page = 16;
constexpr int top_row = 3;
constexpr int bottom_row = 22;
// Rows 3 to 22 are 20 rows of 80 columns at two bytes each, 3200 bytes. Changing either row
// resizes the buffer along with the window.
constexpr int window_bytes = (bottom_row - top_row + 1) * 80 * 2;

// The old keys are cleared before the menu's own are added, and the bar is drawn last so that it
// shows the finished set.
void set_menu_keys()
{
    clear_screen_keys();
    keys.fkey_labels[1] = 1;   // " Help "
    keys.fkey_labels[10] = 4;  // "Return"
    const int extra[] = {key::enter, key::esc, key::f8, key::alt_d, key::f2, key::f7,
                         '+', key::alt_t, key::alt_s, key::alt_f, key::f3, key::alt_r};
    for (int k : extra) add_screen_key(k);
    keys.page_keys_accepted = 0;
    draw_key_bar();
}

void draw_menu()
{
    set_menu_keys();
    select_form(0);
    video.current_attribute = colours.attr_window_text;
    draw_page(0, menu_page, 1);
}

}  // namespace

int popup_menu(EditorLevel& level)
{
    uint8_t saved[window_bytes];
    // Must come before draw_menu, which writes over these rows.
    save_window(top_row, 1, bottom_row, 80, saved);
    draw_menu();
    keys.remembered_choice = 0;
    auto restore = [&saved] { restore_window(top_row, 1, bottom_row, 80, saved); };
    for (;;) {
        int choice = pick_choice(menu_page);
        switch (choice) {
        // The step returned here is dropped: after a 0, the F5 action asks for the full redraw
        // itself.
        case '1': editor_all_forms(level); return 0;
        // The one choice that can return 1, which makes the calling level leave.
        case '2': return editor_delete_forms(level);
        case '3':
            restore();
            editor_save(level);
            return 0;
        case '4': editor_print(level); return 0;
        case '5':
            // The form's rows are put back first, so the calculator opens over the form and not
            // over the menu.
            restore();
            editor_calculator(level);
            return 0;
        case '6':
            restore();
            editor_summary(level);
            return 0;
        case '7':
            restore();
            editor_setup(level);
            return 0;
        case '8':
            restore();
            editor_file_manager(level);
            return 0;
        case '9':
        case key::alt_r: editor_go_to_form(level); return 0;
        case 'P':
        case 'p': editor_prime(level); return 0;
        case key::esc:
        case 'Q':
        case 'q':
        case key::f10: return 0;
        case key::f1:
            show_help_screen();
            // The saved rows stay valid after being restored, so the menu can be drawn over them
            // again and a later choice can still restore the form.
            restore();
            draw_menu();
            break;
        default: show_message(2); break;
        }
    }
}
