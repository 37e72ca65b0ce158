// DOS paths, handles, directories, disk space, streams, injected faults and
// program execution, on a temporary host directory mapped as C:.
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/temp_drive.h"

using namespace platform::dos;
using temp_drive::recorded_codes;

namespace {

// Exercises the DOS file layer on a real host directory: the tests act through DOS paths and
// handles, then look at the host side to see what was really made, changed or left alone. These
// empty fixtures share one base and only group the tests by name. Critical-error codes gather in a
// recorded list, which is cleared first wherever earlier calls may have filled it. Fault plans,
// kept listings and a replaced backend outlast the call that sets them, so the tests that use them
// put them back at the end.
class DosPaths : public temp_drive::TempDrive {};
class DosFiles : public temp_drive::TempDrive {};
class DosDrives : public temp_drive::TempDrive {};
class DosStreams : public temp_drive::TempDrive {};
class DosFaults : public temp_drive::TempDrive {};
class DosExec : public temp_drive::TempDrive {};

// Reads on from the handle's present position in pieces of at most 64 bytes until read_file gives
// 0 at the end or a negative value on failure. A refused handle therefore gives an empty string.
// The handle stays open; closing it is the caller's part.
std::string read_all(int handle) {
    std::string text;
    char buffer[64];
    int got;
    while ((got = read_file(handle, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
}

// Drives count from 1 here, so 3 is C: and 4 is D:, and 0 means the current drive. The root's
// directory is the empty string, which is why a failure needs a text of its own.
std::string current_directory_of(int drive_number) {
    char buffer[80];
    if (!get_current_directory(drive_number, buffer, sizeof buffer)) return "<failed>";
    return buffer;
}

TEST_F(DosPaths, OpensHostFilesWhateverTheirCase) {
    host_file("Home.Ny1", "mixed");
    host_file("Tax/Sub/Data.dat", "deep");
    const struct { const char* path; const char* content; } cases[] = {
        {"C:\\HOME.NY1", "mixed"},
        {"c:\\home.ny1", "mixed"},
        {"HOME.NY1", "mixed"},
        {"\\hOmE.nY1", "mixed"},
        {"C:\\TAX\\SUB\\DATA.DAT", "deep"},
        {"C:/tax/sub/data.dat", "deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int handle = open_file(c.path, open_read);
        // Handles start at 5 because DOS keeps 0 to 4 for the standard devices.
        ASSERT_GE(handle, 5);
        EXPECT_EQ(read_all(handle), c.content);
        EXPECT_TRUE(close_file(handle));
    }
    EXPECT_TRUE(recorded_codes().empty());
}

TEST_F(DosPaths, ACreatedFileGetsItsUpperCaseName) {
    ASSERT_TRUE(make_directory("C:\\taxes"));
    int handle = create_file("c:\\taxes\\home.ny1");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(write_file(handle, "abc", 3), 3);
    ASSERT_TRUE(close_file(handle));
    EXPECT_EQ(host_names(), std::vector<std::string>{"TAXES"});
    EXPECT_EQ(host_names("TAXES"), std::vector<std::string>{"HOME.NY1"});
    EXPECT_EQ(host_content("TAXES/HOME.NY1"), "abc");

    // Creating over a file of another case empties that file, not a second one.
    host_file("Notes.txt", "old text");
    handle = create_file("C:\\NOTES.TXT");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(close_file(handle));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments; a
    // list of one name needs none.
    EXPECT_EQ(host_names(), (std::vector<std::string>{"Notes.txt", "TAXES"}));
    EXPECT_EQ(host_content("Notes.txt"), "");
}

TEST_F(DosPaths, ResolvesEveryFormOfPath) {
    std::filesystem::create_directories(root / "Tax" / "Sub");
    // From here on a path without a leading backslash starts in TAX, with or without "C:" in
    // front.
    ASSERT_TRUE(change_directory("C:\\TAX"));
    const std::string r = root.string();
    // Directories come back in the host's own spelling, "Tax", while a last name that does not
    // exist keeps its upper case. Each directory is looked up before a ".." takes it back:
    // SUB\..\A.NY1 works because Sub exists, and NOPE\..\A.NY1 gives the empty string because NOPE
    // does not.
    const struct { const char* path; std::string host; } cases[] = {
        {"C:\\TAX\\A.NY1", r + "/Tax/A.NY1"},
        {"C:A.NY1", r + "/Tax/A.NY1"},  // the drive's current directory
        {"A.NY1", r + "/Tax/A.NY1"},
        {"\\A.NY1", r + "/A.NY1"},
        {".\\A.NY1", r + "/Tax/A.NY1"},
        {"..\\A.NY1", r + "/A.NY1"},
        {"SUB\\..\\A.NY1", r + "/Tax/A.NY1"},
        {"C:\\..\\..\\A.NY1", r + "/A.NY1"},  // never above the root
        {"..\\..\\..\\A.NY1", r + "/A.NY1"},
        {"C:\\", r},
        {"C:", r + "/Tax"},          // the current directory itself
        {"C:\\TAX\\", r + "/Tax"},
        {"C:\\TAX\\SUB\\", r + "/Tax/Sub"},
        {"C:\\NOPE\\A.NY1", ""},       // a directory that is not there
        {"C:\\NOPE\\..\\A.NY1", ""},
        {"Q:\\A.NY1", ""},             // unmapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(host_path(c.path), c.host);
    }
}

TEST_F(DosPaths, NamesDifferingOnlyInCaseResolveToTheByteWiseSmallest) {
    // Names that differ only in case can stand side by side only on a host file system that tells
    // case apart.
    host_file("home.ny1", "lower");
    host_file("Home.ny1", "capital");
    // Capitals sort before small letters, so "Home.ny1" wins over "home.ny1" at its first byte.
    EXPECT_EQ(host_path("C:\\HOME.NY1"), (root / "Home.ny1").string());
    host_file("HOME.NY1", "upper");
    // "HOME.NY1" now comes first: it ties with "Home.ny1" on the H, and then O sorts before o. The
    // spelling asked for, here all small, has no say in the choice.
    int handle = open_file("C:\\home.ny1", open_read);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(read_all(handle), "upper");
    close_file(handle);

    // On the way down only directories count: the file "Tax" does not hide
    // the directory "tax".
    host_file("Tax", "a file");
    host_file("tax/INSIDE.DAT", "inside");
    EXPECT_EQ(host_path("C:\\TAX\\INSIDE.DAT"), (root / "tax" / "INSIDE.DAT").string());
    EXPECT_TRUE(change_directory("C:\\TAX"));
    // As the last name of a path opened for reading, TAX means the file, although the directory
    // "tax" was used just above.
    EXPECT_EQ(read_all(open_file("C:\\TAX", open_read)), "a file");
}

TEST_F(DosDrives, CurrentDirectoryIsKeptPerDrive) {
    std::filesystem::path other = root / "other-drive";
    std::filesystem::create_directories(other / "Work");
    std::filesystem::create_directories(root / "Tax" / "Sub");
    // D: is a folder inside C:'s own tree, yet each drive keeps a current directory of its own.
    map_drive('D', other.string());

    EXPECT_EQ(current_directory_of(3), "");
    ASSERT_TRUE(change_directory("tax\\sub"));
    ASSERT_TRUE(change_directory("D:\\WORK"));  // another drive's directory; C: stays current
    // get_drive and set_drive count from 0, so C: is 2 and D: is 3, whereas the directory calls
    // count from 1 and give C: as 3.
    EXPECT_EQ(get_drive(), 2);
    EXPECT_EQ(current_directory_of(3), "TAX\\SUB");
    EXPECT_EQ(current_directory_of(0), "TAX\\SUB");
    EXPECT_EQ(current_directory_of(4), "WORK");
    ASSERT_TRUE(set_drive(3));
    // With D: current, a bare name resolves in D:'s directory WORK, which was set while C: was
    // still the current drive.
    EXPECT_EQ(host_path("X.DAT"), (other / "Work" / "X.DAT").string());

    EXPECT_FALSE(change_directory("C:\\MISSING"));
    EXPECT_FALSE(change_directory("D:\\WORK\\..\\MISSING"));
    // A change that fails leaves the old directory in force.
    EXPECT_EQ(current_directory_of(4), "WORK");
    // One step up from WORK reaches the root, and the two further steps stay there.
    ASSERT_TRUE(change_directory("..\\..\\.."));
    EXPECT_EQ(current_directory_of(4), "");

    char small[4];
    // The text has 7 characters and needs 8 bytes with its end mark, against a room of 4; the call
    // fails instead of cutting it short.
    EXPECT_FALSE(get_current_directory(3, small, sizeof small));  // "TAX\SUB" does not fit
    EXPECT_TRUE(recorded_codes().empty());
}

TEST_F(DosDrives, DirectoriesAreMadeAndFound) {
    host_file("PLAIN.TXT");
    EXPECT_TRUE(make_directory("C:\\RETURNS"));
    EXPECT_TRUE(directory_exists("c:\\returns"));
    EXPECT_TRUE(directory_exists("C:\\"));
    EXPECT_FALSE(make_directory("C:\\RETURNS"));           // already there
    EXPECT_FALSE(make_directory("C:\\NOPE\\SUB"));         // no parent
    EXPECT_FALSE(make_directory("C:\\LONGDIRNAME"));       // not 8.3
    EXPECT_FALSE(directory_exists("C:\\PLAIN.TXT"));       // a file
    EXPECT_FALSE(directory_exists("C:\\NOPE"));
    // The refused calls left nothing behind, not even a shortened form of the long name.
    EXPECT_EQ(host_names(), (std::vector<std::string>{"PLAIN.TXT", "RETURNS"}));
}

// Every access to a drive without a disk fails and records "drive not
// ready" through the handler, as the DOS critical-error handler would.
TEST_F(DosDrives, AnUnmappedDriveIsNotReady) {
    char buffer[80];
    FindData found;
    FindState search;
    // Lambdas without captures turn into plain function pointers, so one table can hold them all;
    // they share a signature although few use every argument. Each gives true for success,
    // whatever the call's own failure value is (-1 or false), so the loop can expect false
    // throughout. The number 17 is Q: when A: is 1.
    const struct { const char* what; bool (*call)(char*, FindData&, FindState&); } cases[] = {
        {"open", [](char*, FindData&, FindState&) { return open_file("Q:\\A.NY1", open_read) >= 0; }},
        {"create", [](char*, FindData&, FindState&) { return create_file("Q:\\A.NY1") >= 0; }},
        {"open or create", [](char*, FindData&, FindState&) { return open_or_create("Q:A.NY1") >= 0; }},
        {"exists", [](char*, FindData&, FindState&) { return file_exists("q:\\A.NY1"); }},
        {"delete", [](char*, FindData&, FindState&) { return delete_file("Q:\\A.NY1"); }},
        {"rename", [](char*, FindData&, FindState&) { return rename_file("Q:\\A.NY1", "Q:\\B.NY1"); }},
        {"find", [](char*, FindData& f, FindState& s) { return find_first("Q:\\*.NY1", f, s); }},
        {"chdir", [](char*, FindData&, FindState&) { return change_directory("Q:\\TAX"); }},
        {"mkdir", [](char*, FindData&, FindState&) { return make_directory("Q:\\TAX"); }},
        {"free", [](char*, FindData&, FindState&) { return disk_free(17) != -1; }},
        {"capacity", [](char*, FindData&, FindState&) { return disk_capacity(17) != -1; }},
        {"cwd", [](char* b, FindData&, FindState&) { return get_current_directory(17, b, 80); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorded_codes().clear();
        EXPECT_FALSE(c.call(buffer, found, search));
        // A call may record more than one code, so the check asks for at least one and then that
        // each is 2, not for an exact count.
        ASSERT_FALSE(recorded_codes().empty());
        for (int code : recorded_codes()) EXPECT_EQ(code, 2);
    }

    // A mapped drive whose host directory has gone is a drive without a disk too.
    map_drive('E', (root / "gone").string());
    recorded_codes().clear();
    EXPECT_EQ(open_file("E:\\A.NY1", open_read), -1);
    EXPECT_EQ(recorded_codes(), std::vector<int>{2});
}

// A missing file, a missing folder or a directory where a file is wanted is an everyday answer,
// told by -1 or false alone; the critical-error handler is kept for trouble with the drive itself.
TEST_F(DosFiles, OrdinaryFailuresRecordNothing) {
    host_file("READ.ME");
    std::filesystem::create_directories(root / "DIR");
    EXPECT_EQ(open_file("C:\\MISSING.NY1", open_read), -1);
    EXPECT_EQ(open_file("C:\\NODIR\\A.NY1", open_read), -1);
    EXPECT_EQ(open_file("C:\\DIR", open_read), -1);
    EXPECT_EQ(create_file("C:\\DIR"), -1);
    EXPECT_EQ(create_file("C:\\NODIR\\A.NY1"), -1);
    EXPECT_FALSE(delete_file("C:\\MISSING.NY1"));
    EXPECT_FALSE(delete_file("C:\\DIR"));
    EXPECT_FALSE(file_exists("C:\\DIR"));
    EXPECT_FALSE(file_exists("C:\\MISSING.NY1"));
    EXPECT_TRUE(file_exists("c:\\read.me"));
    EXPECT_EQ(open_file("C:\\READ.ME", 7), -1);  // no such mode
    EXPECT_TRUE(recorded_codes().empty());
}

TEST_F(DosFiles, CreateWantsAnEightDotThreeName) {
    // The name may have 1 to 8 characters and the extension 0 to 3. "12345678.123" just fits,
    // "TOOLONGNAME" has 11 and "HOME.NY12" has four after the dot. An empty extension is allowed,
    // an empty name before the dot is not.
    const struct { const char* name; bool valid; } cases[] = {
        {"HOME.NY1", true},  {"A", true},           {"12345678.123", true}, {"HOME.", true},
        {"a$b~c.x_1", true}, {"TOOLONGNAME", false}, {"HOME.NY12", false},  {"A B.NY1", false},
        {"A*.NY1", false},   {"A?.NY1", false},      {".NY1", false},       {"A.B.C", false},
        {"A+B", false},      {"A;B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string("C:\\") + c.name;
        int handle = create_file(path.c_str());
        EXPECT_EQ(handle >= 0, c.valid);
        if (handle >= 0) close_file(handle);
    }
    EXPECT_TRUE(std::filesystem::exists(root / "HOME"));  // "HOME." names HOME
    // A long host name is still found as given.
    host_file("a-long-host-name.text", "long");
    // The 8.3 rule binds only the making of names; looking up a file that exists is not held to
    // it.
    EXPECT_TRUE(file_exists("C:\\A-LONG-HOST-NAME.TEXT"));
}

TEST_F(DosFiles, ReadWriteAndSeek) {
    int handle = create_file("C:\\DATA.BIN");
    ASSERT_GE(handle, 5);
    ASSERT_EQ(write_file(handle, "0123456789", 10), 10);
    // The last argument is the origin: 0 the start, 1 the present position, 2 the end. Moving by 0
    // from the present position therefore just reports it, here 10 after ten bytes written.
    EXPECT_EQ(seek_file(handle, 0, 1), 10);
    EXPECT_EQ(seek_file(handle, 4, 0), 4);
    // Filled with zeros so that the three bytes read below are followed by an end mark and can be
    // compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(read_file(handle, buffer, 3), 3);
    EXPECT_STREQ(buffer, "456");
    // Two back from the end of ten bytes is 8, which leaves two bytes for the next read however
    // many it asks for.
    EXPECT_EQ(seek_file(handle, -2, 2), 8);
    EXPECT_EQ(read_file(handle, buffer, 16), 2);
    EXPECT_EQ(read_file(handle, buffer, 16), 0);  // at the end
    // A position before the start is refused, and so is an origin outside 0 to 2.
    EXPECT_EQ(seek_file(handle, -1, 0), -1);
    EXPECT_EQ(seek_file(handle, 0, 3), -1);
    ASSERT_TRUE(close_file(handle));

    handle = open_file("C:\\DATA.BIN", open_read);
    EXPECT_EQ(write_file(handle, "x", 1), -1);  // opened for reading
    close_file(handle);
    handle = open_file("C:\\DATA.BIN", open_write);
    EXPECT_EQ(read_file(handle, buffer, 1), -1);  // opened for writing
    EXPECT_EQ(write_file(handle, "AB", 2), 2);    // no truncation on open
    close_file(handle);
    // Opening for writing starts at position 0 and keeps the length, so "AB" replaces only "01".
    EXPECT_EQ(host_content("DATA.BIN"), "AB23456789");

    // Unlike create_file, this call leaves an existing file's bytes alone and makes the file only
    // when it is missing.
    handle = open_or_create("C:\\DATA.BIN");
    EXPECT_EQ(read_all(handle), "AB23456789");  // kept
    close_file(handle);
    handle = open_or_create("C:\\FRESH.BIN");
    EXPECT_GE(handle, 0);
    close_file(handle);
    EXPECT_TRUE(std::filesystem::exists(root / "FRESH.BIN"));
}

TEST_F(DosFiles, HandlesAreSmallAndLimited) {
    host_file("A.DAT");
    std::vector<int> handles;
    // Twenty handles, 5 to 24, fill the whole table, so the next open and the next create must
    // both fail.
    for (int i = 0; i < 20; ++i) {
        int handle = open_file("C:\\A.DAT", open_read);
        ASSERT_GE(handle, 5);
        ASSERT_LT(handle, 25);
        handles.push_back(handle);
    }
    EXPECT_EQ(open_file("C:\\A.DAT", open_read), -1);
    EXPECT_EQ(create_file("C:\\B.DAT"), -1);
    // A create has to secure its handle before it touches the disk, or a failed call would leave
    // an empty file.
    EXPECT_FALSE(std::filesystem::exists(root / "B.DAT"));  // nothing made without a handle
    ASSERT_TRUE(close_file(handles[7]));
    EXPECT_EQ(open_file("C:\\A.DAT", open_read), handles[7]);  // the freed number again
    for (int handle : handles) EXPECT_TRUE(close_file(handle));

    char byte;
    // These numbers sit at the edges: -1, 0 and 4 lie below the range, 5 has just been closed, 25
    // is one past the last handle and 1000 is far outside.
    for (int bad : {-1, 0, 4, 5, 25, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(close_file(bad));
        EXPECT_EQ(read_file(bad, &byte, 1), -1);
        EXPECT_EQ(write_file(bad, &byte, 1), -1);
        EXPECT_EQ(seek_file(bad, 0, 0), -1);
        EXPECT_FALSE(flush_file(bad));
    }
}

TEST_F(DosFiles, RenameNeverReplacesAFile) {
    host_file("OLD.NY1", "old");
    host_file("Taken.ny1", "taken");
    std::filesystem::create_directories(root / "SUB");
    // D: lies within C:'s own folder, so the host itself could move a file between the two; the
    // refusal below rests on the drive letters alone.
    map_drive('D', (root / "SUB").string());

    // The taken name is found whatever its case: "Taken.ny1" blocks TAKEN.NY1.
    EXPECT_FALSE(rename_file("C:\\OLD.NY1", "C:\\TAKEN.NY1"));
    EXPECT_FALSE(rename_file("C:\\OLD.NY1", "C:\\old.ny1"));  // itself
    EXPECT_FALSE(rename_file("C:\\OLD.NY1", "D:\\OLD.NY1"));  // another drive
    EXPECT_FALSE(rename_file("C:\\OLD.NY1", "C:\\TOOLONGNAME.NY1"));
    EXPECT_FALSE(rename_file("C:\\MISSING.NY1", "C:\\NEW.NY1"));
    EXPECT_FALSE(rename_file("C:\\SUB", "C:\\SUB2"));  // directories stay
    EXPECT_EQ(host_content("OLD.NY1"), "old");
    EXPECT_EQ(host_content("Taken.ny1"), "taken");

    // A rename may move a file to another directory of the same drive, and the new name is written
    // in upper case.
    EXPECT_TRUE(rename_file("c:\\old.ny1", "C:\\SUB\\new.bkn"));
    EXPECT_EQ(host_content("SUB/NEW.BKN"), "old");
    EXPECT_FALSE(std::filesystem::exists(root / "OLD.NY1"));
    EXPECT_TRUE(delete_file("c:\\sub\\new.BKN"));
    EXPECT_TRUE(host_names("SUB").empty());
    EXPECT_TRUE(recorded_codes().empty());
}

// Links inside a drive's folder: one leading outside it is not there at
// all (no open, listing, directory or path through it), one staying
// inside is followed, and no file is ever created through a link.
class DosLinks : public temp_drive::TempDrive {
protected:
    // A host folder that no drive maps, so a change in it can only have come through a link.
    std::filesystem::path outside;
    void SetUp() override {
        // The base has to run first, because it makes the root in which the links are planted.
        TempDrive::SetUp();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/re91-outside-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        outside = made;
        // The unnamed stream closes at the end of the statement, so the text is on disk before any
        // link to it is used.
        std::ofstream(outside / "SECRET.NY1") << "outside";
        std::filesystem::create_directories(root / "TAX");
        host_file("TAX/INSIDE.NY1", "inside");
        std::filesystem::create_symlink(outside, root / "AWAY");             // a folder outside
        std::filesystem::create_symlink(outside / "SECRET.NY1", root / "LINKED.NY1");
        std::filesystem::create_symlink(outside / "NEW.TXT", root / "PLANTED.$$$");  // leads nowhere yet
        std::filesystem::create_symlink(outside / "SECRET.NY1", root / "TAX/RE91.$$$");
        std::filesystem::create_symlink("../..", root / "TAX/UP");          // climbs out by ".."
        std::filesystem::create_symlink("TAX", root / "HERE");              // stays inside
        std::filesystem::create_symlink("TAX/INSIDE.NY1", root / "ALIAS.NY1");
    }
    void TearDown() override {
        TempDrive::TearDown();
        std::error_code ignored;
        // Given an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(outside, ignored);
    }
    // Reads the host file directly, past the DOS layer under test. A file that is missing gives
    // the empty string.
    std::string outside_content(const std::string& name) {
        std::ifstream in(outside / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(DosLinks, LinksLeavingTheDriveAreNotFollowed) {
    // The ways out: a link to a file, a link to a folder, a link that climbs by "..", a link
    // inside a subfolder, and that same link reached through HERE, which itself stays inside.
    for (const char* path : {"C:\\LINKED.NY1", "C:\\AWAY\\SECRET.NY1", "C:\\TAX\\UP\\SECRET.NY1",
                             "C:\\TAX\\RE91.$$$", "C:\\HERE\\RE91.$$$"}) {
        SCOPED_TRACE(path);
        EXPECT_LT(open_file(path, open_read), 0);
        EXPECT_LT(open_file(path, open_read_write), 0);
        EXPECT_FALSE(file_exists(path));
        EXPECT_EQ(open_stream(path, "r"), nullptr);
        // Creating matters as much as reading: a create that followed the link would empty the
        // file outside.
        EXPECT_LT(create_file(path), 0);
        EXPECT_LT(open_or_create(path), 0);
        EXPECT_EQ(open_stream(path, "w"), nullptr);
    }
    for (const char* path : {"C:\\AWAY", "C:\\TAX\\UP"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(directory_exists(path));
        EXPECT_FALSE(change_directory(path));
        EXPECT_LT(create_file((std::string(path) + "\\NEW.NY1").c_str()), 0);
    }
    // a rename onto a planted link never writes through it
    host_file("SAVED.$$$", "new return");
    // Replacing swaps the directory entry itself, so the link goes and an ordinary file stands in
    // its place; the file it pointed to is not written.
    EXPECT_TRUE(replace_file("C:\\SAVED.$$$", "C:\\TAX\\RE91.$$$"));
    EXPECT_EQ(outside_content("SECRET.NY1"), "outside");
    EXPECT_EQ(host_content("TAX/RE91.$$$"), "new return");
    EXPECT_FALSE(rename_file("C:\\AWAY\\SECRET.NY1", "C:\\MINE.NY1"));
    // To the DOS side the link is not there, so there is nothing to delete, and the link itself is
    // still in place at the end.
    EXPECT_FALSE(delete_file("C:\\LINKED.NY1"));

    FindData found;
    FindState search;
    std::vector<std::string> listed;
    // find_first gives the first match and find_next carries on from the search state until it
    // returns false.
    for (bool more = find_first("C:\\*.NY1", found, search); more; more = find_next(found, search))
        listed.push_back(found.name);
    // LINKED.NY1 fits the pattern too but leads outside, so only the link that stays inside is
    // listed.
    EXPECT_EQ(listed, std::vector<std::string>{"ALIAS.NY1"});
    EXPECT_FALSE(find_first("C:\\AWAY\\*.*", found, search));

    EXPECT_EQ(outside_content("SECRET.NY1"), "outside");
    EXPECT_FALSE(std::filesystem::exists(outside / "NEW.TXT"));
    EXPECT_TRUE(std::filesystem::is_symlink(root / "PLANTED.$$$"));
    EXPECT_TRUE(std::filesystem::is_symlink(root / "LINKED.NY1"));
}

TEST_F(DosLinks, LinksStayingInsideAreFollowedButNeverCreatedThrough) {
    int handle = open_file("C:\\HERE\\INSIDE.NY1", open_read);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(read_all(handle), "inside");
    close_file(handle);
    handle = open_file("C:\\ALIAS.NY1", open_read);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(read_all(handle), "inside");
    close_file(handle);
    EXPECT_TRUE(directory_exists("C:\\HERE"));
    EXPECT_TRUE(same_file("C:\\HERE\\INSIDE.NY1", "C:\\TAX\\INSIDE.NY1"));

    // a new file in a linked folder inside is fine; truncating through a link is not
    handle = create_file("C:\\HERE\\NEW.NY1");
    // HERE leads to TAX, so the file is made there under its real folder. Only the last name of
    // the path must not be a link.
    ASSERT_GE(handle, 5);
    close_file(handle);
    EXPECT_TRUE(std::filesystem::exists(root / "TAX/NEW.NY1"));
    EXPECT_LT(create_file("C:\\ALIAS.NY1"), 0);
    // The refusal came before any truncation: the file behind ALIAS.NY1 still has its bytes.
    EXPECT_EQ(host_content("TAX/INSIDE.NY1"), "inside");
}

TEST_F(DosFiles, OneFileReachedTwoWaysIsTheSameFile) {
    host_file("TAX/HOME.NY1", "home");
    host_file("TAX/WORK.NY1", "work");
    host_file("OTHER/HOME.NY1", "home");
    // With D: standing for C:\TAX, one host file can be reached under two drive letters.
    map_drive('D', (root / "TAX").string());
    EXPECT_TRUE(same_file("C:\\TAX\\HOME.NY1", "D:\\HOME.NY1"));
    EXPECT_TRUE(same_file("C:\\TAX\\HOME.NY1", "c:\\tax\\..\\TAX\\home.ny1"));
    // Equal contents do not make two files the same file.
    EXPECT_FALSE(same_file("C:\\TAX\\HOME.NY1", "C:\\OTHER\\HOME.NY1"));
    EXPECT_FALSE(same_file("C:\\TAX\\HOME.NY1", "D:\\WORK.NY1"));
    EXPECT_FALSE(same_file("C:\\TAX\\HOME.NY1", "D:\\MISSING.NY1"));
    // A file that is missing is not even the same as itself, so false does not prove that two
    // names are free to be used side by side.
    EXPECT_FALSE(same_file("C:\\MISSING.NY1", "C:\\MISSING.NY1"));
}

TEST_F(DosFiles, ReadOnlyIsTheOwnersWritePermission) {
    host_file("LOCKED.NY1");
    host_file("OPEN.NY1");
    std::filesystem::permissions(root / "LOCKED.NY1", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(file_read_only("C:\\LOCKED.NY1"));
    EXPECT_FALSE(file_read_only("C:\\OPEN.NY1"));
    // False here covers a missing file as well, so existence has to be asked separately with
    // file_exists.
    EXPECT_FALSE(file_read_only("C:\\MISSING.NY1"));
    EXPECT_TRUE(file_exists("C:\\LOCKED.NY1"));
}

TEST_F(DosFiles, FlushesReachTheDisk) {
    int handle = create_file("C:\\SAVED.NY1");
    ASSERT_EQ(write_file(handle, "data", 4), 4);
    EXPECT_TRUE(flush_file(handle));
    // The path names a file, but what is flushed is the directory that holds it: flushing the file
    // saves its bytes, flushing the directory saves its new name.
    EXPECT_TRUE(flush_directory("C:\\SAVED.NY1"));
    EXPECT_TRUE(close_file(handle));
    EXPECT_FALSE(flush_directory("C:\\NODIR\\SAVED.NY1"));
}

TEST_F(DosDrives, DiskSpaceComesFromTheHostHeldBelowTwoGigabytes) {
    struct statvfs info;
    ASSERT_EQ(::statvfs(root.c_str(), &info), 0);
    // The largest signed 32-bit value, so that larger host disks still give a positive number.
    const long long limit = 2147483647;
    // The block counts are in units of f_frsize; both factors are widened first so that the
    // product is worked out in 64 bits.
    long long total = static_cast<long long>(info.f_blocks) * static_cast<long long>(info.f_frsize);
    long long free_now = static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
    EXPECT_EQ(disk_capacity(3), std::min(total, limit));
    EXPECT_EQ(disk_capacity(0), disk_capacity(3));  // 0 is the current drive
    long free_space = disk_free(3);
    // Other programs can change the free space between the two queries, so only the range is
    // checked, whereas the capacity can be compared exactly.
    EXPECT_GE(free_space, 0);
    EXPECT_LE(free_space, limit);
    // With more than twice the limit free, small changes in the meantime cannot bring the result
    // under the limit, so here the exact value can be asked for.
    if (free_now > 2 * limit) {
        EXPECT_EQ(free_space, limit);
    }
    // 27 is one past Z:, a number that names no drive. It fails without a code, unlike a real
    // letter that is not mapped, which records "not ready".
    EXPECT_EQ(disk_free(27), -1);
    EXPECT_TRUE(recorded_codes().empty());
}

TEST_F(DosStreams, WrittenTextReadsBack) {
    const char* text = "A12\nB\n\nlast line";
    // The caller owns the stream it is given and deletes it, even after close.
    Stream* out = open_stream("C:\\RE91.OPT", "w");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->write(text));
    EXPECT_TRUE(out->close());
    delete out;
    // Text mode writes each "\n" as "\r\n", the DOS line end.
    EXPECT_EQ(host_content("RE91.OPT"), "A12\r\nB\r\n\r\nlast line");

    Stream* in = open_stream("c:\\re91.opt", "r");
    ASSERT_NE(in, nullptr);
    std::string back;
    // The result is kept in an int so that -1 for the end stays apart from the byte 0xFF, which
    // get gives as 255.
    for (int ch; (ch = in->get()) != -1;) back += static_cast<char>(ch);
    EXPECT_EQ(back, "A12\r\nB\r\n\r\nlast line");  // bytes as they are on disk
    // "A12\r\n" takes 5 bytes on disk, so offset 5 is the B of the second line; offsets count
    // bytes as stored.
    EXPECT_TRUE(in->seek(5));
    EXPECT_EQ(in->get(), 'B');
    EXPECT_FALSE(in->put('x'));
    delete in;  // closes it

    // Binary writes are not translated, and a file larger than the buffer
    // comes back whole.
    std::string big;
    // The pattern repeats every 251 bytes, which does not fit evenly into the 4096-byte buffer, so
    // a buffer lost, repeated or out of order would show. It also holds the bytes 10 and 13, which
    // a translation would alter.
    for (int i = 0; i < 10000; ++i) big += static_cast<char>(i % 251);
    out = open_stream("C:\\BIG.BIN", "wb");
    // Without the cast, bytes above 127 would reach put as negative numbers where char is signed.
    for (char ch : big) ASSERT_TRUE(out->put(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(out->close());
    delete out;
    EXPECT_EQ(host_content("BIG.BIN"), big);
    in = open_stream("C:\\BIG.BIN", "rb");
    back.clear();
    for (int ch; (ch = in->get()) != -1;) back += static_cast<char>(ch);
    EXPECT_EQ(back, big);
    delete in;

    EXPECT_EQ(open_stream("C:\\MISSING.TXT", "r"), nullptr);
    // The file exists, so it is the mode "a" that is refused.
    EXPECT_EQ(open_stream("C:\\RE91.OPT", "a"), nullptr);
}

TEST_F(DosStreams, CopyUntilStopsBeforeTheStopByteTheEndOrTheRoom) {
    // Pieces of 5000 bytes each cross the 4096-byte buffer.
    std::string a(5000, 'a'), b(5000, 'b');
    host_file("DEF.BIN", a + '\xff' + b + '\xff' + "cd");
    struct Step {
        int room;
        std::string copied;
        int next;  // the byte get() gives after it
    };
    // Each get() after a copy uses up one byte, so the next copy starts one further on. The first
    // get() takes the stop byte, the second takes b number 0, the third copy then covers b 1 to
    // 3000 and its get() takes 3001, which leaves 1998 from 3002 on for the fourth.
    const Step steps[] = {
        {6000, a, 0xFF},                    // stops before the stop byte
        {0, "", 'b'},                       // no room: nothing copied
        {3000, b.substr(1, 3000), 'b'},     // the room runs out first
        {9000, b.substr(3002), 0xFF},
        {10, "cd", -1},                     // the end of the file
        {10, "", -1},
    };
    Stream* in = open_stream("C:\\DEF.BIN", "rb");
    ASSERT_NE(in, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.room);
        std::string out(static_cast<std::size_t>(step.room) + 1, '?');
        const int n = in->copy_until(0xFF, out.data(), step.room);
        EXPECT_EQ(n, static_cast<int>(step.copied.size()));
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of characters.
        EXPECT_TRUE(out.compare(0, step.copied.size(), step.copied) == 0);
        EXPECT_EQ(in->get(), step.next);
    }
    delete in;
}

TEST_F(DosStreams, CloseAllStreamsWritesWhatIsBuffered) {
    Stream* first = open_stream("C:\\ONE.TXT", "w");
    Stream* second = open_stream("C:\\TWO.TXT", "w");
    ASSERT_TRUE(first && second);
    first->write("one\n");
    second->write("two");
    // The file was made when the stream was opened, but its bytes reach the disk only when the
    // buffer is written out.
    EXPECT_EQ(host_content("ONE.TXT"), "");  // still in the buffer
    close_all_streams();
    EXPECT_EQ(host_content("ONE.TXT"), "one\r\n");
    EXPECT_EQ(host_content("TWO.TXT"), "two");
    EXPECT_FALSE(first->put('x'));
    // The streams are closed, but the objects still belong to the caller.
    delete first;
    delete second;
    // Every handle came back.
    std::vector<int> handles;
    // Twenty opens need the whole handle table; had a stream kept its handle, the last of them
    // would give -1.
    for (int i = 0; i < 20; ++i) handles.push_back(open_file("C:\\ONE.TXT", open_read));
    for (int handle : handles) EXPECT_GE(handle, 0);
}

// The fault plan makes the chosen call fail as a full or failing disk
// would, and only that call.
TEST_F(DosFaults, ThePlannedCallFails) {
    struct Case {
        const char* what;
        FaultOp op;
        int error;
        std::vector<int> codes;  // recorded critical errors
    };
    // A failing disk (EIO) goes through the critical-error handler, with 11 for a read and 10 for
    // the others. A full disk or a refused open only shows in the call's own result, so its list
    // is empty.
    const Case cases[] = {
        {"write, disk full", FaultOp::write, ENOSPC, {}},
        {"write, failing disk", FaultOp::write, EIO, {10}},
        {"flush", FaultOp::flush, EIO, {10}},
        {"close", FaultOp::close, EIO, {10}},
        {"close, disk full", FaultOp::close, ENOSPC, {}},
        {"rename", FaultOp::rename, EIO, {10}},
        {"delete", FaultOp::remove, EIO, {10}},
        {"create", FaultOp::create, ENOSPC, {}},
        {"directory flush", FaultOp::flush_directory, EIO, {10}},
        {"open, refused", FaultOp::open, EACCES, {}},
        {"read, failing disk", FaultOp::read, EIO, {11}},
        {"link, failing disk", FaultOp::link, EIO, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // An earlier case may have renamed, linked or deleted these files, so each case starts
        // again with A.NY1 alone.
        for (const char* name : {"A.NY1", "B.NY1", "C.NY1"}) std::filesystem::remove(root / name, ignored);
        host_file("A.NY1", "keep");
        recorded_codes().clear();
        // The plan names the operation, which call of it fails (the second), the host error to
        // give, and whether the calls after it fail too.
        set_fault_plan(FaultPlan{c.op, 2, c.error, false});

        // Each operation runs twice: the first call works, the second fails.
        bool failed[2] = {};
        for (int round = 0; round < 2; ++round) {
            bool ok = true;
            switch (c.op) {
            case FaultOp::create: {
                int handle = create_file(round == 0 ? "C:\\B.NY1" : "C:\\C.NY1");
                ok = handle >= 0;
                if (ok) close_file(handle);
                break;
            }
            case FaultOp::write: {
                int handle = open_file("C:\\A.NY1", open_read_write);
                int written = write_file(handle, "XY", 2);
                ok = written == 2;
                if (round == 1) {
                    // A full disk gives a count of 0, as a DOS write does, while a failing disk
                    // gives -1.
                    EXPECT_EQ(written, c.error == ENOSPC ? 0 : -1);
                }
                close_file(handle);
                break;
            }
            case FaultOp::flush: {
                int handle = open_file("C:\\A.NY1", open_read);
                ok = flush_file(handle);
                close_file(handle);
                break;
            }
            case FaultOp::close: {
                int handle = open_file("C:\\A.NY1", open_read);
                ok = close_file(handle);
                // The handle is given up even when closing reports an error. The refused second
                // close does not count toward the plan, or the planned failure would fall in round
                // 0.
                EXPECT_FALSE(close_file(handle));  // released whatever happened
                break;
            }
            case FaultOp::rename:
                // The second round starts from the name the first one made.
                ok = round == 0 ? rename_file("C:\\A.NY1", "C:\\B.NY1") : rename_file("C:\\B.NY1", "C:\\C.NY1");
                break;
            case FaultOp::remove:
                // B.NY1 is there for the first delete, so that A.NY1 is left for the one that
                // fails.
                if (round == 0) host_file("B.NY1");
                ok = delete_file(round == 0 ? "C:\\B.NY1" : "C:\\A.NY1");
                break;
            case FaultOp::flush_directory:
                ok = flush_directory("C:\\A.NY1");
                break;
            case FaultOp::open: {
                int handle = open_file("C:\\A.NY1", open_read);
                ok = handle >= 0;
                if (ok) close_file(handle);
                break;
            }
            case FaultOp::read: {
                int handle = open_file("C:\\A.NY1", open_read);
                char byte;
                ok = read_file(handle, &byte, 1) == 1;
                close_file(handle);
                break;
            }
            case FaultOp::link:
                ok = link_file("C:\\A.NY1", round == 0 ? "C:\\B.NY1" : "C:\\C.NY1");
                break;
            }
            failed[round] = !ok;
        }
        EXPECT_FALSE(failed[0]);
        EXPECT_TRUE(failed[1]);
        // The whole list is compared, so a code recorded by the successful first call would show
        // as well.
        EXPECT_EQ(recorded_codes(), c.codes);
        if (c.op == FaultOp::rename) {
            EXPECT_EQ(host_content("B.NY1"), "keep");  // not moved on
        }
        if (c.op == FaultOp::remove) {
            EXPECT_EQ(host_content("A.NY1"), "keep");
        }
        if (c.op == FaultOp::create) {
            EXPECT_FALSE(std::filesystem::exists(root / "C.NY1"));
        }
        clear_fault_plan();
    }
}

// A batch reads each directory once: names in the program's own upper case
// are seen at once, a name in another case that appears later is not, and
// a name that went is gone; reading afresh again, it is seen.
TEST_F(DosPaths, KeptListingsAreReadOnce) {
    host_file("Home.Ny1", "mixed");
    keep_directory_listings(true);
    // This first look reads the root's listing and keeps it; the files made below come after it.
    EXPECT_TRUE(file_exists("C:\\HOME.NY1"));
    host_file("NEW.NY1");
    EXPECT_TRUE(file_exists("C:\\NEW.NY1"));
    host_file("later.ny1");
    EXPECT_FALSE(file_exists("C:\\LATER.NY1"));
    std::filesystem::remove(root / "Home.Ny1");
    EXPECT_FALSE(file_exists("C:\\HOME.NY1"));
    keep_directory_listings(false);
    // With listings no longer kept, the directory is read afresh and the small-letter name is
    // found.
    EXPECT_TRUE(file_exists("C:\\LATER.NY1"));
}

// A second name for a file: both names read the same bytes; a file created
// over one of them is a new file and leaves the other its bytes; a taken
// name, a symbolic link or a missing file gets none.
TEST_F(DosFiles, LinkGivesASecondNameThatKeepsItsBytes) {
    host_file("OLD.NY1", "old return");
    ASSERT_TRUE(link_file("C:\\OLD.NY1", "C:\\OLD.BKN"));
    EXPECT_EQ(host_content("OLD.BKN"), "old return");

    // Both names stand for the same bytes on disk, so emptying the file in place would wipe
    // OLD.BKN too; the create has to put a new file under OLD.NY1.
    int handle = create_file("C:\\OLD.NY1");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(write_file(handle, "new", 3), 3);
    close_file(handle);
    EXPECT_EQ(host_content("OLD.NY1"), "new");
    EXPECT_EQ(host_content("OLD.BKN"), "old return");

    host_file("TAKEN.BKN", "taken");
    EXPECT_FALSE(link_file("C:\\OLD.NY1", "C:\\TAKEN.BKN"));
    EXPECT_EQ(host_content("TAKEN.BKN"), "taken");
    EXPECT_FALSE(link_file("C:\\NONE.NY1", "C:\\NONE.BKN"));
    // The link leads to a file inside the drive and could be followed for reading; a second name
    // is refused all the same.
    ASSERT_EQ(::symlink("OLD.NY1", (root / "SYM.NY1").c_str()), 0);
    EXPECT_FALSE(link_file("C:\\SYM.NY1", "C:\\SYM.BKN"));
    EXPECT_FALSE(std::filesystem::exists(root / "SYM.BKN"));
    EXPECT_TRUE(recorded_codes().empty());
}

TEST_F(DosFaults, EveryAfterKeepsFailingAndAStreamReportsIt) {
    // The last field makes the first write and every one after it fail, like a disk that stays
    // full.
    set_fault_plan(FaultPlan{FaultOp::write, 1, ENOSPC, true});
    int handle = create_file("C:\\FULL.DAT");
    EXPECT_EQ(write_file(handle, "abc", 3), 0);
    EXPECT_EQ(write_file(handle, "abc", 3), 0);
    close_file(handle);

    Stream* out = open_stream("C:\\RE91.OPT", "w");
    ASSERT_NE(out, nullptr);
    // The text only goes into the buffer here, so the full disk comes to light at close, whose
    // result must therefore be checked.
    out->write("A line\n");
    EXPECT_FALSE(out->close());  // the buffered write could not complete
    delete out;
    EXPECT_TRUE(recorded_codes().empty());

    clear_fault_plan();
    handle = open_file("C:\\FULL.DAT", open_write);
    // With the plan cleared the same file takes the write, so nothing of the failure sticks to it.
    EXPECT_EQ(write_file(handle, "abc", 3), 3);
    close_file(handle);
}

// The codes are DOS's own: 2 for file not found and 11 for a bad format. A missing folder, a
// directory and an unmapped drive all count as not found.
TEST_F(DosExec, FailuresComeBackAsDosCodes) {
    host_file("PLAIN.EXE", "not a program");
    std::filesystem::create_directories(root / "DIR.EXE");
    EXPECT_EQ(platform::exec_program("C:\\MISSING.EXE"), 2);
    EXPECT_EQ(platform::exec_program("C:\\NODIR\\FED91.EXE"), 2);
    EXPECT_EQ(platform::exec_program("C:\\PLAIN.EXE"), 11);
    EXPECT_EQ(platform::exec_program("C:\\DIR.EXE"), 2);  // only files run
    EXPECT_EQ(platform::exec_program("Q:\\FED91.EXE"), 2);
}

// Records the hand-over of the terminal around an exec.
class HandOverBackend : public platform::Backend {
public:
    // The string belongs to the test and has to outlive the backend.
    std::string* log;
    explicit HandOverBackend(std::string* into) : log(into) {}
    bool key_waiting(const platform::VideoPage&) override { return false; }
    int read_key_byte(const platform::VideoPage&) override { return 27; }
    void idle(const platform::VideoPage&) override {}
    uint16_t shift_flags() override { return 0; }
    void bell() override {}
    void finish(const platform::VideoPage&, int) override {}
    void suspend_for_exec() override { *log += "suspend "; }
    void resume_after_exec() override { *log += "resume "; }
};

TEST_F(DosExec, TheTerminalComesBackWhenTheProgramCannotStart) {
    host_file("PLAIN.EXE", "not a program");
    std::string log;
    platform::set_backend(std::make_unique<HandOverBackend>(&log));
    EXPECT_EQ(platform::exec_program("C:\\MISSING.EXE"), 2);
    // The program is looked up before the terminal is given away, so a missing file causes no
    // flicker of suspend and resume.
    EXPECT_EQ(log, "");  // nothing to start: the terminal stays as it is
    EXPECT_EQ(platform::exec_program("C:\\PLAIN.EXE"), 11);
    EXPECT_EQ(log, "suspend resume ");
    // The backend is taken out before log goes out of scope, since it holds a pointer to it.
    platform::set_backend(nullptr);
}

// The program started sees the DOS path as its argument 0.
TEST_F(DosExec, TheNewProgramGetsTheDosPathAsArgumentZero) {
    std::filesystem::create_directories(root / "fed");
    // A copy of the shell plays the DOS program. Its mixed-case host name shows that argument 0
    // comes from the path asked for, not from the file found.
    std::filesystem::copy_file("/bin/sh", root / "fed" / "Fed91.exe");
    // A shell that reads its script from standard input has its own argument 0 in $0, so the
    // script writes out just what it was started with.
    std::string script = "printf '%s\\n' \"$0\" > " + (root / "argument0").string() + "\n";
    int commands[2];
    ASSERT_EQ(::pipe(commands), 0);
    // The script is short enough to fit in the pipe, so it can be written before anyone reads;
    // closing this end afterwards lets the shell see the end of its input.
    ASSERT_EQ(::write(commands[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(commands[1]);

    // A successful exec replaces the calling process, so it runs in a child and the test lives on
    // to look at the result.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(commands[0], 0);
        // Returns only when the program could not start. Adding 100 keeps that apart from the
        // shell's own status: a missing file would end the child with 102.
        int code = platform::exec_program("C:\\FED\\FED91.EXE");
        ::_exit(100 + code);
    }
    ::close(commands[0]);
    int status = 0;
    // Waiting for the child makes sure that the file argument0 is complete before it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(host_content("argument0"), "C:\\FED\\FED91.EXE\n");
}

}  // namespace
