// Starting a new return from the return menu: a clean return on its main
// form, opened in the form editor.
#include "editor/editor.h"
#include "returns/returns.h"
#include "shell/shell.h"

int start_new_return(int main_form)
{
    begin_new_return(main_form);
    return edit_form(0);
}
