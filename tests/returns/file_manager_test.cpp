// The return file manager: copying marked returns (the same-place
// question, files that cannot be opened or created, a disk that fails in
// the middle), deleting with its one question, restoring backups, and the
// menu as the user reaches it from the main menu.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/returns/directory_fixture.h"
#include "tests/support/screen_file_bytes.h"

namespace {

using directory_test::DirectoryFixture;
using directory_test::header_record;

class FileManager : public DirectoryFixture {
protected:
    std::filesystem::path drive_d;

    void SetUp() override
    {
        DirectoryFixture::SetUp();
        drive_d = root / "drive-d";
        std::filesystem::create_directories(drive_d);
        platform::dos::map_drive('D', drive_d.string());
        settings.directory_sort = '2';
    }
    void TearDown() override
    {
        platform::dos::clear_fault_plan();
        DirectoryFixture::TearDown();
    }

    void keys(std::initializer_list<int> codes) { queue_keys(*backend, codes); }
    void type(const std::string& text)
    {
        for (char c : text) queue_keys(*backend, {static_cast<unsigned char>(c)});
    }
    bool on_d(const std::string& name) const { return std::filesystem::exists(drive_d / name); }
    std::string content_on_d(const std::string& name) const
    {
        std::ifstream in(drive_d / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Three returns of 1000 bytes each: A, B and C.
    void three_returns()
    {
        for (const char* name : {"A", "B", "C"})
            put_file(std::string(name) + ".NY1", header_record(name) + std::string(959, name[0]));
    }
};

TEST_F(FileManager, CopiesTheMarkedReturns)
{
    three_returns();
    keys({' ', key::down, ' ', key::enter});
    type("D");
    keys({key::enter});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_TRUE(on_d("A.NY1"));
    EXPECT_FALSE(on_d("B.NY1"));
    EXPECT_TRUE(on_d("C.NY1"));
    EXPECT_EQ(content_on_d("A.NY1"), content("A.NY1"));
    EXPECT_EQ(content_on_d("C.NY1"), content("C.NY1"));
    EXPECT_EQ(return_file.directory_stale, 1);
    EXPECT_EQ(screen_text(12, 19, 28), "Copying...");
    EXPECT_EQ(screen_text(12, 29, 36), "C:\\C.NY1");
    EXPECT_EQ(screen_text(13, 19, 28), "     to...");
    EXPECT_EQ(screen_text(13, 29, 36), "D:\\C.NY1");
}

TEST_F(FileManager, EnterWithoutMarksCopiesTheHighlightedReturn)
{
    three_returns();
    keys({key::down, key::enter});
    type("D:");
    keys({key::enter});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_FALSE(on_d("A.NY1"));
    EXPECT_TRUE(on_d("B.NY1"));
}

TEST_F(FileManager, LeavingTheListOrTheDestinationCopiesNothing)
{
    three_returns();
    keys({key::esc});
    EXPECT_EQ(copy_returns(), 27);
    keys({key::enter, key::esc});
    EXPECT_EQ(copy_returns(), 1);
    keys({key::enter, key::f10});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(drive_d));
}

// The data directory itself, however it is spelt, is refused with a
// question, and the destination is asked for again. A spelling that only
// the drive sees as the same place must not empty the return either.
TEST_F(FileManager, SamePlaceAsksAndShowsTheDestinationAgain)
{
    std::filesystem::create_directories(root / "TAX");
    std::strcpy(settings.data_directory, "C:\\TAX");
    const std::string bytes = header_record("KEEP ME") + std::string(500, 'k');
    {
        std::ofstream(root / "TAX" / "A.NY1", std::ios::binary) << bytes;
    }
    for (const char* typed : {"c:\\tax", "C:\\TAX\\"}) {
        return_file.directory_stale = 1;
        keys({key::enter});
        type(typed);
        keys({key::enter});
        // The question, then the field again: this time to D:.
        keys({'Y'});
        type("D");
        keys({key::enter});
        EXPECT_EQ(copy_returns(), 1) << typed;
        EXPECT_EQ(content("TAX/A.NY1"), bytes) << typed;
        EXPECT_EQ(content_on_d("A.NY1"), bytes) << typed;
        std::filesystem::remove(drive_d / "A.NY1");
    }
}

// The data directory reached another way (a drive letter mapped onto a
// linked folder that is the same folder) is the same place: the files
// themselves are compared, and the return is never copied onto itself.
TEST_F(FileManager, SameFolderReachedAnotherWayIsTheSamePlace)
{
    std::filesystem::create_directories(root / "TAX");
    std::filesystem::create_directory_symlink(root / "TAX", root / "TAXLINK");
    platform::dos::map_drive('E', (root / "TAXLINK").string());
    std::strcpy(settings.data_directory, "C:\\TAX");
    const std::string bytes = header_record("KEEP ME") + std::string(500, 'k');
    {
        std::ofstream(root / "TAX" / "A.NY1", std::ios::binary) << bytes;
    }
    for (const char* typed : {"E:", "e:\\", "C:\\TAXLINK"}) {
        return_file.directory_stale = 1;
        keys({key::enter});
        type(typed);
        keys({key::enter});
        keys({'Y'});
        type("D");
        keys({key::enter});
        EXPECT_EQ(copy_returns(), 1) << typed;
        EXPECT_EQ(content("TAX/A.NY1"), bytes) << typed;
        EXPECT_EQ(content_on_d("A.NY1"), bytes) << typed;
        std::filesystem::remove(drive_d / "A.NY1");
    }
}

// A program-screen file found in the program's directory, without the
// layout file beside it, whose destination field is wider than the text it
// edits: the field is held to the text.
TEST_F(FileManager, WideDestinationFieldIsHeldToItsText)
{
    std::string bytes = fixture::shipped_screen_file("NYSCRN1.S91");
    // the first entry line of page 15; its width byte follows the type
    const std::size_t width_at = fixture::screen_line_record(bytes, 15, 0) + 1;
    ASSERT_NE(width_at, 1u);
    bytes[width_at] = static_cast<char>((bytes[width_at] & 0x80) | 60);
    {
        std::ofstream(root / "NYSCRN1.S91", std::ios::binary) << bytes;
    }
    switch_screen_file("NYSCRN1.S91");
    ASSERT_EQ(activate_form(0), 1);
    const int first = forms.form_table[0].page_first_line[15];
    ASSERT_EQ(forms.screen_set.line_defs[first].width, 60);

    three_returns();
    keys({key::enter});
    int width_shown = -1;
    backend->on_idle.push_back([&](KeyQueueBackend& queue) {
        width_shown = forms.screen_set.line_defs[first].width;
        queue_keys(queue, {key::esc});
    });
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_EQ(width_shown, 25);
    EXPECT_TRUE(std::filesystem::is_empty(drive_d));
}

// A copy over a return of the same name replaces it only once the copy is
// whole: a full disk or a failing write keeps the old one, a read-only one
// is not replaced, and no temporary file is left behind.
TEST_F(FileManager, CopyOverAReturnKeepsItUntilTheCopyIsWhole)
{
    settings.show_descriptions = 'N';
    three_returns();
    const struct {
        const char* name;
        platform::dos::FaultOp op;
        int error;
        bool read_only;
        const char* message;
    } cases[] = {
        {"disk full", platform::dos::FaultOp::write, ENOSPC, false, "Diskette error (probably full)"},
        {"flush fails", platform::dos::FaultOp::flush, EIO, false, "Diskette error (probably full)"},
        {"rename fails", platform::dos::FaultOp::rename, EIO, false, "Can't create tax file"},
        {"read-only return", platform::dos::FaultOp::write, 0, true, "Can't create tax file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream(drive_d / "A.NY1", std::ios::binary) << "the old copy";
        }
        if (c.read_only)
            std::filesystem::permissions(drive_d / "A.NY1", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        return_file.directory_stale = 1;
        keys({key::enter});
        backend->on_idle.push_back([&c](KeyQueueBackend& queue) {
            if (c.error != 0) platform::dos::set_fault_plan({c.op, 1, c.error, false});
            queue_keys(queue, {'D', key::enter, 'Y'});  // replacing it is asked first
        });
        EXPECT_EQ(copy_returns(), 1);
        platform::dos::clear_fault_plan();
        EXPECT_EQ(content_on_d("A.NY1"), "the old copy");
        EXPECT_FALSE(on_d("A.$$$"));
        EXPECT_NE(screen_text(24, 1, 60).find(c.message), std::string::npos) << screen_text(24, 1, 60);
        std::filesystem::permissions(drive_d / "A.NY1", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    // "No" (and a stray Enter) keeps the return there
    return_file.directory_stale = 1;
    keys({key::enter});
    type("D");
    keys({key::enter, key::enter});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_EQ(content_on_d("A.NY1"), "the old copy");
    // and without a failure the copy takes its place
    return_file.directory_stale = 1;
    keys({key::enter});
    type("D");
    keys({key::enter, 'Y'});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_EQ(content_on_d("A.NY1"), content("A.NY1"));
    EXPECT_FALSE(on_d("A.$$$"));
}

TEST_F(FileManager, SourceOrDestinationThatCannotBeOpenedEndsTheCopy)
{
    three_returns();
    // The source goes away while the destination is being typed.
    keys({' ', ' ', key::enter});
    backend->on_idle.push_back([this](KeyQueueBackend& queue) {
        std::filesystem::remove(root / "A.NY1");
        queue_keys(queue, {'D', key::enter});
    });
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_EQ(screen_text(24, 3, 21), "Can't open tax file");
    EXPECT_TRUE(std::filesystem::is_empty(drive_d));

    keys({' ', ' ', key::enter});
    type("D");
    keys({key::enter});
    return_file.directory_stale = 1;
    platform::dos::set_fault_plan({platform::dos::FaultOp::create, 1, ENOSPC, false});
    EXPECT_EQ(copy_returns(), 1);
    EXPECT_EQ(screen_text(24, 3, 23), "Can't create tax file");
    EXPECT_TRUE(std::filesystem::is_empty(drive_d));
}

// A disk failing during the second of three files keeps the first copy,
// removes the partial second and goes on with the third; a copy counts
// only once it is on the disk.
TEST_F(FileManager, FailedCopyIsRemovedAndTheNextIsTried)
{
    settings.show_descriptions = 'N';
    const struct {
        platform::dos::FaultOp op;
        int nth;
        const char* name;
    } cases[] = {
        {platform::dos::FaultOp::write, 3, "write"},
        {platform::dos::FaultOp::write, 4, "second write"},
        {platform::dos::FaultOp::flush, 2, "flush"},
        {platform::dos::FaultOp::close, 3, "close"},  // the copy's: it is closed before its source
    };
    for (const auto& c : cases) {
        three_returns();
        return_file.directory_stale = 1;
        keys({'+', '+', '+', key::enter});
        backend->on_idle.push_back([&c](KeyQueueBackend& queue) {
            platform::dos::set_fault_plan({c.op, c.nth, ENOSPC, false});
            queue_keys(queue, {'D', key::enter});
        });
        EXPECT_EQ(copy_returns(), 1) << c.name;
        platform::dos::clear_fault_plan();
        EXPECT_EQ(content_on_d("A.NY1"), content("A.NY1")) << c.name;
        EXPECT_FALSE(on_d("B.NY1")) << c.name;
        EXPECT_EQ(content_on_d("C.NY1"), content("C.NY1")) << c.name;
        EXPECT_EQ(content("B.NY1").size(), 1000u) << c.name;
        for (const auto& entry : std::filesystem::directory_iterator(drive_d))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(FileManager, DeleteAsksOnceAndLeavesBackups)
{
    three_returns();
    put_file("A.BKN", "old");
    keys({'+', ' ', key::enter, 'Y'});
    EXPECT_EQ(delete_returns(), 1);
    EXPECT_FALSE(exists("A.NY1"));
    EXPECT_FALSE(exists("B.NY1"));
    EXPECT_TRUE(exists("C.NY1"));
    EXPECT_TRUE(exists("A.BKN"));
    EXPECT_EQ(return_file.directory_stale, 1);
}

TEST_F(FileManager, DeleteAnsweredNoOrLeftDeletesNothing)
{
    three_returns();
    for (int answer : {static_cast<int>('N'), key::esc}) {
        return_file.directory_stale = 1;
        keys({' ', key::enter, answer});
        EXPECT_EQ(delete_returns(), 1);
    }
    keys({key::esc});
    EXPECT_EQ(delete_returns(), 27);
    EXPECT_TRUE(exists("A.NY1") && exists("B.NY1") && exists("C.NY1"));
}

TEST_F(FileManager, DeleteWithoutMarksDeletesTheHighlightedReturn)
{
    three_returns();
    keys({key::end, key::enter, 'Y'});
    EXPECT_EQ(delete_returns(), 1);
    EXPECT_TRUE(exists("A.NY1") && exists("B.NY1"));
    EXPECT_FALSE(exists("C.NY1"));
}

TEST_F(FileManager, RestorePutsBackupsInPlaceOfTheirReturns)
{
    put_file("KEPT.NY1", "new");
    put_file("KEPT.BKN", "old");
    put_file("ONLY.BKN", "backup");
    put_file("SKIP.BKN", "skip");
    put_file("SKIP.NY1", "current");
    // A backup would replace KEPT.NY1: "No" keeps everything as it is.
    keys({'+', '+', key::enter, 'N'});
    EXPECT_EQ(restore_backups(), 1);
    EXPECT_EQ(content("KEPT.NY1"), "new");
    EXPECT_FALSE(exists("ONLY.NY1"));
    keys({'+', '+', key::enter, 'Y'});
    EXPECT_EQ(restore_backups(), 1);
    EXPECT_EQ(content("KEPT.NY1"), "old");
    EXPECT_EQ(content("ONLY.NY1"), "backup");
    EXPECT_FALSE(exists("KEPT.BKN") || exists("ONLY.BKN"));
    EXPECT_EQ(content("SKIP.NY1"), "current");
    EXPECT_TRUE(exists("SKIP.BKN"));
}

// A backup that cannot take its return's place is told, and both files stay
// as they were; a read-only return is not replaced.
TEST_F(FileManager, RestoreThatFailsKeepsBothFilesAndSaysSo)
{
    for (bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "read-only return" : "rename fails");
        put_file("KEPT.NY1", "new");
        put_file("KEPT.BKN", "old");
        if (read_only)
            std::filesystem::permissions(root / "KEPT.NY1", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        else
            platform::dos::set_fault_plan({platform::dos::FaultOp::rename, 1, EIO, false});
        return_file.directory_stale = 1;
        keys({key::enter, 'Y'});  // the return is replaced: asked first
        EXPECT_EQ(restore_backups(), 1);
        platform::dos::clear_fault_plan();
        EXPECT_EQ(content("KEPT.NY1"), "new");
        EXPECT_EQ(content("KEPT.BKN"), "old");
        const std::string message = screen_text(24, 1, 60);
        EXPECT_TRUE(message.find("Disk drive error") != std::string::npos ||
                    message.find("Can't write tax return to disk") != std::string::npos)
            << message;
        std::filesystem::permissions(root / "KEPT.NY1", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// A list of returns still fresh from loading must not stand in for the
// list of backups: restoring a name without a backup would delete its
// return.
TEST_F(FileManager, EachOperationReadsItsOwnList)
{
    put_file("A.NY1", "a");
    put_file("B.NY1", "b");
    put_file("A.BKN", "older a");
    ASSERT_EQ(read_return_directory("C:\\", ".NY1"), 2);
    ASSERT_EQ(return_file.directory_stale, 0);
    keys({key::end, key::enter, 'Y'});
    EXPECT_EQ(restore_backups(), 1);
    EXPECT_EQ(listed(), "A");
    EXPECT_EQ(content("A.NY1"), "older a");
    EXPECT_EQ(content("B.NY1"), "b");
}

TEST(FileManagerE2E, MenuOperationsAndLeaving)
{
    e2e::Session session;
    session.write_file("A.NY1", header_record("FIRST"));
    session.write_file("B.NY1", header_record("SECOND"));
    session.write_file("B.BKN", header_record("OLDER"));
    // Delete B, then put it back from its backup, then leave with Q.
    e2e::RunResult run = session.run("5<dump>9<dump>2<Down><Enter>Y<dump>3<Enter><dump>Q<dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 5u);
    EXPECT_TRUE(run.screens[0].contains("RETURN FILE MANAGER"));
    EXPECT_EQ(run.screens[0].text(25, 1, 8), "F1 Help ");
    EXPECT_EQ(run.screens[1].text(24, 3, 15), "Invalid value");
    EXPECT_TRUE(run.screens[2].contains("RETURN FILE MANAGER"));
    EXPECT_TRUE(run.screens[3].contains("RETURN FILE MANAGER"));
    EXPECT_FALSE(run.screens[4].contains("RETURN FILE MANAGER"));
    EXPECT_TRUE(run.screens[4].contains("MAIN"));
    EXPECT_EQ(session.read_file("B.NY1"), header_record("OLDER"));
    EXPECT_FALSE(session.file_exists("B.BKN"));
    EXPECT_TRUE(session.file_exists("A.NY1"));
}

}  // namespace
