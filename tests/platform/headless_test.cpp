// The headless backend: the key script, the idle pass before each key, the
// screen dumps, and how a run ends when the script runs out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

using platform::HeadlessBackend;
using platform::ScriptError;
using platform::ScriptStep;
using platform::VideoPage;
using platform::keys::char_key;
using platform::keys::KeyEvent;
using platform::keys::scan_key;

// Checks the scripted backend in three layers. Parser cases turn script text into steps and
// compare them as flat strings, so that a mismatch prints readably. Backend cases then make the
// looks, idle passes and reads by hand on a page the test itself draws into, with the dumps
// gathered in a string and the end of the script thrown as an exception. The last cases go through
// a keys file and a screen file in a child process, because there the end of the run exits the
// process.
std::string describe(const std::vector<ScriptStep>& steps) {
    std::string s;
    for (const ScriptStep& step : steps) {
        // The dump flag is looked at before the key, so a dump step prints the same whatever its
        // key holds. A character of 0 marks an extended key, which prints by its scan code: 'a'
        // gives "c97 " and F1 gives "s59 ".
        if (step.dump)
            s += "dump ";
        else if (step.key.ch != 0)
            s += "c" + std::to_string(step.key.ch) + " ";
        else
            s += "s" + std::to_string(step.key.scan) + " ";
    }
    return s;
}

std::string describe_keys(const std::vector<KeyEvent>& keys) {
    std::vector<ScriptStep> steps;
    // Wrapping each key as a step that is no dump lets expected and parsed lists go through the
    // same formatter.
    for (const KeyEvent& k : keys) steps.push_back(ScriptStep{k, false});
    return describe(steps);
}

TEST(KeyScript, ParsesCharactersAndNamedKeys) {
    struct Case {
        std::string script;
        std::vector<KeyEvent> keys;
    };
    // Line ends in any of the three styles separate keys without being keys, while a space or a
    // tab is one. A doubled '<' stands for one, so "<<<<x" gives two of them and then x. Alt names
    // ignore letter case, and the Alt digits run from 120 for 1 to 128 for 9, with 0 after them at
    // 129.
    const std::vector<Case> table = {
        {"ab 1", {char_key('a'), char_key('b'), char_key(' '), char_key('1')}},
        {"a\nb\r\nc\r", {char_key('a'), char_key('b'), char_key('c')}},
        {"<<<<x", {char_key('<'), char_key('<'), char_key('x')}},
        {"a>b", {char_key('a'), char_key('>'), char_key('b')}},
        {"\t", {char_key(9)}},
        {"<Esc><Enter><Tab><S-Tab><BS><Space>",
         {char_key(27), char_key(13), char_key(9), scan_key(15), char_key(8), char_key(' ')}},
        {"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del><C-End>",
         {scan_key(72), scan_key(80), scan_key(75), scan_key(77), scan_key(71), scan_key(79),
          scan_key(73), scan_key(81), scan_key(82), scan_key(83), scan_key(117)}},
        {"<F1><F9><F10><F11><F12>", {scan_key(59), scan_key(67), scan_key(68), scan_key(133), scan_key(134)}},
        {"<Alt-R><Alt-t><Alt-A><Alt-Z><Alt-M>",
         {scan_key(19), scan_key(20), scan_key(30), scan_key(44), scan_key(50)}},
        {"<Alt-1><Alt-9><Alt-0><Alt-minus><Alt-equals>",
         {scan_key(120), scan_key(128), scan_key(129), scan_key(130), scan_key(131)}},
        {"\xc3\xa9\xe2\x95\x90", {char_key(0x82), char_key(0xCD)}},  // UTF-8 as its code page 437 byte
    };
    for (const Case& c : table) {
        std::vector<ScriptStep> steps;
        ScriptError error;
        ASSERT_TRUE(parse_key_script(c.script, steps, error)) << c.script << ": " << error.name;
        EXPECT_EQ(describe(steps), describe_keys(c.keys)) << c.script;
    }
}

TEST(KeyScript, DumpIsAStepNotAKey) {
    std::vector<ScriptStep> steps;
    ScriptError error;
    // The newline after <Enter> adds no step, so the second dump follows 13 directly.
    ASSERT_TRUE(parse_key_script("1<dump><Enter>\n<dump>", steps, error));
    EXPECT_EQ(describe(steps), "c49 dump c13 dump ");
}

TEST(KeyScript, UnknownNameReportsItsPosition) {
    struct Case {
        std::string script;
        std::string name;
        int line;
        int column;
    };
    // Lines and columns count from 1 and point at the '<'. In the last row <Esc> fills columns 1
    // to 5 and <Up> 7 to 10, which puts <Nope> at 12. CR LF counts as one line end, and a name
    // that is not closed is reported up to the end of its line.
    const std::vector<Case> table = {
        {"<Foo>", "<Foo>", 1, 1},
        {"ab\ncd<Bogus>ef", "<Bogus>", 2, 3},
        {"<Esc>\r\n  <F13>", "<F13>", 2, 3},
        {"<F0>", "<F0>", 1, 1},
        {"<F01>", "<F01>", 1, 1},
        {"<Alt-!>", "<Alt-!>", 1, 1},
        {"x<>", "<>", 1, 2},
        {"<Esc", "<Esc", 1, 1},
        {"<Enter\n>", "<Enter", 1, 1},
        {"<Esc> <Up> <Nope>", "<Nope>", 1, 12},
    };
    for (const Case& c : table) {
        std::vector<ScriptStep> steps;
        ScriptError error;
        EXPECT_FALSE(parse_key_script(c.script, steps, error)) << c.script;
        EXPECT_EQ(error.name, c.name) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.column, c.column) << c.script;
    }
}

// A backend on a script whose dumps are collected in a string and whose end
// throws, as the program's own tests use it.
struct Harness {
    // The backend is given the address of this string, so it is declared first: members are
    // destroyed in reverse order, and the string outlives the backend.
    std::string dumps;
    std::unique_ptr<platform::Backend> backend;
    // Plays the program's screen: a test writes cells here and hands the page to each call, which
    // dumps it as it stands then.
    VideoPage page;
    explicit Harness(const std::string& script) {
        std::string error;
        backend = platform::make_script_backend(script, &dumps, &error);
        // EXPECT rather than ASSERT, because ASSERT returns from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(backend) << error;
    }
};

TEST(HeadlessBackend, EachKeyWaitsForOneIdlePass) {
    Harness h("ab<F1>");
    platform::Backend& b = *h.backend;
    EXPECT_FALSE(b.key_waiting(h.page));  // the program draws clock and indicators now
    b.idle(h.page);
    EXPECT_TRUE(b.key_waiting(h.page));
    EXPECT_TRUE(b.key_waiting(h.page));  // looking again does not use the key up
    EXPECT_EQ(b.read_key_byte(h.page), 'a');
    // Reading without looking first just takes the next key.
    EXPECT_EQ(b.read_key_byte(h.page), 'b');
    // Both bytes of an extended key belong to one key.
    EXPECT_FALSE(b.key_waiting(h.page));
    // No idle() came between these two looks. The refused look before it is what counts as the
    // pass, and the next look finds the key.
    EXPECT_TRUE(b.key_waiting(h.page));
    EXPECT_EQ(b.read_key_byte(h.page), 0);
    // Between the 0 and the scan code the key is half read, so the second byte must be there
    // without another refused look.
    EXPECT_TRUE(b.key_waiting(h.page));
    EXPECT_EQ(b.read_key_byte(h.page), 59);
    EXPECT_FALSE(b.key_waiting(h.page));
}

TEST(HeadlessBackend, ScriptRunningOutEndsWithAFinalDump) {
    {
        Harness h("x");
        EXPECT_EQ(h.backend->read_key_byte(h.page), 'x');
        EXPECT_FALSE(h.backend->key_waiting(h.page));
        EXPECT_FALSE(h.backend->key_waiting(h.page));  // a look is not yet a wait
        // With the script used up, idle() is where the run ends: the program would otherwise wait
        // for a key that cannot come.
        EXPECT_THROW(h.backend->idle(h.page), platform::KeysExhausted);
        // Found at position 0, the header shows that nothing was written before the final dump.
        // The two looks above added no screen of their own.
        EXPECT_EQ(h.dumps.find("=== screen 1 ==="), 0u);
        EXPECT_EQ(h.dumps.find("=== screen 2 ==="), std::string::npos);
    }
    {
        Harness h("<dump>");
        // The read carries out the dump step while looking for a key, then finds none left and
        // ends the run.
        EXPECT_THROW(h.backend->read_key_byte(h.page), platform::KeysExhausted);
        // The dump asked for, then the final one.
        EXPECT_NE(h.dumps.find("=== screen 2 ==="), std::string::npos);
    }
}

TEST(HeadlessBackend, DumpComesWhenTheNextKeyIsAskedFor) {
    Harness h("a<dump>b");
    platform::Backend& b = *h.backend;
    EXPECT_EQ(b.read_key_byte(h.page), 'a');
    h.page.cells[0][0].ch = 'Q';  // drawn after the key, before the next wait
    EXPECT_FALSE(b.key_waiting(h.page));
    // Written after the refused look yet expected in the dump below, so the dump must be taken at
    // the second look and not at the first.
    h.page.cells[0][1].ch = 'R';  // the idle pass draws too
    b.idle(h.page);
    EXPECT_TRUE(b.key_waiting(h.page));
    // The header with its newline is 17 bytes long, so the first screen row starts at offset 17.
    ASSERT_EQ(h.dumps.substr(0, 17), "=== screen 1 ===\n");
    EXPECT_EQ(h.dumps.substr(17, 3), "QR ");
    EXPECT_EQ(b.read_key_byte(h.page), 'b');
    b.finish(h.page, 0);
    EXPECT_NE(h.dumps.find("=== screen 2 ==="), std::string::npos);
}

// Counts the UTF-8 characters of a line.
int characters(const std::string& line) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are passed over, so the three bytes e2
    // 95 94 count as one character.
    int n = 0;
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

TEST(HeadlessBackend, DumpFormatWithAttributes) {
    VideoPage page;
    page.cells[0][0] = platform::Cell{0xC9, 0x3F};  // double-line corner
    page.cells[0][1] = platform::Cell{0xCD, 0x3F};
    page.cells[24][79] = platform::Cell{0x00, 0x8E};  // NUL shows as a blank
    page.cells[12][5] = platform::Cell{'A', 0x1f};
    std::string out;
    // The flag asks for the attribute rows as well. The last argument throws at the end of a
    // script, and finish() must return without calling it.
    HeadlessBackend b({}, true, [&](const std::string& d) { out += d; }, [] { throw platform::KeysExhausted{}; });
    b.finish(page, 0);

    std::istringstream in(out);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // One header, 25 rows of text and 25 rows of attributes.
    ASSERT_EQ(lines.size(), 1u + 25 + 25);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(lines[0], "=== screen 1 ===");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(characters(lines[r]), 80) << r;
    // Each box character takes three bytes in UTF-8, so six bytes hold the first two cells.
    EXPECT_EQ(lines[1].substr(0, 6), "\xe2\x95\x94\xe2\x95\x90");
    EXPECT_EQ(lines[13], std::string(5, ' ') + "A" + std::string(74, ' '));
    EXPECT_EQ(lines[25], std::string(80, ' '));
    for (int r = 26; r <= 50; ++r) {
        // Two hex digits for each of 80 cells.
        ASSERT_EQ(lines[r].size(), 160u) << r;
        EXPECT_EQ(lines[r].find_first_not_of("0123456789ABCDEF"), std::string::npos) << r;
    }
    // The third cell was not touched, so it shows the 07 of a fresh page.
    EXPECT_EQ(lines[26].substr(0, 6), "3F3F07");
    EXPECT_EQ(lines[38].substr(10, 2), "1F");
    EXPECT_EQ(lines[50].substr(158), "8E");
}

TEST(HeadlessBackend, BellIsCountedNotShown) {
    Harness h("");
    h.backend->bell();
    h.backend->bell();
    // The cast is not checked at run time: it relies on make_script_backend building a
    // HeadlessBackend.
    EXPECT_EQ(static_cast<HeadlessBackend*>(h.backend.get())->bells(), 2);
    EXPECT_TRUE(h.dumps.empty());
}

// The process-level ends: status 3 when the script runs out, status 2 for an
// unknown name, both decided in a child process.
class HeadlessProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char dir[] = "/tmp/re91_headless_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string write_script(const std::string& text) {
        const std::string path = dir_ + "/keys.txt";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before a backend opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(HeadlessProcess, ScriptRunningOutExitsWithStatus3) {
    platform::Options options;
    options.keys_file = write_script("q");
    options.screen_file = dir_ + "/screens.txt";
    // The block runs in a child process, whose memory the parent cannot see. Status 1 means a
    // wrong key and 0 that idle() returned, so 3 can come just from the script running out.
    EXPECT_EXIT(
        {
            auto b = platform::make_headless_backend(options);
            VideoPage page;
            if (b->read_key_byte(page) != 'q') std::_Exit(1);
            b->key_waiting(page);
            b->idle(page);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    const std::string screens = read(options.screen_file);
    EXPECT_EQ(screens.rfind("=== screen 1 ===\n", 0), 0u);
    // A 17-byte header and 25 rows of 80 blanks plus a newline make 2042 bytes, with no attribute
    // rows.
    EXPECT_EQ(screens.size(), 17u + 25 * 81);
}

TEST_F(HeadlessProcess, UnknownNameExitsWithStatus2) {
    platform::Options options;
    options.keys_file = write_script("1\n2<Alt-Q><Whoops>");
    EXPECT_EXIT(platform::make_headless_backend(options), ::testing::ExitedWithCode(2),
                "unknown key name <Whoops>.* line 2, column 9");
}

}  // namespace
