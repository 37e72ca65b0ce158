// The command line: options, the first key, and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Runs the command-line parser on argument lists built in memory and checks the returned status,
// the exit flag, the options filled in and the text printed. Every case goes through parse, which
// starts from a fresh Parsed, so no option carries over from one case to the next. Where printed
// text matters, capture starts before parse and is collected after it, since the message is
// written during the call.
struct Parsed {
    int status;
    bool exit_now;
    platform::Options options;
};

// The list is taken by value because argv needs writable char pointers; the strings live until the
// parser has returned, so whatever is read from the result later must not point into them.
Parsed parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken: inserting moves the strings, and
    // pointers collected earlier would no longer be good.
    args.insert(args.begin(), "re91");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p{};
    // The count leaves out the closing null pointer: {"1", "2"} gives a count of 3 and an argv of
    // four entries.
    p.status = platform::parse_command_line(static_cast<int>(args.size()), argv.data(), p.options, p.exit_now);
    return p;
}

TEST(CommandLine, UsageErrorsExitWithStatus2) {
    const std::vector<std::vector<std::string>> table = {
        {"--bogus"},
        {"--keys"},                      // value missing
        {"--drive", "D"},                // no "="
        {"--drive", "1=/tmp"},           // not a letter
        {"--drive", "D=/no/such/dir/at/all"},
        {"--clock", "13/45/91 10:00"},
        {"--clock", "12/31/91"},
        {"--dir", "TAXES"},              // not a DOS path with a drive
        {"--mono=yes"},
        {"1", "2"},                      // one first key only
    };
    for (const auto& args : table) {
        testing::internal::CaptureStderr();
        const Parsed p = parse(args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.status, 2) << args[0];
        EXPECT_TRUE(p.exit_now) << args[0];
        EXPECT_NE(err.find("re91: "), std::string::npos) << args[0];
    }
}

TEST(CommandLine, OptionsAndFirstKey) {
    // Mixes "--name value" with "--name=value"; "--drive=D=/" splits at its first "=" for the
    // value and at the next for the letter. The "5" after --screen-attrs is the first key, because
    // that option takes no value.
    const Parsed p = parse({"--drive", "a=/tmp", "--drive=D=/", "--dir", "c:\\re91", "--mono", "--clock",
                            "04/15/92 09:30", "--keys=k.txt", "--screen", "s.txt", "--screen-attrs", "5"});
    EXPECT_EQ(p.status, 0);
    EXPECT_FALSE(p.exit_now);
    ASSERT_EQ(p.options.drives.size(), 2u);
    EXPECT_EQ(p.options.drives[0].letter, 'A');
    EXPECT_EQ(p.options.drives[1].letter, 'D');
    EXPECT_EQ(p.options.drives[1].host, "/");
    EXPECT_EQ(p.options.dos_directory, "C:\\RE91");
    EXPECT_TRUE(p.options.mono);
    EXPECT_EQ(p.options.clock, "04/15/92 09:30");
    EXPECT_EQ(p.options.keys_file, "k.txt");
    EXPECT_EQ(p.options.screen_file, "s.txt");
    EXPECT_TRUE(p.options.screen_attrs);
    EXPECT_EQ(p.options.first_key, "5");

    const Parsed plain = parse({});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(plain.options.drives.empty());
    EXPECT_TRUE(plain.options.first_key.empty());
    EXPECT_FALSE(plain.options.mono);
    // After "--" nothing is an option any more, so "--mono" becomes the first key itself.
    EXPECT_EQ(parse({"--", "--mono"}).options.first_key, "--mono");
}

TEST(CommandLine, HelpAndVersionPrintAndStop) {
    testing::internal::CaptureStdout();
    const Parsed version = parse({"--version"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "re91 " RE91_VERSION "\n");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.exit_now);

    testing::internal::CaptureStdout();
    // An ordinary option in front does not keep --help from printing and stopping.
    const Parsed help = parse({"--mono", "--help"});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("--drive X=DIR"), std::string::npos);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.exit_now);

    // -h is --help, not a first key "-".
    testing::internal::CaptureStdout();
    const Parsed short_help = parse({"-h"});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("usage: re91"), std::string::npos);
    EXPECT_EQ(short_help.status, 0);
    EXPECT_TRUE(short_help.exit_now);
    EXPECT_TRUE(short_help.options.first_key.empty());
}

TEST(CommandLine, AMisspeltCommandIsNamedWithTheCommands) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"chek", "FILE.NY1"}, "unknown command chek"},
        {{"recalculate"}, "unknown command recalculate"},
        {{"-x"}, "unknown option -x"},
        {{"--mono=yes"}, "--mono takes no value"},
        {{"--clock"}, "--clock needs a value"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const Parsed p = parse(c.args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.status, 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    parse({"chek"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("check, recalc, show, export, import, print, render"),
              std::string::npos);
    // A first key is still one character, or digits after it.
    EXPECT_EQ(parse({"1"}).options.first_key, "1");
    EXPECT_EQ(parse({"a"}).options.first_key, "a");
    EXPECT_EQ(parse({"12"}).options.first_key, "12");
    // A lone "-" counts as a first key, even with an option after it.
    EXPECT_EQ(parse({"-", "--mono"}).options.first_key, "-");
}

}  // namespace
