// Hand-made entry lines for the line-input tests.
#include "tests/forms/line_fixture.h"

#include <cstring>

#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/screen/key_queue_backend.h"

namespace {
// Writes hand-made lines straight into the form tables and gives each test a reset program with a
// key queue. The definitions point into codes, so those of one load_fixture_lines call hold only
// until the next call clears it.
std::vector<std::string> codes;  // the tables point into these
}  // namespace

void load_fixture_lines(int n, const std::vector<FixtureLine>& lines, int page_count)
{
    codes.clear();
    // Without the reserve, a growing vector would move its strings and leave def.code pointers
    // dangling.
    codes.reserve(lines.size());
    DefinitionSet& set = n == 0 ? forms.screen_set : forms.form_set;
    FormEntry& entry = forms.form_table[n];
    std::memset(entry.page_first_line, 0, sizeof entry.page_first_line);
    std::memset(entry.page_first_text, 0, sizeof entry.page_first_text);
    int index = 0;
    int page = 0;
    for (const FixtureLine& l : lines) {
        while (page < l.page) entry.page_first_line[++page] = static_cast<uint8_t>(index);
        LineDef& def = set.line_defs[index++];
        def.row = static_cast<uint8_t>(l.row);
        def.column = static_cast<uint8_t>(l.column);
        def.width = static_cast<uint8_t>(l.width);
        def.type_byte = encode_type_byte(l.protect ? 1 : 0, l.bright ? 1 : 0, l.letter);
        def.support_form = 0;
        if (l.code) {
            codes.emplace_back(l.code);
            def.code = codes.back().c_str();
        } else {
            def.code = nullptr;
        }
        def.value = l.value;
    }
    while (page <= max_page_number) entry.page_first_line[++page] = static_cast<uint8_t>(index);
    entry.page_count = static_cast<uint8_t>(page_count);
    // An index and not a count, so at least one line is required.
    entry.last_line = static_cast<uint8_t>(index - 1);
    entry.last_text = 0;
    select_form(n);
}

std::string row_text(int row, int first_column, int last_column)
{
    return screen_text(row, first_column, last_column);
}

// Skips the entry's first character, which is not compared.
std::string message_text(int index) { return message_table[index] + 1; }

void LineFixture::SetUp()
{
    reset_screen_for_test();
    reset_forms_state();
    reset_shell_state();
    reset_input_state();
    // Saved because TearDown puts both settings back for later tests.
    saved_auto_advance = settings.auto_advance;
    saved_whole_dollars = settings.whole_dollars;
    settings.auto_advance = 'N';
    settings.whole_dollars = 'N';
    backend = &install_key_queue();
}

void LineFixture::TearDown()
{
    settings.auto_advance = saved_auto_advance;
    settings.whole_dollars = saved_whole_dollars;
}
