// The return-file fixture: building, filling and comparing whole returns.
#include "tests/returns/return_file_fixture.h"

#include <cstring>
#include <fstream>
#include <span>
#include <sstream>

#include "platform/platform.h"
#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace returns_test {

using return_records::value_class;
using return_records::value_field_size;

// The base fixture is set up first. The key queue is kept in keys_in for answering questions ahead
// of time, and the fixed clock keeps anything taken from the date and time equal between saves.
void ReturnFileTest::SetUp()
{
    ReturnFixture::SetUp();
    keys_in = &install_key_queue();
    platform::dos::set_critical_error_handler(critical_error_handler);
    std::strcpy(settings.data_directory, "C:\\");
    platform::set_fixed_clock(true, {1992, 4, 14}, {21, 7, 0});
}

void ReturnFileTest::build_full_return(int statements)
{
    new_return(1);
    // The attachment table decides what is built, so a form added to it under form 1 joins the
    // full return without a change here.
    for (const Attachment& row : attachment_table) {
        if (row.parent != 1) continue;
        int k = attach(row.child, 0, row.line);
        if (forms.form_table[row.child].max_copies >= 2) attach(row.child, 0, row.line);
        // the credits attachment carries its own supporting forms
        if (row.child == 2) {
            // These go under k, the first copy; a second copy of form 2, if allowed, stays without
            // supporting forms.
            for (const Attachment& sub : attachment_table)
                if (sub.parent == 2) attach(sub.child, k, sub.line);
        }
    }
    for (int s = 0; s < statements; ++s) attach(statement_form, 0, 20 + s % 10);
}

void ReturnFileTest::fill_entry(int entry, int seed)
{
    // The line definitions and link bytes used below are those of the current entry, so it has to
    // be switched to first.
    make_current(entry);
    int n = return_list.list[entry].form;
    int lines = return_records::line_total(n);
    for (int j = 0; j < lines; ++j) {
        LineDef& line = forms.line_defs[j];
        if (!line.value) continue;
        int32_t number = seed * 1000 + j + 1;
        char* text = static_cast<char*>(line.value);
        switch (value_class(line.type_byte)) {
        // The digits are cut at the field width and padded with blanks, and the closing zero goes
        // one past the width. With a width of 3, 2005 becomes "200".
        case 'A': {
            std::memset(text, ' ', line.width);
            std::string t = std::to_string(number);
            for (int k = 0; k < line.width && k < static_cast<int>(t.size()); ++k) text[k] = t[k];
            text[line.width] = 0;
            break;
        }
        case 'B': text[0] = static_cast<char>('A' + (number % 26)); break;
        case 'Y': text[0] = (number % 2) ? 'Y' : 'N'; break;
        case 'I': {
            // Stays within -1 and -30000 for the positive numbers used here, so it fits 16 bits
            // and also tests the sign.
            int16_t v = static_cast<int16_t>(-(number % 30000) - 1);
            std::memcpy(line.value, &v, 2);
            break;
        }
        default: {
            // Every third line is negative and the others are multiplied by 7, to cover both signs
            // and larger amounts.
            int32_t v = (j % 3 == 0) ? -number : number * 7;
            std::memcpy(line.value, &v, 4);
            break;
        }
        }
        if (forms.line_links[j] == 0 && j % 11 == 5) forms.line_links[j] = 0x80;
    }
}

void ReturnFileTest::fill_all(int seed)
{
    // Each entry gets its own seed, so two copies of one form hold different values and a mix-up
    // between them is noticed.
    for (int i = 0; i <= return_list.last_form_index; ++i) fill_entry(i, seed + i);
    for (int k = 0; k < estimate_payment_count; ++k) carried_values.estimate_payments[k] = seed + k;
    carried_values.nyc203_status[1] = 'R';
    carried_values.y203_tax[2] = -seed;
    carried_values.attach_line_14 = 123456 + seed;
}

void ReturnFileTest::set_amount(int entry, int line, int32_t value)
{
    make_current(entry);
    // Copies four bytes whatever the line's class, so the caller must choose a line that holds a
    // 32-bit amount.
    std::memcpy(forms.line_defs[line].value, &value, 4);
}

void ReturnFileTest::set_text(int entry, int line, const char* text)
{
    make_current(entry);
    LineDef& def = forms.line_defs[line];
    char* field = static_cast<char*>(def.value);
    std::memset(field, ' ', def.width);
    // Text longer than the field is cut and shorter text keeps the blanks set before, as the form
    // fields are compared over their full width.
    for (int k = 0; k < def.width && text[k]; ++k) field[k] = text[k];
    field[def.width] = 0;
}

Snapshot ReturnFileTest::snapshot()
{
    Snapshot shot;
    for (int i = 0; i <= return_list.last_form_index; ++i) {
        make_current(i);
        EntrySnapshot e;
        // Works on a copy, so that blanking the work file position leaves the real list untouched.
        // Two equal returns may lie at different places in the work file and must still compare
        // equal.
        ReturnForm copy = return_list.list[i];
        copy.work_file_pos = -1;
        return_records::encode_return_form(copy, e.entry.data());
        int n = copy.form;
        int lines = return_records::line_total(n);
        for (int j = 0; j < lines; ++j) {
            const LineDef& line = forms.line_defs[j];
            // A link byte is taken for every line, before lines without a value are skipped, so
            // the two vectors do not run in step.
            e.links.push_back(forms.line_links[j]);
            if (!line.value) continue;
            const uint8_t* field = static_cast<const uint8_t*>(line.value);
            int size = value_field_size(value_class(line.type_byte), line.width);
            e.values.insert(e.values.end(), field, field + size);
        }
        shot.entries.push_back(std::move(e));
    }
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(shot.carried));
    shot.description = return_file.return_description;
    return shot;
}

int ReturnFileTest::save_as(const char* name, int replace_answer)
{
    std::strcpy(return_file.save_directory, "C:\\");
    std::snprintf(return_file.return_file_name, sizeof return_file.return_file_name, "%-8s", name);
    // The answer is queued only if the question will come; otherwise the key would stay in the
    // queue and answer some later prompt.
    if (exists(std::string(name) + ".NY1")) queue_keys(*keys_in, {replace_answer});
    return write_return_file();
}

int ReturnFileTest::load(const char* name)
{
    // The work file is prepared and the old return cleared before reading, so values left in
    // memory cannot pass for loaded ones.
    EXPECT_EQ(prepare_work_file('2'), 1);
    clear_return();
    std::snprintf(return_file.return_file_name, sizeof return_file.return_file_name, "%-8s", name);
    return read_return_file();
}

std::string ReturnFileTest::file_bytes(const std::string& dos_name) const
{
    // A file that cannot be opened gives an empty string, so an empty result does not tell a
    // missing file from an empty one.
    std::ifstream in(drive_c + "/" + dos_name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ReturnFileTest::put_file(const std::string& dos_name, const std::string& bytes) const
{
    std::ofstream out(drive_c + "/" + dos_name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool ReturnFileTest::exists(const std::string& dos_name) const
{
    std::string path = "C:\\" + dos_name;
    return platform::dos::file_exists(path.c_str());
}

std::string ReturnFileTest::message_line() const { return screen_text(24, 3, 53); }

int first_line_of_class(char letter)
{
    activate_form(1);
    int lines = return_records::line_total(1);
    for (int j = 0; j < lines; ++j) {
        const LineDef& line = forms.line_defs[j];
        // Protected lines are passed over, since the callers want a line that takes entry. Form 1
        // stays the active form afterwards.
        if (line.value && !line_protected(line) && value_class(line.type_byte) == letter) return j;
    }
    return -1;
}

}  // namespace returns_test
