// Keeps the cursor where the user left it while the status areas (clock,
// lock indicators, message line) are redrawn behind its back.
#pragma once

#include <cstdint>

struct CursorKeeper {
    int row = 1;
    int column = 1;
    int start_line = 0;
    uint8_t attribute = 0;
};

// Remembers the cursor place, visibility and the current attribute, then
// hides the cursor.
CursorKeeper keep_cursor();
// Puts the cursor back, shows it unless it had been hidden, and restores
// the attribute so callers drawing around a key wait keep their colours.
void give_back_cursor(const CursorKeeper& kept);
