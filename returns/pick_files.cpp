// Choosing return files: the directory list and the pick list in turn, a
// fresh list each time the user asks for the directory to be read again.
#include "returns/returns.h"
#include "screen/screen.h"

int pick_return_files(const char* directory, const char* extension, char mode, char* marks)
{
    for (;;) {
        int count = read_return_directory(directory, extension);
        if (count == 0) return 0;
        int key = return_pick_list(count, mode, marks);
        if (key == key::f3) continue;
        if (key != 0) return key::esc;
        for (int k = 0; k < count && k < max_directory_entries; ++k)
            if (marks[k] == '+') return 1;
        return key::esc;
    }
}
