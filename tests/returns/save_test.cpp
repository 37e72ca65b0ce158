// Saving: the save screen, the replace question, and a save that fails at
// any step (a full disk, a failing drive) leaving the old file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <string>

#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/returns/return_file_fixture.h"

namespace {

using returns_test::ReturnFileTest;
using platform::dos::FaultOp;

class SaveTest : public ReturnFileTest {
protected:
    void small_return()
    {
        new_return(1);
        set_text(0, 0, "MARY");
        set_amount(0, 23, 4200000);
        int copy = attach(5, 0, 97);
        set_text(copy, 0, "NEW YORK");
        attach(5, 0, 97);
        attach(8, 0, 110);
        std::strcpy(return_file.return_description, "DOE, MARY                ");
    }
    ino_t inode_of(const char* name)
    {
        struct stat info;
        return ::stat((drive_c + "/" + name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    bool message_is_one_of(std::initializer_list<const char*> texts)
    {
        std::string line = message_line();
        for (const char* t : texts)
            if (line.find(t) != std::string::npos) return true;
        return false;
    }
};

// Every step of a save made to fail in turn, for a new file and for both
// ways of replacing one: the old file stays byte for byte, the backup is
// the old backup or the old file, the temporary file is gone, and the
// return in memory is unchanged.
TEST_F(SaveTest, FailureAtAnyStepKeepsTheOldFile)
{
    small_return();
    ASSERT_EQ(save_as("NEWVER"), 1);
    const std::string new_bytes = file_bytes("NEWVER.NY1");
    // The two reference files differ in this one amount. It is set back to 4200000 before the
    // loop, so every successful save of KEEP must give exactly new_bytes.
    set_amount(0, 23, 1);
    ASSERT_EQ(save_as("OLDVER"), 1);
    const std::string old_bytes = file_bytes("OLDVER.NY1");
    set_amount(0, 23, 4200000);
    const std::string older_backup = "an older backup";
    const returns_test::Snapshot in_memory = snapshot();

    struct Scenario {
        const char* name;
        bool existing;
        int answer;
    };
    // The answer 0 is never queued: without an existing KEEP.NY1, save_as expects no question.
    const Scenario scenarios[] = {{"new file", false, 0}, {"keep a backup", true, '1'}, {"replace", true, '2'}};
    const FaultOp ops[] = {FaultOp::create, FaultOp::write, FaultOp::flush, FaultOp::close,
                           FaultOp::rename, FaultOp::flush_directory};
    for (const Scenario& s : scenarios) {
        for (FaultOp op : ops) {
            for (int error : {ENOSPC, EIO}) {
                int failures = 0;
                int successes_in_a_row = 0;
                // Fails the first call of the operation, then the second, and so on, until three
                // saves in a row succeed because the plan lies past the last call. If a save made
                // 5 writes, calls 1 to 5 would fail and 6 to 8 succeed. The limit of 400 ends the
                // loop should saves never succeed.
                for (int nth = 1; successes_in_a_row < 3 && nth < 400; ++nth) {
                    SCOPED_TRACE(std::string(s.name) + ", op " + std::to_string(static_cast<int>(op)) +
                                 (error == EIO ? ", EIO" : ", ENOSPC") + ", call " + std::to_string(nth));
                    std::filesystem::remove(drive_c + "/KEEP.NY1");
                    // The files are put back before each try, as the save before may have replaced
                    // them.
                    if (s.existing) {
                        put_file("KEEP.NY1", old_bytes);
                        put_file("KEEP.BKN", older_backup);
                    } else {
                        std::filesystem::remove(drive_c + "/KEEP.BKN");
                    }
                    clear_message_line();
                    // The plan is in force around the save alone, so that preparing and checking
                    // the files cannot use up the counted call.
                    platform::dos::set_fault_plan({op, nth, error, false});
                    int saved = save_as("KEEP", s.answer);
                    platform::dos::clear_fault_plan();
                    EXPECT_FALSE(exists("KEEP.$$$"));
                    if (saved) {
                        ++successes_in_a_row;
                        EXPECT_EQ(file_bytes("KEEP.NY1"), new_bytes);
                        if (s.answer == '1') {
                            EXPECT_EQ(file_bytes("KEEP.BKN"), old_bytes);
                        }
                        continue;
                    }
                    // Starts the count again, so a single save that gets over its fault does not
                    // end the search while later calls can still fail.
                    successes_in_a_row = 0;
                    ++failures;
                    // Which message appears depends on the step that failed, so any of the four
                    // will do here.
                    EXPECT_TRUE(message_is_one_of({"Diskette error (probably full)", "Disk drive error",
                                                   "Can't write tax return to disk", "Invalid filename"}))
                        << message_line();
                    // This step comes after the rename, so the save reports failure although the
                    // file already has its new content. It is the one operation for which the old
                    // bytes are not expected.
                    if (op == FaultOp::flush_directory) {
                        // The new file is in place; only its lasting is in doubt.
                        EXPECT_EQ(file_bytes("KEEP.NY1"), new_bytes);
                        EXPECT_TRUE(message_is_one_of({"Disk drive error"}));
                    } else if (s.existing) {
                        EXPECT_EQ(file_bytes("KEEP.NY1"), old_bytes);
                    } else {
                        EXPECT_FALSE(exists("KEEP.NY1"));
                    }
                    if (s.answer == '1') {
                        std::string backup = file_bytes("KEEP.BKN");
                        // The failure may come before or after the old file has become the backup,
                        // so both contents are right, but a missing or partly written backup is
                        // not.
                        EXPECT_TRUE(backup == older_backup || backup == old_bytes);
                    } else if (s.existing) {
                        // Replacing without a backup must not touch a backup that is already
                        // there.
                        EXPECT_EQ(file_bytes("KEEP.BKN"), older_backup);
                    }
                }
                // Without this the test would pass for an operation the save never performs,
                // having checked no failure at all.
                EXPECT_GT(failures, 0) << "the fault never hit a save";
            }
        }
    }
    // One comparison after all the scenarios is enough, as a change made by any of the saves would
    // still be there.
    EXPECT_TRUE(snapshot() == in_memory) << "a save changed the return";
}

// The backup is the old file under a second name where the disk allows
// it, and a copy where a link is refused; a drive that fails the link
// fails the save, leaving both files as they were.
TEST_F(SaveTest, TheBackupIsALinkOrACopy)
{
    small_return();
    ASSERT_EQ(save_as("NEWVER"), 1);
    const std::string new_bytes = file_bytes("NEWVER.NY1");
    const std::string old_bytes = "the old return";
    struct Case {
        const char* name;
        int error;  // of the link; 0 = none
        bool saved;
        bool shared;  // the backup is the old file itself
    };
    const Case cases[] = {{"a link", 0, true, true},
                          {"links refused", ENOSPC, true, false},
                          {"a failing drive", EIO, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_file("KEEP.NY1", old_bytes);
        put_file("KEEP.BKN", "an older backup");
        const ino_t old_inode = inode_of("KEEP.NY1");
        if (c.error) platform::dos::set_fault_plan({FaultOp::link, 1, c.error, true});
        clear_message_line();
        EXPECT_EQ(save_as("KEEP", '1'), c.saved ? 1 : 0);
        platform::dos::clear_fault_plan();
        EXPECT_FALSE(exists("KEEP.$$$"));
        if (c.saved) {
            EXPECT_EQ(file_bytes("KEEP.NY1"), new_bytes);
            EXPECT_EQ(file_bytes("KEEP.BKN"), old_bytes);
            EXPECT_EQ(inode_of("KEEP.BKN") == old_inode, c.shared);
        } else {
            EXPECT_TRUE(message_is_one_of({"Disk drive error"})) << message_line();
            EXPECT_EQ(file_bytes("KEEP.NY1"), old_bytes);
            EXPECT_EQ(file_bytes("KEEP.BKN"), "an older backup");
        }
    }
}

// A link at the temporary name, leading nowhere or to a file, is passed
// over for the next name: the save goes through and the link and what it
// leads to are left alone.
TEST_F(SaveTest, ALinkAtTheTemporaryNameIsPassedOver)
{
    small_return();
    put_file("TARGET", "not a return");
    for (const char* target : {"NOWHERE", "TARGET"}) {
        SCOPED_TRACE(target);
        std::filesystem::remove(drive_c + "/LINKED.$$$");
        std::filesystem::create_symlink(drive_c + "/" + target, drive_c + "/LINKED.$$$");
        clear_message_line();
        EXPECT_EQ(save_as("LINKED"), 1) << message_line();
        EXPECT_TRUE(std::filesystem::is_symlink(drive_c + "/LINKED.$$$"));
        EXPECT_EQ(file_bytes("TARGET"), "not a return");
        EXPECT_EQ(load("LINKED"), 1);
    }
}

TEST_F(SaveTest, EveryWriteOfAFullDiskFails)
{
    small_return();
    // With true as the last value the fault goes on from the first write instead of striking once,
    // as a disk stays full.
    platform::dos::set_fault_plan({FaultOp::write, 1, ENOSPC, true});
    clear_message_line();
    EXPECT_EQ(save_as("FULL"), 0);
    platform::dos::clear_fault_plan();
    EXPECT_TRUE(message_is_one_of({"Diskette error (probably full)"})) << message_line();
    EXPECT_FALSE(exists("FULL.NY1"));
    EXPECT_FALSE(exists("FULL.$$$"));
}

TEST_F(SaveTest, ReplaceQuestionAnswers)
{
    small_return();
    struct Case {
        const char* name;
        int answer;
        bool saved;
        bool backup_is_old;
    };
    // Only '1' turns the old file into the backup, in place of the older one. '3' and Esc both
    // return 0 and leave the two files alone.
    const Case cases[] = {
        {"keep the old file as backup", '1', true, true},
        {"replace without a backup", '2', true, false},
        {"do not save", '3', false, false},
        {"escape", key::esc, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each answer. Their text is no valid return, which does
        // not matter, since the save replaces or moves the old file without needing its content.
        put_file("ASK.NY1", "old return");
        put_file("ASK.BKN", "older backup");
        EXPECT_EQ(save_as("ASK", c.answer), c.saved ? 1 : 0);
        EXPECT_EQ(file_bytes("ASK.NY1") == "old return", !c.saved);
        EXPECT_EQ(file_bytes("ASK.BKN"), c.backup_is_old ? "old return" : "older backup");
        EXPECT_FALSE(exists("ASK.$$$"));
    }
}

// A read-only return is asked about like any other, and whatever the answer
// it is neither replaced nor made the backup.
TEST_F(SaveTest, ReadOnlyReturnIsAskedAboutAndKept)
{
    small_return();
    for (int answer : {'1', '2'}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(answer)));
        put_file("LOCKED.NY1", "old return");
        // On POSIX systems a rename over a file needs write permission for the directory, not for
        // the file. The system would therefore let the replacement through, and the save has to
        // respect the mark itself.
        std::filesystem::permissions(drive_c + "/LOCKED.NY1", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_EQ(save_as("LOCKED", answer), 0);
        // An empty queue shows that the answer was read, which means the question came up before
        // the save was refused.
        EXPECT_TRUE(keys_in->bytes.empty()) << "the replace question was not asked";
        // An unread answer must not be taken by the next round.
        keys_in->bytes.clear();
        EXPECT_EQ(file_bytes("LOCKED.NY1"), "old return");
        // This matters most for '1', where the locked file would otherwise have been moved to the
        // backup name.
        EXPECT_FALSE(exists("LOCKED.BKN"));
        EXPECT_FALSE(exists("LOCKED.$$$"));
        EXPECT_TRUE(message_is_one_of({"Can't write tax return to disk"})) << message_line();
        // The next round writes the file again with put_file, which needs the permission back.
        std::filesystem::permissions(drive_c + "/LOCKED.NY1", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// A digit that is no choice beeps and asks again.
TEST_F(SaveTest, AnOtherDigitAtTheQuestionAsksAgain)
{
    small_return();
    put_file("AGAIN.NY1", "old return");
    // Goes into the queue ahead of the '2' that save_as adds: the 9 rings the bell once, then the
    // 2 replaces the file.
    queue_keys(*keys_in, {'9'});
    EXPECT_EQ(save_as("AGAIN", '2'), 1);
    EXPECT_EQ(keys_in->bells, 1);
    EXPECT_NE(file_bytes("AGAIN.NY1"), "old return");
}

// Clearing a main form sets its filing status to "1"; a status left blank
// in a file must come back blank after a save and a load, as must "1".
TEST_F(SaveTest, FilingStatusComesBackAsItWas)
{
    for (int main_form : {1, 11, 15}) {
        // The blank is the telling case: a load that skipped blank values would leave the "1" set
        // by clearing the form.
        for (char status : {' ', '1', '3'}) {
            SCOPED_TRACE(std::to_string(main_form) + " status '" + std::string(1, status) + "'");
            new_return(main_form);
            make_current(0);
            activate_form(main_form);
            *static_cast<char*>(forms.line_defs[18].value) = status;
            returns_test::Snapshot before = snapshot();
            // An empty file makes every round, the first included, go through the replace
            // question.
            put_file("STATUS.NY1", "");
            ASSERT_EQ(save_as("STATUS", '2'), 1);
            ASSERT_EQ(load("STATUS"), 1);
            EXPECT_TRUE(snapshot() == before);
            // The load has built the list anew, so the entry and form are made current again
            // before the field is read.
            make_current(0);
            activate_form(main_form);
            EXPECT_EQ(*static_cast<char*>(forms.line_defs[18].value), status);
        }
    }
}

TEST_F(SaveTest, SaveRestoresTheActiveCopy)
{
    small_return();
    // The second of the two copies of form 5 from small_return, reached through the chain from the
    // first. Taking the first copy would not show a save that merely returns to the start of the
    // chain.
    const int second = return_list.list[forms.form_table[5].first_copy].next_copy;
    make_current(second);
    ASSERT_EQ(save_as("ACTIVE"), 1);
    EXPECT_EQ(forms.resident_form, 5);
    EXPECT_EQ(forms.form_table[5].current_copy, second);
}

// The save screen, typed at: the directory as typed becomes a path, blanks
// in the name are dropped, and a new name makes the directory list stale.
class SaveScreenTest : public SaveTest {
protected:
    std::string drive_d;
    void SetUp() override
    {
        SaveTest::SetUp();
        // Drive D is a directory below drive C on the host, so one host path relative to drive_c
        // can name the expected file for both drives.
        drive_d = drive_c + "/d";
        std::filesystem::create_directories(drive_d);
        std::filesystem::create_directories(drive_c + "/TAX");
        platform::dos::map_drive('D', drive_d);
        small_return();
        // Cleared last, so that a 1 seen later comes from the save and not from the setup.
        return_file.directory_stale = 0;
    }
    // Puts the keys in the queue for later; everything must be typed before save_return is called,
    // as it reads them from there.
    void type(const std::string& text)
    {
        for (char c : text) keys_in->bytes.push_back(static_cast<uint8_t>(c));
    }
};

TEST_F(SaveScreenTest, DirectoryAndNameAsTyped)
{
    struct Case {
        const char* directory;
        std::string host_file;
    };
    // A drive letter alone, with or without the colon, and a full path must all lead to a usable
    // directory.
    const Case cases[] = {{"D", "/d/MYTAX.NY1"}, {"D:", "/d/MYTAX.NY1"}, {"C:\\TAX", "/TAX/MYTAX.NY1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::filesystem::remove(drive_c + c.host_file);
        return_file.directory_stale = 0;
        // Blanks the name kept from the case before, so that typing it counts as a new name each
        // time.
        std::strcpy(return_file.return_file_name, "        ");
        type(c.directory);
        type("\r");
        type("MY TAX\r");
        type("DOE\r");
        EXPECT_EQ(save_return(), 1);
        EXPECT_TRUE(std::filesystem::exists(drive_c + c.host_file));
        // The name in memory keeps its inner blank and is padded to eight, while the file on disk
        // is MYTAX.NY1.
        EXPECT_STREQ(return_file.return_file_name, "MY TAX  ");
        // The fourth character tells the new text from the old: small_return left "DOE," there.
        EXPECT_EQ(std::string(return_file.return_description).substr(0, 4), "DOE ");
        EXPECT_EQ(return_file.directory_stale, 1);
        // The three lines typed are all the screen may ask for; a key left over would mean a field
        // was skipped.
        EXPECT_TRUE(keys_in->bytes.empty());
    }
}

TEST_F(SaveScreenTest, F2SavesUnderTheSameNameWithoutStalingTheList)
{
    std::strcpy(return_file.return_file_name, "SAME    ");
    queue_keys(*keys_in, {key::f2});
    EXPECT_EQ(save_return(), 1);
    EXPECT_TRUE(std::filesystem::exists(drive_c + "/SAME.NY1"));
    // The flag follows the name, not the disk: the list is not marked stale even though the test
    // never wrote SAME.NY1 before this save.
    EXPECT_EQ(return_file.directory_stale, 0);
}

TEST_F(SaveScreenTest, EscapeLeavesWithoutSaving)
{
    std::strcpy(return_file.return_file_name, "LEFT    ");
    queue_keys(*keys_in, {key::esc});
    EXPECT_EQ(save_return(), 0);
    EXPECT_FALSE(std::filesystem::exists(drive_c + "/LEFT.NY1"));
}

// "Do not save" goes back to the screen; the user can then leave.
TEST_F(SaveScreenTest, DoNotSaveReturnsToTheScreen)
{
    std::strcpy(return_file.return_file_name, "THERE   ");
    put_file("THERE.NY1", "old return");
    // F2 starts the save, 3 declines at the question, and F10 then leaves the screen that came
    // back. The result is 0, as nothing was saved.
    queue_keys(*keys_in, {key::f2, '3', key::f10});
    EXPECT_EQ(save_return(), 0);
    EXPECT_EQ(file_bytes("THERE.NY1"), "old return");
    EXPECT_FALSE(exists("THERE.BKN"));
}

// A failed save shows its message and the screen again, for another try.
TEST_F(SaveScreenTest, FailedSaveCanBeTriedAgain)
{
    std::strcpy(return_file.return_file_name, "RETRY   ");
    // The third write fails once, so the first F2 ends in an error and the second F2 can succeed
    // with the same plan still set.
    platform::dos::set_fault_plan({FaultOp::write, 3, ENOSPC, false});
    queue_keys(*keys_in, {key::f2, key::f2});
    EXPECT_EQ(save_return(), 1);
    platform::dos::clear_fault_plan();
    EXPECT_TRUE(std::filesystem::exists(drive_c + "/RETRY.NY1"));
    // Loading the file shows that the second try wrote a complete return, with nothing left over
    // from the failed one.
    EXPECT_EQ(load("RETRY"), 1);
}

}  // namespace
