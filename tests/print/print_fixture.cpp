// The printing fixture.
#include "print_fixture.h"

#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {

// Sets up a return whose printer port goes to a string in memory, and fills its lines without the
// editor. SetUp starts the new return once the port and the options are in place; run() then opens
// the output, feeds it bytes and closes it, and printed holds the result. The setters write
// straight through the active form's line definitions.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string line80(const std::string& text) {
    std::string line = text;
    if (line.size() < 80) line += blanks(80 - static_cast<int>(line.size()));
    return line + "\r\n";
}

void PrintFixture::SetUp() {
    ReturnFixture::SetUp();
    reset_print_state();
    empty_driver_codes();
    platform::printer::unmap_all_ports();
    platform::printer::map_port(0, std::make_unique<MemorySink>(&printed));
    settings.print_to_file = 'N';
    settings.forms_data_file = 'N';
    settings.printer_port = '1';
    settings.printer_type = '1';
    settings.rule_codes = 'N';
    settings.pause_each_page = 'N';
    settings.left_margin = 0;
    settings.top_offset = 0;
    new_return(1);
}

// The output is closed while the port is still mapped, because the sink puts its end mark into
// printed on closing.
void PrintFixture::TearDown() {
    close_print_output();
    platform::printer::unmap_all_ports();
    ReturnFixture::TearDown();
}

void PrintFixture::define_code(int k, const std::string& bytes) {
    std::string line = std::string(1, static_cast<char>('A' + k)) + "=\"" + bytes + "\"";
    apply_driver_line(line.data(), line.size());
}

std::string PrintFixture::run(const Bytes& bytes, char mode) {
    print_state.print_mode = mode;
    printed.clear();
    EXPECT_EQ(open_print_output(), 1);
    print_bytes(reinterpret_cast<const uint8_t*>(bytes.s.data()), bytes.s.size());
    close_print_output();
    std::string out = printed;
    // Takes off one mark only, the one that closing has just added.
    if (!out.empty() && out.back() == '|') out.pop_back();
    return out;
}

// Cuts the text to the width, pads it with blanks and puts the end byte at value[width], so the
// field needs width + 1 bytes: AB in 5 columns becomes AB and three blanks.
void PrintFixture::set_text(int line, const char* text) {
    LineDef& def = forms.line_defs[line];
    char* value = static_cast<char*>(def.value);
    ASSERT_NE(value, nullptr);
    int k = 0;
    for (; k < def.width && text[k] != '\0'; ++k) value[k] = text[k];
    for (; k < def.width; ++k) value[k] = ' ';
    value[def.width] = '\0';
}

void PrintFixture::set_amount(int line, int32_t cents) {
    ASSERT_NE(forms.line_defs[line].value, nullptr);
    std::memcpy(forms.line_defs[line].value, &cents, sizeof cents);
}

void PrintFixture::set_char(int line, char c) {
    ASSERT_NE(forms.line_defs[line].value, nullptr);
    *static_cast<char*>(forms.line_defs[line].value) = c;
}

}  // namespace print_test
