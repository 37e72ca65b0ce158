// The form editor. Until the forms are defined there is nothing to edit:
// the editor leaves at once, as it does when a definition cannot be loaded.
#include "forms/forms.h"

int edit_form(int entry)
{
    (void)entry;
    return 0;
}
