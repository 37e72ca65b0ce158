// The batch commands over a folder of returns typed through the screens,
// one of them damaged: the others are done, the damaged one is named, the
// exit status says so, and nothing else on disk changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_fixture.h"

namespace {

using batch_test::BatchFolder;
using batch_test::Result;

// Splits on newlines with getline, so a newline at the end adds no empty last entry ("a\nb\n"
// gives two lines) and an empty text gives an empty list. Tests can therefore count lines by the
// size of the result.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Sets up six files for each test, five whole returns and one cut short, so that a test can see
// the run go on past a failure in the middle of the list.
class BatchOnAFolder : public BatchFolder {
protected:
    // The files in the order they are given, the damaged one in the middle.
    std::vector<std::string> files;
    void SetUp() override
    {
        BatchFolder::SetUp();
        write_typed_returns();
        // A return cut off in the middle of its records.
        const std::string& rich = batch_test::typed_returns().at("RICH");
        write("DAMAGED.NY1", rich.substr(0, rich.size() / 2));
        files = {"SIMPLE.NY1", "RICH.NY1", "DAMAGED.NY1", "JOINT.NY1", "NONRES.NY1", "SHORT.NY1"};
    }
    // The file names go after the command and its flags. The list is taken by value, so the
    // caller's own arguments stay as they were.
    std::vector<std::string> with(std::vector<std::string> args) const
    {
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }
};

TEST_F(BatchOnAFolder, ReadingCommandsNameTheDamagedFileAndChangeNothing)
{
    struct Case {
        std::vector<std::string> args;
        bool report_on_stdout;  // check reports every file on standard output
    };
    const Case cases[] = {
        {{"check"}, true},          {{"check", "-j", "3"}, true},
        {{"show"}, false},          {{"show", "-j", "4"}, false},
        {{"export"}, false},        {{"export", "--format", "csv", "-j", "2"}, false},
    };
    // Taken once, before the first command, and compared after each one, since none of these
    // commands may write in the folder.
    const auto before = snapshot();
    for (const Case& c : cases) {
        Result r = run(with(c.args));
        // Labels a failure with the command and its last argument: "check -j 3" shows as "check
        // 3", the csv export as "export 2".
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : "");
        EXPECT_EQ(r.status, 1) << what << r.err;
        // For check a damaged file is a finding and belongs to the report on standard output; for
        // show and export it is an error, so standard output holds nothing but results.
        const std::string& report = c.report_on_stdout ? r.out : r.err;
        EXPECT_NE(report.find("DAMAGED.NY1: Error loading tax return"), std::string::npos) << what << report;
        for (const std::string& file : files) {
            if (file == "DAMAGED.NY1") continue;
            EXPECT_NE(r.out.find(file), std::string::npos) << what << ": " << file << " missing\n" << r.out;
            EXPECT_EQ(r.err.find(file), std::string::npos) << what << ": " << file << r.err;
        }
        EXPECT_TRUE(snapshot() == before) << what << " changed the folder";
    }
}

TEST_F(BatchOnAFolder, CheckWritesOneLinePerFileInTheOrderGiven)
{
    // Four workers may finish in any order, so comparing the whole list proves that lines are put
    // back in the order given, and that none is missing or extra.
    Result r = run(with({"check", "-j", "4"}));
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back(file + (file == "DAMAGED.NY1"
                                       ? ": Error loading tax return: cut short in record 31 (form STATEMNT line 33)"
                                       : ": OK"));
    EXPECT_EQ(lines_of(r.out), expected);
    EXPECT_EQ(r.err, "") << "no progress display when standard error is not a terminal";
}

TEST_F(BatchOnAFolder, RecalcSavesTheOthersWithBackupsAndLeavesTheDamagedOne)
{
    const auto before = snapshot();
    Result r = run(with({"recalc", "-j", "3"}), "05/01/92 10:00");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("DAMAGED.NY1: Error loading tax return"), std::string::npos) << r.err;
    const auto after = snapshot();
    // Starts as the folder was and takes in just the changes allowed: a backup and a new file for
    // each good return. The entry for DAMAGED.NY1 is left alone, so a rewritten damaged file, or a
    // backup of it, fails the last comparison.
    std::map<std::string, std::string> expected = before;
    for (const std::string& file : files) {
        if (file == "DAMAGED.NY1") continue;
        // Drops the four characters of ".NY1": SIMPLE.NY1 gives SIMPLE, and its backup is
        // SIMPLE.BKN, which must hold the bytes from before the run.
        std::string base = file.substr(0, file.size() - 4);
        expected[base + ".BKN"] = before.at(file);
        // Stops the test here when the file is gone, as at() below would throw.
        ASSERT_TRUE(after.count(file));
        // A return typed through the screens is already calculated: the
        // new file differs in its save time alone.
        EXPECT_EQ(batch_test::without_save_time(after.at(file)), batch_test::without_save_time(before.at(file)))
            << file;
        // Together with the check above this shows a real save: equal without the save time,
        // different with it.
        EXPECT_NE(after.at(file), before.at(file)) << file << " was not saved again";
        // The new bytes were checked just above, so they are taken over as they are; the old ones
        // would fail the final comparison on the save time.
        expected[file] = after.at(file);
    }
    EXPECT_TRUE(after == expected) << "only the saved returns and their backups change";
}

// Two names for one file would have two workers save it at once: the
// second is refused before anything is done.
TEST_F(BatchOnAFolder, OneReturnFileGivenTwiceIsRecalculatedOnce)
{
    // The folder has to exist for sub/../SIMPLE.NY1 to lead anywhere on disk.
    std::filesystem::create_directories(folder + "/sub");
    Result r = run({"recalc", "-j", "3", "SIMPLE.NY1", "./simple.ny1", "sub/../SIMPLE.NY1", "RICH.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "SIMPLE.NY1: recalculated\nRICH.NY1: recalculated\n");
    EXPECT_EQ(r.err,
              "./simple.ny1: names the same return file as SIMPLE.NY1, given before it\n"
              "sub/../SIMPLE.NY1: names the same return file as SIMPLE.NY1, given before it\n");
    // The backup must hold the return as typed. A second recalculation would have replaced it with
    // the result of the first.
    EXPECT_EQ(read("SIMPLE.BKN"), batch_test::typed_returns().at("SIMPLE"));
}

TEST_F(BatchOnAFolder, ShowGivesTheTaxSummaryOfEachReturn)
{
    Result r = run({"show", "SIMPLE.NY1", "RICH.NY1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{
                  "SIMPLE.NY1\tSIMPLE return\tIT201\tJOHN SMITH\tTAX = 1533.00\tBALANCE DUE = 1533.00",
                  "RICH.NY1\tRICH return\tIT201\tANN RICHARDS\tTAX = 11340.03\tBALANCE DUE = 11340.03"}));
    // A file named twice is shown once; the second name fails.
    r = run({"show", "SIMPLE.NY1", "./simple.ny1"});
    // The refused second name makes the status 1, though the first name is still shown.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out).size(), 1u);
    EXPECT_NE(r.err.find("./simple.ny1: names the same return file as SIMPLE.NY1"), std::string::npos) << r.err;
}

TEST_F(BatchOnAFolder, ManyFilesOverManyWorkersKeepTheirOrder)
{
    // Forty files, the damaged one among them, over eight workers.
    std::vector<std::string> args = {"check", "-j", "8"};
    std::vector<std::string> expected;
    const auto& returns = batch_test::typed_returns();
    int k = 0;
    for (int round = 0; round < 8; ++round) {
        for (const auto& [name, bytes] : returns) {
            // The counter runs on across the rounds, so names do not repeat, and F0 to F39 stay
            // well inside the eight characters a name may have.
            std::string file = "F" + std::to_string(k++) + ".NY1";
            write(file, bytes);
            args.push_back(file);
            expected.push_back(file + ": OK");
        }
    }
    // The arguments begin with three entries that are not files ("check", "-j", "8"), so position
    // 20 here is position 17 in the expected lines: the damaged file comes after F16 and before
    // F17. Both numbers must change together.
    args.insert(args.begin() + 20, "DAMAGED.NY1");
    expected.insert(expected.begin() + 17, "DAMAGED.NY1: Error loading tax return: cut short in record 31 (form STATEMNT line 33)");
    Result r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), expected);
}

TEST_F(BatchOnAFolder, FilesThatAreNoReturnFilesAreNamed)
{
    write("NOTES.TXT", "hello");
    write("EMPTY.NY1", "");
    // Nine characters before the dot, one too many. The content is a good return, so the name
    // alone is the reason for refusing it.
    write("longname1.NY1", batch_test::typed_returns().at("SIMPLE"));
    Result r = run({"check", "NOTES.TXT", "MISSING.NY1", "EMPTY.NY1", "longname1.NY1", "simple.ny1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "NOTES.TXT: not a .NY1 file name",
                                   "MISSING.NY1: no such file",
                                   "EMPTY.NY1: Error loading tax return: no forms in the file",
                                   "longname1.NY1: the name must be one to eight letters or digits before .NY1",
                                   "simple.ny1: OK",
                               }));
}

// A link given on the command line: one to a file of the same folder is
// read through; one out of the folder is named for what it is.
TEST_F(BatchOnAFolder, LinksOutOfTheFolderAreNamed)
{
    namespace fs = std::filesystem;
    write("SIMPLE.NY1", batch_test::typed_returns().at("SIMPLE"));
    fs::create_directory(fs::path(scratch) / "elsewhere");
    fs::copy_file(fs::path(folder) / "SIMPLE.NY1", fs::path(scratch) / "elsewhere" / "AWAY.NY1");
    // A relative link target is resolved from the folder of the link, so this one stays within the
    // folder.
    fs::create_symlink("SIMPLE.NY1", fs::path(folder) / "NEAR.NY1");
    fs::create_symlink(fs::path(scratch) / "elsewhere" / "AWAY.NY1", fs::path(folder) / "FAR.NY1");
    Result r = run({"check", "NEAR.NY1", "FAR.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "NEAR.NY1: OK",
                                   "FAR.NY1: a link to a file outside its folder: name the file itself",
                               }));
}

// Status 2 marks a mistake in the command line, as against 1 for a file that failed. The files
// named here are not written by the test: the mistake has to be reported rather than a missing
// file.
TEST_F(BatchFolder, CommandLineMistakesExitWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"check"}, "no files given"},
        {{"recalc", "--frobnicate", "A.NY1"}, "unknown flag --frobnicate"},
        {{"show", "-j", "0", "A.NY1"}, "-j wants a number"},
        {{"export", "--format", "xml", "A.NY1"}, "--format wants json or csv"},
        {{"check", "--format", "csv", "A.NY1"}, "--format is not a flag of check"},
        {{"recalc", "-x", "A.NY1"}, "unknown flag -x"},
        {{"import", "-o", "X.NY1", "A.json", "B.json"}, "takes one JSON file"},
        {{"export", "-o", "nowhere/all.csv", "A.NY1", "B.NY1"}, "nowhere: no such folder"},
        {{"export", "-o", "nowhere/", "A.NY1"}, "nowhere/: no such folder"},
        {{"recalc", "--whole-dollars", "maybe", "A.NY1"}, "--whole-dollars wants yes or no"},
        {{"check", "--quiet=yes", "A.NY1"}, "--quiet takes no value"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(BatchFolder, EachCommandHasItsHelp)
{
    for (const char* command : {"check", "recalc", "show", "export", "import", "print"}) {
        Result r = run({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the help begins with the usage line.
        EXPECT_EQ(r.out.rfind(std::string("usage: re91 ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--jobs"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace

namespace {

// Standard error on a terminal: the progress line counts the files done
// and failed, is cleared before a file's error is written, and is gone at
// the end.
TEST_F(BatchOnAFolder, ProgressShowsOnATerminalOnly)
{
    // The test holds the master side of a pseudo-terminal and the program gets the other side as
    // standard error. O_NOCTTY keeps it from becoming the test's own controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied at once, because ptsname returns a buffer that a later call may overwrite.
    const std::string slave_name = ptsname(master);
    const std::string out_path = scratch + "/progress-out.txt";
    std::vector<std::string> argv = {RE91_PROGRAM, "show", "-j", "2", "--drive", "C=" + drive_c};
    argv.insert(argv.end(), files.begin(), files.end());
    pid_t pid = fork();
    if (pid == 0) {
        int slave = open(slave_name.c_str(), O_RDWR);
        // _exit ends the child without running the exit handlers and buffers it inherited from the
        // test process; 127 cannot be taken for the program's expected status of 1.
        if (slave < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(slave, 2);
        // Standard output goes to a file, so what arrives at the master is what the program writes
        // to the terminal.
        if (!freopen(out_path.c_str(), "w", stdout)) _exit(127);
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    std::string seen;
    // The output is drained before waiting for the child, which could otherwise block on a full
    // terminal buffer and never end.
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 30000) <= 0) break;  // a guard against a hang, not a measure
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the terminal's other side closed with the program
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(seen.find("\r6 of 6 files done, 1 failed"), std::string::npos) << seen;
    // The carriage return and ESC [ K go back to the line's start and erase it before the error is
    // written. The terminal turns the newline at the end into \r\n.
    EXPECT_NE(seen.find("\r\033[KDAMAGED.NY1: Error loading tax return: cut short in record 31 (form STATEMNT line 33)\r\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K") << "the progress line is cleared at the end";
    std::ifstream out(out_path);
    std::stringstream text;
    text << out.rdbuf();
    // Six files less the damaged one.
    EXPECT_EQ(lines_of(text.str()).size(), 5u) << "the five returns' lines on standard output";
}

}  // namespace

namespace {

// The offset of the nth (from 1) form record of a return file's bytes.
std::size_t form_record(const std::string& bytes, int nth)
{
    // Walks the records from the start. Each begins with a two-byte length, low byte first (0x2C
    // 0x01 is 300), then a type letter. The length counts these three bytes too, and an S record
    // has 146 more bytes after it. nth goes down on F records alone; npos means there are fewer
    // than nth.
    std::size_t at = 0;
    while (at + 3 <= bytes.size()) {
        // Without the casts to unsigned char, a byte of 0x80 or more could be sign-extended and
        // spoil the length.
        const std::size_t length = static_cast<unsigned char>(bytes[at]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        if (bytes[at + 2] == 'F' && --nth == 0) return at;
        at += bytes[at + 2] == 'S' ? length + 146 : length;
        // A length under 3 cannot cover the record's own head, and a zero would keep the walk on
        // the same spot for ever.
        if (length < 3) break;
    }
    return std::string::npos;
}

TEST_F(BatchOnAFolder, CheckSaysWhatIsWrongAndWhere)
{
    const std::string simple = batch_test::typed_returns().at("SIMPLE");
    const std::string joint = batch_test::typed_returns().at("JOINT");
    std::string unknown = simple;
    // The byte after the type letter is the form number.
    unknown[form_record(unknown, 1) + 3] = 23;
    // The spouse's city form (the second copy of form 5) numbered 3.
    std::string order = joint;
    const std::size_t second_city = form_record(order, 3);
    ASSERT_NE(second_city, std::string::npos);
    // Makes sure the third form record is a form 5 before its copy number, the next byte, is
    // changed; the copies then run 1, 3.
    ASSERT_EQ(order[second_city + 3], 5);
    order[second_city + 4] = 3;
    write("UNKNOWN.NY1", unknown);
    write("ORDER.NY1", order);
    // Five bytes off the end reach only the last record, hence the message about the carried
    // amounts.
    write("SHORTER.NY1", simple.substr(0, simple.size() - 5));
    // A line record cut in the middle.
    write("HALF.NY1", simple.substr(0, form_record(simple, 1) + 41 + 5));
    Result r = run({"check", "UNKNOWN.NY1", "ORDER.NY1", "SHORTER.NY1", "HALF.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{
                  "UNKNOWN.NY1: Error loading tax return: unknown form number 23 in record 2",
                  "ORDER.NY1: Error loading tax return: copies of form 5 out of order: copy 3 in record 27 after 1",
                  "SHORTER.NY1: Error loading tax return: cut short in record 22 (the carried amounts)",
                  "HALF.NY1: Error loading tax return: cut short in record 3 (form IT201 line 0)"}))
        << r.out;
}

}  // namespace
