// Questions whose "Yes" loses something answer "No" to a stray Enter, the
// save screen's Esc always cancels, and what was saved, copied, deleted or
// restored is said on the message line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

const std::string save_myret = "11JOHN<Tab><F2><Tab>MYRET<Tab>Test return<Enter>";

// A saved MYRET with a backup: saved twice, the old file kept.
void save_with_backup(const e2e::Session& session)
{
    e2e::RunResult run = session.run(save_myret + "<F2><F2>1<Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_TRUE(session.file_exists("MYRET.BKN"));
}

// The message line's text, from column 3 to its last non-blank.
std::string message_of(const e2e::Screen& screen)
{
    std::string text = screen.text(24, 3, 53);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(QuestionsE2E, EnterAnswersNoWhereYesLosesSomething)
{
    struct Case {
        const char* name;
        std::string keys;      // up to the question, then Enter and a dump
        std::string question;  // shown on the screen before Enter
        std::string after;     // a text of the screen after Enter
    } cases[] = {
        {"quit without saving", "11JOHN<Esc><dump><Enter><dump><Esc>Y<Esc>",
         "OK to quit without saving tax return?", "Resident Income Tax Return"},
        {"delete returns", "52<Enter><dump><Enter><dump><Esc><Esc>",
         "Are you sure you want to delete MYRET.NY1?", "RETURN FILE MANAGER"},
        {"restore over a return", "53<Enter><dump><Enter><dump><Esc><Esc>",
         "Replace 1 tax return by its backup?", "RETURN FILE MANAGER"},
    };
    for (const Case& c : cases) {
        e2e::Session session;
        save_with_backup(session);
        const std::string saved = session.read_file("MYRET.NY1");
        const std::string backup = session.read_file("MYRET.BKN");
        e2e::RunResult run = session.run(c.keys);
        ASSERT_EQ(run.status, 0) << c.name << run.stderr_text;
        ASSERT_GE(run.screens.size(), 2u) << c.name;
        EXPECT_TRUE(run.screens[0].contains(c.question)) << c.name << "\n" << run.screens[0].all();
        EXPECT_TRUE(run.screens[1].contains(c.after)) << c.name << "\n" << run.screens[1].all();
        EXPECT_FALSE(run.screens[1].contains(c.question)) << c.name;
        EXPECT_EQ(session.read_file("MYRET.NY1"), saved) << c.name;
        EXPECT_EQ(session.read_file("MYRET.BKN"), backup) << c.name;
    }
}

TEST(QuestionsE2E, SeveralMarkedReturnsAreCountedInTheQuestion)
{
    e2e::Session session;
    for (const char* name : {"ONE", "TWO", "THREE"}) {
        e2e::RunResult run = session.run(std::string("11X<F2><Tab>") + name + "<Enter><Enter><Esc><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
    }
    e2e::RunResult run = session.run("52++<Enter><dump>Y<dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(run.screens[0].contains("Are you sure you want to delete 2 tax returns?"));
    EXPECT_EQ(message_of(run.screens[1]), "2 tax returns deleted from C:\\");
}

TEST(QuestionsE2E, EscLeavesTheSaveScreenWhateverTheDirectoryHolds)
{
    e2e::Session session;
    for (const std::string leave : {"<Esc>", "<F10>"}) {
        e2e::RunResult run = session.run("11JOHN<F2>C:\\NO\\SUCH" + leave + "<dump><Esc>Y<Esc>");
        ASSERT_EQ(run.status, 0) << leave << run.stderr_text;
        EXPECT_TRUE(run.screens[0].contains("Resident Income Tax Return")) << leave << run.screens[0].all();
        EXPECT_FALSE(run.screens[0].contains("SAVE TAX RETURN")) << leave;
        EXPECT_TRUE(run.screens[0].contains("JOHN")) << leave;
    }
}

TEST(QuestionsE2E, MessageLineSaysWhatWasDone)
{
    e2e::Session session;
    std::filesystem::create_directories(session.drive_c() + "/COPIES");
    e2e::RunResult saved = session.run(save_myret + "<dump><F2><F2>1<dump><Esc><Esc>");
    ASSERT_EQ(saved.status, 0) << saved.stderr_text;
    EXPECT_EQ(message_of(saved.screens[0]), "Saved as C:\\MYRET.NY1");
    EXPECT_EQ(message_of(saved.screens[1]), "Saved as C:\\MYRET.NY1");

    e2e::RunResult run = session.run("51<Enter>C:\\COPIES<Enter><dump>3<Enter>Y<dump>2<Enter>Y<dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 3u);
    EXPECT_EQ(message_of(run.screens[0]), "1 tax return copied to C:\\COPIES");
    EXPECT_EQ(message_of(run.screens[1]), "1 tax return restored from backup in C:\\");
    EXPECT_EQ(message_of(run.screens[2]), "1 tax return deleted from C:\\");
    EXPECT_TRUE(session.file_exists("COPIES/MYRET.NY1"));
    EXPECT_FALSE(session.file_exists("MYRET.NY1"));
}

TEST(QuestionsE2E, CopyOverAReturnOfTheSameNameAsksFirst)
{
    e2e::Session session;
    save_with_backup(session);
    std::filesystem::create_directories(session.drive_c() + "/COPIES");
    session.write_file("COPIES/MYRET.NY1", "another return");
    e2e::RunResult run = session.run("51<Enter>C:\\COPIES<Enter><dump><Enter><dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_TRUE(run.screens[0].contains("Replace MYRET.NY1 in C:\\COPIES?")) << run.screens[0].all();
    EXPECT_TRUE(run.screens[1].contains("RETURN FILE MANAGER"));
    EXPECT_EQ(session.read_file("COPIES/MYRET.NY1"), "another return");

    e2e::RunResult yes = session.run("51<Enter>C:\\COPIES<Enter>Y<dump><Esc><Esc>");
    ASSERT_EQ(yes.status, 0) << yes.stderr_text;
    EXPECT_EQ(session.read_file("COPIES/MYRET.NY1"), session.read_file("MYRET.NY1"));
    EXPECT_EQ(message_of(yes.screens[0]), "1 tax return copied to C:\\COPIES");
}

// A save that fails after the replace question (the old return is
// read-only) comes back to the save screen over the form as it was: the
// question, which reaches below the save screen, leaves nothing behind.
TEST(QuestionsE2E, FailedReplaceLeavesNoQuestionUnderTheSaveScreen)
{
    e2e::Session session;
    e2e::RunResult first = session.run(save_myret + "<Esc><Esc>");
    ASSERT_EQ(first.status, 0) << first.stderr_text;
    const std::string old_return = session.read_file("MYRET.NY1");
    std::filesystem::permissions(session.drive_c() + "/MYRET.NY1", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);

    e2e::RunResult run = session.run("12<Enter><dump><F2><dump><F2>1<dump><Esc><Esc><Esc>");
    ASSERT_GE(run.screens.size(), 3u) << run.stderr_text;
    const e2e::Screen& form = run.screens[0];
    const e2e::Screen& saving = run.screens[1];
    const e2e::Screen& after = run.screens[2];
    ASSERT_TRUE(saving.contains("SAVE TAX RETURN")) << saving.all();
    EXPECT_TRUE(after.contains("SAVE TAX RETURN")) << after.all();
    EXPECT_FALSE(after.contains("already on the disk")) << after.all();
    // every row of the window is as it was before the question
    for (int row = 3; row <= 22; ++row)
        EXPECT_EQ(after.text(row), saving.text(row)) << "row " << row << "\n" << after.all();
    // below the save screen the form shows through
    EXPECT_EQ(after.text(18), form.text(18));
    EXPECT_EQ(after.text(19), form.text(19));
    EXPECT_EQ(session.read_file("MYRET.NY1"), old_return);
    std::filesystem::permissions(session.drive_c() + "/MYRET.NY1", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}
