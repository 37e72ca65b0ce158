// The main menu and the return menu: the program's outermost loops.
#include "editor/editor.h"
#include "forms/forms.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

static void set_menu_keys()
{
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    keys.fkey_labels[10] = 4;
    add_screen_key(key::enter);
    add_screen_key(key::esc);
    shell.end_of_screen_key = 0;
    keys.page_keys_accepted = 0;
}

// A nonzero first_key is taken as the first choice, as if typed at the menu. Returning from here
// lets program_main go on to its exit sequence.
void main_menu(int first_key)
{
    video.current_attribute = colours.attr_screen_text;
    clear_window(0, 1, 1, 25, 80);
    // 1 and 27 ask for a full drawing; with other values the screen is left as it stands.
    int redraw = 1;
    int16_t highlighted = 0;
    int pending = first_key;
    if (shell.options_unreadable) {
        // Said once, over the first drawing of the menu.
        show_text_message("Can't read RE91.OPT: defaults are used this run");
        // The drawing below clears the whole screen, so the message is kept and show_kept_message
        // puts it back afterwards.
        keep_message_over_redraw();
    }
    for (;;) {
        set_menu_keys();
        if (redraw == 1 || redraw == 27) {
            video.current_attribute = colours.attr_blank;
            clear_window(0, 1, 1, 25, 80);
            video.clock_time[0] = 0;
            draw_key_bar();
            select_form(0);
            video.current_attribute = colours.attr_status;
            draw_page(0, 1, 1);
            video.current_attribute = colours.attr_window_text;
            draw_page(0, 2, 1);
            show_kept_message();
        }
        int choice;
        if (pending) {
            choice = pending;
            pending = 0;
        } else {
            // The return and setup menus write to remembered_choice too, so this menu keeps its
            // own highlight in a local and restores it before each pick.
            keys.remembered_choice = highlighted;
            choice = pick_choice(2);
            highlighted = keys.remembered_choice;
        }
        // The choices that open another screen overwrite the menu, so a full drawing is the
        // default and a case lowers it where it can.
        redraw = 1;
        switch (choice) {
        case key::esc:
        case 'Q':
        case 'q':
        case key::f10:
            cursor_off(0);
            return;
        case '1': return_menu(); break;
        // The result becomes the redraw code of the next pass.
        case '2': redraw = print_saved_returns(); break;
        case '4': setup_menu(); break;
        case '5': file_manager(); break;
        case '6': federal_screen(); break;
        case key::f1: show_help_screen(); break;
        default:
            // The menu is still whole after a wrong key, and drawing it again would wipe the
            // message.
            redraw = 0;
            show_message(2);
            break;
        }
    }
}

// Returns 0 when the work file could not be prepared, which keeps the return menu open. The return
// in memory is cleared only after that step succeeds, so a refusal leaves it intact. The editor's
// own result is not passed on.
static int start_if_ready(int main_form)
{
    if (!prepare_work_file('1')) return 0;
    clear_return();
    start_new_return(main_form);
    return 1;
}

// Loops until the user leaves or a choice has run its course, then falls back to the main menu; a
// refused or unknown choice stays here.
void return_menu()
{
    set_menu_keys();
    bool done = false;
    while (!done) {
        select_form(0);
        draw_key_bar();
        video.current_attribute = colours.attr_screen_text;
        draw_page(0, 1, 1);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, 3, 1);
        show_kept_message();
        // Each pass starts without a remembered item, unlike the main menu, which keeps its
        // highlight.
        keys.remembered_choice = 0;
        int choice = pick_choice(3);
        switch (choice) {
        case key::esc:
        case 'Q':
        case 'q':
        case key::f10: done = true; break;
        case '1': done = start_if_ready(1); break;
        case 'A':
        case 'a': done = start_if_ready(15); break;
        case 'N':
        case 'n': done = start_if_ready(11); break;
        case '2':
            if (prepare_work_file('2')) {
                clear_return();
                int loaded = load_return();
                // Only 1 opens the editor. 0 keeps this menu open, and other results leave it
                // without editing.
                if (loaded == 1) edit_form(0);
                done = loaded != 0;
            }
            break;
        case '3': {
            int main_form = return_list.list[0].form;
            // These are the three main forms that the choices above can start; if the first entry
            // of the list is another form, there is no return to go on with.
            if (main_form == 1 || main_form == 11 || main_form == 15) {
                edit_form(0);
                done = true;
            } else {
                show_message(12);
            }
            break;
        }
        case key::f1: show_help_screen(); break;
        default: show_message(2); break;
        }
    }
}
