// Reading return files: whole files come back, and a file that is damaged
// in any way stops the load with "Error loading tax return", keeps what was
// read before the damage, never writes past a value or the list, and is
// itself never changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "tests/e2e/harness.h"
#include "tests/returns/return_file_fixture.h"

namespace {

using returns_test::ReturnFileTest;

// ---------------------------------------------------------- record builders

std::string u16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Takes the value lowest byte first, so 123456 (0x0001E240) becomes 40 E2 01 00. The cast to
// unsigned comes before the shift, so a negative amount gives its two's complement bytes.
std::string u32(int32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
}

// The length field counts itself: 2 + 1 letter + 8 date + 5 time + 25 description = 41. The resize
// pads a short description with blanks and cuts one over 25 characters. The date has to be given
// with all 8 characters, or the time and description would move forward.
std::string header(const std::string& date = "04/14/92", const std::string& description = "TEST RETURN")
{
    std::string body = "H" + date.substr(0, 8) + "21:07" + description;
    body.resize(39, ' ');
    return u16(41) + body;
}

// A form record: form number, copy number, parent form and line.
std::string form(int number, int copy = 1, int parent = 0, int parent_line = 0)
{
    // The entry's 38 bytes, the letter and the length field make the 41 bytes of a form record.
    // Bytes that are not set below stay zero.
    std::string entry(38, '\0');
    entry[0] = static_cast<char>(number);
    entry[1] = static_cast<char>(copy);
    entry[2] = static_cast<char>(parent);
    // The parent is taken to be copy 1 of its form; with parent 0 the copy number is 0 as well.
    entry[3] = static_cast<char>(parent ? 1 : 0);
    entry[4] = entry[5] = static_cast<char>(parent_line);
    // Copies four bytes: three blanks and the terminator of the literal.
    std::memcpy(&entry[6], "   ", 4);
    std::memset(&entry[12], ' ', 20);
    std::memcpy(&entry[34], "\xFF\xFF\xFF\xFF", 4);
    return u16(41) + "F" + entry;
}

// Seven bytes come before the value: length (2), letter (1), line index (2), type (1) and link
// (1). An amount of 4 bytes therefore makes a record of 11. The value is taken as given, so a text
// line's terminator must be part of it.
std::string line(int index, uint8_t type, uint8_t link, const std::string& value, char letter = 'D')
{
    return u16(7 + static_cast<int>(value.size())) + letter + u16(index) + static_cast<char>(type) +
           static_cast<char>(link) + value;
}

// The length field says 3 although carried_values_size more bytes follow. A reader has to add the
// block's size itself, as the record walk in FileCutShortAnywhereStopsWithTheMessage does.
std::string carried(uint8_t fill = 0) { return u16(3) + "S" + std::string(carried_values_size, static_cast<char>(fill)); }

// Makes the form the active one before reading line_defs and leaves it active. Because this
// function and width_of each activate their own form, calls to both can stand in one expression in
// whatever order the compiler runs them.
uint8_t type_of(int form_number, int line_index)
{
    activate_form(form_number);
    return forms.line_defs[line_index].type_byte;
}

int width_of(int form_number, int line_index)
{
    activate_form(form_number);
    return forms.line_defs[line_index].width;
}

// Copies of a form take turns in the form's storage, so the entry's copy is selected first and the
// value pointer is read only after that. The call changes which form and copy are current.
int32_t amount_at(int entry, int line_index)
{
    int n = return_list.list[entry].form;
    activate_form(n);
    select_copy(n, entry);
    activate_form(n);
    int32_t v;
    std::memcpy(&v, forms.line_defs[line_index].value, 4);
    return v;
}

// Returns width + 1 bytes, so the result includes the byte after the text and a comparison with it
// also checks the terminator.
std::string text_at(int entry, int line_index)
{
    int n = return_list.list[entry].form;
    activate_form(n);
    select_copy(n, entry);
    activate_form(n);
    const LineDef& def = forms.line_defs[line_index];
    return std::string(static_cast<const char*>(def.value), def.width + 1);
}

class LoadTest : public ReturnFileTest {
protected:
    // Loads the bytes as C:\DAMAGED.NY1; the file must be left as it was.
    int load_bytes(const std::string& bytes)
    {
        put_file("DAMAGED.NY1", bytes);
        // Clears what an earlier load left, so that load_error_shown answers for this load alone;
        // several tests load many files in one run.
        clear_message_line();
        int result = load("DAMAGED");
        EXPECT_EQ(file_bytes("DAMAGED.NY1"), bytes) << "a load changed the file";
        return result;
    }
    // Looks at the message line as it stands now, so it has to be asked before anything else
    // writes there.
    bool load_error_shown() { return message_line().find("Error loading tax return") != std::string::npos; }
};

// These are line indexes on form 1. Form 8 is attached at estimate_line.
constexpr int wages = 23;
constexpr int income_total = 40;
constexpr int estimate_line = 110;

TEST_F(LoadTest, WellFormedFileBuildsTheListAndItsCopies)
{
    const uint8_t amount = type_of(1, wages);
    const std::string file = header() + form(1) + line(wages, amount, 0, u32(123456)) +
                             form(5, 1, 1, 97) + line(0, type_of(5, 0), 0, std::string(width_of(5, 0), 'A') + '\0') +
                             form(5, 2, 1, 97) + line(0, type_of(5, 0), 0, std::string(width_of(5, 0), 'B') + '\0') +
                             carried(1);
    ASSERT_EQ(load_bytes(file), 1);
    EXPECT_EQ(return_list.last_form_index, 2);
    EXPECT_EQ(forms.form_table[5].copy_count, 2);
    EXPECT_EQ(forms.form_table[5].first_copy, 1);
    EXPECT_EQ(forms.form_table[5].last_copy, 2);
    EXPECT_EQ(return_list.list[1].next_copy, 2);
    // The last copy names itself as the next one; that is how the chain of copies ends.
    EXPECT_EQ(return_list.list[2].next_copy, 2);
    // Only the first copy of form 5 went to the work file, to make room for
    // the second.
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(return_list.list[k].work_file_pos != -1, k == 1) << k;
    EXPECT_EQ(amount_at(0, wages), 123456);
    EXPECT_EQ(text_at(1, 0)[0], 'A');
    EXPECT_EQ(text_at(2, 0)[0], 'B');
    // Entry 1 is read a second time after entry 2, so its values must survive being moved out and
    // brought back.
    EXPECT_EQ(text_at(1, 0)[0], 'A') << "switching copies lost the first copy";
    // With each byte of the block set to 01, a four-byte field reads 0x01010101 wherever it lies
    // in the block.
    EXPECT_EQ(carried_values.min_tax_state, 0x01010101);
    EXPECT_EQ(std::string(return_file.return_description), "TEST RETURN              ");
}

// The copies that wait while a return is read reach the work file itself,
// not only what is kept of it in memory; a work file that takes no write
// stops the load with its message and leaves nothing in memory.
TEST_F(LoadTest, CopiesReadWaitInTheWorkFile)
{
    auto copy = [](int number, char letter) {
        return form(5, number, 1, 97) + line(0, type_of(5, 0), 0, std::string(width_of(5, 0), letter) + '\0');
    };
    const std::string file = header() + form(1) + copy(1, 'A') + copy(2, 'B') + carried(1);
    ASSERT_EQ(load_bytes(file), 1);
    forget_work_file_images();  // what is kept in memory is dropped: the file alone answers
    EXPECT_EQ(text_at(1, 0)[0], 'A');
    EXPECT_EQ(text_at(2, 0)[0], 'B');
    EXPECT_EQ(text_at(1, 0)[0], 'A');
    EXPECT_EQ(message_line().find("temp storage"), std::string::npos) << message_line();

    ASSERT_EQ(prepare_work_file('2'), 1);
    platform::dos::set_fault_plan({platform::dos::FaultOp::write, 1, EIO, true});
    EXPECT_EQ(load_bytes(file), 0);
    platform::dos::clear_fault_plan();
    EXPECT_NE(message_line().find("Error with temp storage file"), std::string::npos) << message_line();
    EXPECT_EQ(forms.form_table[5].copy_count, 0);
    EXPECT_EQ(return_list.list[0].form, 0);
}

// A file cut at any byte: inside a record it is an error, and nothing of
// the return stays in memory.
TEST_F(LoadTest, FileCutShortAnywhereStopsWithTheMessage)
{
    new_return(1);
    set_text(0, 0, "JOHN");
    set_amount(0, wages, 5000);
    int copy = attach(5, 0, 97);
    set_text(copy, 0, "NYC");
    attach(8, 0, estimate_line);
    ASSERT_EQ(save_as("WHOLE"), 1);
    const std::string file = file_bytes("WHOLE.NY1");

    // Record boundaries, and how many form records end at or before each.
    std::vector<std::size_t> ends;
    // Kept apart from the other boundaries because a cut there loads only if at least one form
    // record is complete.
    std::vector<std::size_t> form_ends;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t length = static_cast<uint8_t>(file[at]) | (static_cast<uint8_t>(file[at + 1]) << 8);
        // The block after an "S" record is not in its length field; without this the walk would
        // take the block's first bytes for the next record.
        if (file[at + 2] == 'S') length += carried_values_size;
        if (file[at + 2] == 'F') form_ends.push_back(at + length);
        at += length;
        ends.push_back(at);
    }
    // Proves that the walk above followed the records to the end of the file. The expectations
    // below rest on these boundaries.
    ASSERT_EQ(ends.back(), file.size());

    for (std::size_t cut = 1; cut < file.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        int forms_read = 0;
        // A form counts only when its whole record lies before the cut. The header ends at 41 and
        // the main form's record at 82: a cut at 41 has no form and fails, 82 loads one form, and
        // 83 ends inside the next record and fails.
        for (std::size_t e : form_ends) forms_read += e <= cut ? 1 : 0;
        bool on_boundary = std::find(ends.begin(), ends.end(), cut) != ends.end();
        int result = load_bytes(file.substr(0, cut));
        // The closing "S" record is not required: a file cut just before it ends on a boundary and
        // loads.
        const bool loads = on_boundary && forms_read > 0;
        if (loads) {
            EXPECT_EQ(result, 1);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(load_error_shown()) << message_line();
        }
        EXPECT_EQ(return_list.last_form_index, loads ? forms_read - 1 : 0);
        // last_form_index is 0 both for a return of one form and for none, so the form number of
        // entry 0 has to tell them apart.
        EXPECT_EQ(return_list.list[0].form, loads ? 1 : 0) << "no main form, nothing to continue";
        // The main form's lines stand between its record and the next form's. Only when a second
        // form was read is the name certain to be in the file.
        if (loads && forms_read > 1) {
            EXPECT_EQ(text_at(0, 0).substr(0, 4), "JOHN");
        } else if (!loads) {
            EXPECT_EQ(std::string(return_file.return_file_name), "        ");
        }
    }
}

// Records that do not fit this program's forms: each stops the load with
// the message and leaves no form in memory.
TEST_F(LoadTest, DamagedRecordsStopWithTheMessage)
{
    const uint8_t amount = type_of(1, wages);
    const uint8_t text = type_of(1, 0);
    // Read after type_of has activated form 1, just as form 8 is activated before its last line is
    // taken.
    const int last_line = forms.form_table[1].last_line;
    activate_form(8);
    const int estimate_lines = forms.form_table[8].last_line;
    struct Case {
        const char* name;
        std::string bytes;
        int entries_read;  // before the damage
    };
    // A sound beginning with one form and one value, so that the cases built on it also show that
    // forms already read are dropped when a later record is bad.
    const std::string good = header() + form(1) + line(wages, amount, 0, u32(77));
    // Each case breaks one rule and is otherwise well formed where it can be. "Record length 2",
    // for example, is the usual header with only its length changed, which is too small for the
    // length field and the letter.
    const std::vector<Case> cases = {
        {"record length 2", u16(2) + "H" + header().substr(3), 0},
        {"record length 259", u16(259) + "H" + std::string(256, ' '), 0},
        {"record length 0", u16(0), 0},
        {"line index past the form's last line", good + line(last_line + 1, amount, 0, u32(1)), 1},
        {"line index far past the tables", good + line(0xFFFF, amount, 0, u32(1)), 1},
        {"line past a supporting form's last line",
         good + form(8, 1, 1, estimate_line) + line(estimate_lines + 1, type_of(8, 0), 0, u32(1)), 2},
        {"form number 0", good + form(0), 1},
        {"form number 18", good + form(18), 1},
        {"form number 200", good + form(200), 1},
        {"main form not first", header() + form(8) + carried(), 0},
        {"second main form", good + form(11), 1},
        {"second copy of a single-copy form", good + form(8, 1, 1, estimate_line) + form(8, 2, 1, estimate_line), 2},
        {"forms naming each other as parents", good + form(2, 1, 3, 10) + form(3, 1, 2, 10), 1},
        {"parent copy not in the return", good + form(3, 1, 2, 10), 1},
        {"parent form 0", good + form(8, 1, 0, estimate_line), 1},
        {"copies out of order", good + form(5, 2, 1, 97), 1},
        {"one copy twice", good + form(5, 1, 1, 97) + form(5, 1, 1, 97), 2},
        {"form record too short", good + u16(20) + "F" + std::string(17, '\x01'), 1},
        {"header too short", u16(10) + "H" + std::string(7, ' ') + form(1), 0},
        {"line record before any form", header() + line(0, text, 0, "X") + form(1), 0},
        {"line record without its fields", good + u16(4) + "D" + "\x01", 1},
        {"attached form index past the list", good + line(0, text, 100, std::string(width_of(1, 0), ' ') + '\0'), 1},
        {"text stored for an amount line", good + line(wages, text, 0, "12345"), 1},
        {"carried block cut short", good + u16(3) + "S" + std::string(40, '\0'), 1},
        {"old record cut short", good + u16(3) + "I" + std::string(100, '\0'), 1},
    };
    // The cases share one program state, so each load starts from what the failed one before it
    // left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_bytes(c.bytes), 0);
        EXPECT_TRUE(load_error_shown()) << message_line();
        EXPECT_EQ(return_list.last_form_index, 0);
        EXPECT_EQ(return_list.list[0].form, 0);
    }
}

// Random damage to a whole file: whatever the bytes, the load ends with a
// list of real forms and leaves the file alone.
TEST_F(LoadTest, RandomlyDamagedFilesLoadOrStopCleanly)
{
    build_full_return(4);
    fill_all(11);
    ASSERT_EQ(save_as("GOOD"), 1);
    const std::string good = file_bytes("GOOD.NY1");
    // The fixed seed gives the same damage on each run, so a failing round can be repeated from
    // its number.
    std::mt19937 random(2024);
    for (int round = 0; round < 600; ++round) {
        std::string bytes = good;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            // A count that runs past the end erases only up to the end, so no range check is
            // needed.
            case 1: bytes.erase(at, 1 + random() % 8); break;
            default: bytes.insert(at, std::string(1 + random() % 8, static_cast<char>(random()))); break;
            }
            // The next change takes a remainder by the size, which must not be zero.
            if (bytes.empty()) bytes = "x";
        }
        SCOPED_TRACE("round " + std::to_string(round));
        int result = load_bytes(bytes);
        EXPECT_TRUE(result == 0 || result == 1);
        // These two stop the test at once, because the loop below uses last_form_index to index
        // the list.
        ASSERT_GE(return_list.last_form_index, 0);
        ASSERT_LT(return_list.last_form_index, max_return_forms);
        // Damage may touch nothing but values, so a successful load is allowed. It must then have
        // a main form (1, 11 or 15) first and none of those after it.
        if (result == 1) {
            EXPECT_TRUE(return_list.list[0].form == 1 || return_list.list[0].form == 11 ||
                        return_list.list[0].form == 15);
            for (int k = 1; k <= return_list.last_form_index; ++k) {
                int f = return_list.list[k].form;
                EXPECT_TRUE(f >= 2 && f <= 17 && f != 11 && f != 15) << f;
                EXPECT_LT(return_list.list[k].next_copy, max_return_forms);
            }
        }
    }
}

TEST_F(LoadTest, MoreThanAHundredFormsAreRefused)
{
    // Raised above the 100 copies built below, so that the form's own copy limit is not what
    // refuses the file.
    forms.form_table[statement_form].max_copies = 200;
    const uint8_t text = type_of(7, 0);
    std::string bytes = header() + form(1);
    // The main form and 100 statements make 101 entries. Copy numbers rise by one because copies
    // out of order are refused on their own account. The link byte wraps from 99 to 0 at the last
    // copy, since 100 would be an index past the list and an error of its own.
    for (int k = 1; k <= 100; ++k)
        bytes += form(7, k, 1, 23) + line(0, text, static_cast<uint8_t>(k % 100), "S" + std::to_string(k) + '\0');
    bytes += carried();
    EXPECT_EQ(load_bytes(bytes), 0);
    EXPECT_TRUE(load_error_shown());
    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(return_list.list[0].form, 0);
}

// Values longer than their line keep what fits; nothing past the field
// changes.
TEST_F(LoadTest, OverlongValuesAreCutToTheirLine)
{
    const uint8_t amount = type_of(1, wages);
    const uint8_t text = type_of(1, 0);
    const int width = width_of(1, 0);
    const std::string plain = header() + form(1);
    ASSERT_EQ(load_bytes(plain + carried()), 1);
    // Taken from a file without line records, as the measure for the comparison at the end.
    const returns_test::Snapshot blank = snapshot();

    std::string long_text = std::string(width, 'W') + std::string(40, 'Z');
    // Twelve bytes for a four-byte amount: 4242 and then eight bytes that would show up in
    // neighbouring storage if they were copied.
    std::string long_amount = u32(4242) + std::string(8, '\x55');
    ASSERT_EQ(load_bytes(plain + line(0, text, 0, long_text) + line(wages, amount, 0, long_amount) + carried()), 1);
    // The stored text has a 'Z' where the terminator belongs, so the load itself must end the
    // value there.
    EXPECT_EQ(text_at(0, 0), std::string(width, 'W') + '\0');
    EXPECT_EQ(amount_at(0, wages), 4242);
    // Every other line is as a file without those records leaves it.
    set_text(0, 0, "");
    set_amount(0, wages, 0);
    EXPECT_TRUE(snapshot() == blank);
}

TEST_F(LoadTest, OldLayoutRecordsArePassedOver)
{
    const uint8_t amount = type_of(1, wages);
    // Both old records give their length as 3 and carry 3960 bytes more. A reader that skipped
    // only the 3 would take 7F 7F for a length of 32639 and stop. The wages record between them
    // shows that reading goes on at the right byte.
    const std::string bytes = header() + form(1) + u16(3) + "I" + std::string(3960, '\x7F') +
                              line(wages, amount, 0, u32(99)) + u16(3) + "B" + std::string(3960, 'F') + carried();
    ASSERT_EQ(load_bytes(bytes), 1);
    EXPECT_EQ(amount_at(0, wages), 99);
    EXPECT_EQ(return_list.last_form_index, 0);
}

TEST_F(LoadTest, HeaderMarkedTaxAsksForRecalculation)
{
    const uint8_t amount = type_of(1, wages);
    for (const char* date : {"TAX     ", "tax     ", "Tax91   ", "04/14/92"}) {
        SCOPED_TRACE(date);
        // Only the first three letters count, in upper or lower case; "04/14/92" is the one
        // ordinary date here.
        const bool marked = std::string(date).substr(0, 3) != "04/";
        ASSERT_EQ(load_bytes(header(date) + form(1) + line(wages, amount, 0, u32(250000)) + carried()), 1);
        // The file holds wages but no income total, so 250000 can appear there only through a
        // recalculation. Without the mark the total stays 0.
        EXPECT_EQ(amount_at(0, income_total), marked ? 250000 : 0);
    }
}

TEST_F(LoadTest, MissingFileIsADriveError)
{
    // This test calls load directly and not through load_bytes, so it clears the line itself.
    clear_message_line();
    EXPECT_EQ(load("NOSUCH"), 0);
    EXPECT_NE(message_line().find("Disk drive error"), std::string::npos);
}

}  // namespace

// Through the program: the return menu's "2", Enter on the only return in
// the list, and the editor opens on its main form with the loaded values.

namespace {

TEST(LoadE2E, ReturnMenuLoadsThePickedReturnIntoTheEditor)
{
    // The session runs the program on its own files, so the records are written out with fixed
    // widths and a type byte of 0 instead of asking type_of and width_of.
    e2e::Session session;
    // First name (12 places) and last name (20) of form 1, text lines.
    std::string file = header("04/14/92", "DOE, MARY") + form(1) +
                       line(0, 0, 0, std::string("MARY") + std::string(8, ' ') + '\0') +
                       line(1, 0, 0, std::string("DOE") + std::string(17, ' ') + '\0');
    session.write_file("DOE.NY1", file + carried());
    // "1" opens the return menu from the main menu, "2" loads, and Enter takes the highlighted
    // return.
    e2e::RunResult run = session.run("12<Enter><dump>");
    ASSERT_FALSE(run.screens.empty()) << run.stderr_text;
    const e2e::Screen& list = run.screens[0];
    EXPECT_FALSE(list.contains("Error loading tax return")) << list.all();
    // The field is shown at its full 12 places, with the trailing blanks as underscores.
    EXPECT_EQ(list.text(4, 35, 46), "MARY________") << list.all();
    EXPECT_EQ(list.text(4, 60, 62), "DOE") << list.all();
    EXPECT_EQ(session.read_file("DOE.NY1"), file + carried());
}

// A damaged file opens no editor: the return menu is left for the main menu.
TEST(LoadE2E, DamagedReturnOpensNoEditor)
{
    e2e::Session session;
    // The last record claims 300 bytes, but the file ends after its first three.
    std::string file = header("04/14/92", "BROKEN") + form(1) + u16(300) + "D";
    session.write_file("BROKEN.NY1", file);
    e2e::RunResult run = session.run("12<Enter><dump>");
    ASSERT_FALSE(run.screens.empty()) << run.stderr_text;
    EXPECT_TRUE(run.screens[0].contains("MAIN MENU")) << run.screens[0].all();
    EXPECT_EQ(session.read_file("BROKEN.NY1"), file);
}

}  // namespace

namespace returns_test {

// The editor gives every line its own statement, beyond the catalogue's
// copy count of the statement form: such a return must load back whole.
TEST_F(ReturnFileTest, ManyStatementsComeBack)
{
    build_full_return(60);
    fill_all(7);
    Snapshot before = snapshot();
    // Guards the point of the test: with no more statements than the catalogue allows, a load that
    // enforced that limit would pass as well.
    ASSERT_GT(forms.form_table[7].copy_count, forms.form_table[7].max_copies);
    ASSERT_EQ(save_as("MANY"), 1);
    ASSERT_EQ(load("MANY"), 1) << message_line();
    EXPECT_EQ(snapshot(), before);
}

}  // namespace returns_test
