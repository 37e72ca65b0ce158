// Builds a program screen in memory for the menu and question tests.
#include "tests/screen/menu_fixture.h"

#include <cstring>

namespace {
// The item texts stay alive for the whole test: the tables point into them.
std::vector<std::string> fixture_texts;
}  // namespace

void load_fixture_screen(const std::vector<std::vector<FixtureItem>>& pages) {
    reset_forms_state();
    fixture_texts.clear();
    fixture_texts.reserve(max_table_records);
    FormEntry& entry = forms.form_table[0];
    int index = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        entry.page_first_text[p] = static_cast<uint8_t>(index);
        for (const FixtureItem& item : pages[p]) {
            fixture_texts.push_back(item.text);
            TextItem& t = forms.screen_set.text_items[index++];
            t.row_byte = static_cast<uint8_t>((item.row & 0x1F) | (item.selectable ? 0x20 : 0) |
                                              (item.style << 6));
            t.column = static_cast<uint8_t>(item.column);
            t.text = fixture_texts.back().data();
        }
    }
    for (std::size_t p = pages.size(); p < sizeof entry.page_first_text; ++p)
        entry.page_first_text[p] = static_cast<uint8_t>(index);
    entry.page_count = static_cast<uint8_t>(pages.size());
    entry.last_text = static_cast<uint8_t>(index - 1);
    select_form(0);
}
