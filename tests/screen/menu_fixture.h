// A program screen set up by hand in the program-screen slot: pages of
// text items for the menu readers, the question page and the help page.
#pragma once

#include <string>
#include <vector>

#include "forms/forms.h"

struct FixtureItem {
    int row;
    int column;
    bool selectable;
    int style;
    std::string text;
};

// Loads the pages (page p holds pages[p]) into the screen set of slot 0
// and selects it.
void load_fixture_screen(const std::vector<std::vector<FixtureItem>>& pages);
