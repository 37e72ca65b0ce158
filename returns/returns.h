// Return files: the identity of the return in memory and the state of the
// return directory.
#pragma once

#include <cstdint>

struct ReturnFileState {
    char return_file_name[9] = "        ";
    char return_description[26] = "                         ";
    uint8_t directory_stale = 1;
};

extern ReturnFileState return_file;
void reset_return_file_state();
