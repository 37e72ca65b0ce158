// What the batch commands write, failed and killed at every step: a return
// saved by recalc, a PDF of the virtual printer (one named file, or a new
// file in a folder), render -o and export -o. Under each name there is
// always the old file or the whole new one, and a failure is reported as
// one (status 1, the reason on standard error), never as success.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/platform.h"
#include "tests/batch/batch_fixture.h"
#include "tests/support/kill_points.h"

namespace {

namespace fs = std::filesystem;
using batch_test::BatchFolder;
using batch_test::Result;
using platform::dos::FaultOp;

bool whole_pdf(const std::string& bytes)
{
    if (bytes.rfind("%PDF-", 0) != 0) return false;
    std::size_t end = bytes.find_last_not_of("\r\n");
    return end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
}

// A printer stream of two pages.
const char stream[] = "Page one\r\n\fPage two\r\n\f";

class BatchWriters : public BatchFolder {
protected:
    void SetUp() override
    {
        BatchFolder::SetUp();
        write_typed_returns();
        fs::create_directories(folder + "/out");
        write("STREAM.PRN", stream);
    }

    // The command run in a child with a fault plan (or none: op_count 0);
    // its status and output.
    Result run_with_fault(const std::vector<std::string>& args, const platform::dos::FaultPlan* plan,
                          const std::function<void()>& before = nullptr, const std::string& clock = "04/15/92 09:30")
    {
        pid_t child = fork();
        if (child == 0) {
            if (before) before();
            if (plan) platform::dos::set_fault_plan(*plan);
            _exit(run_here(args, clock));
        }
        int status = 0;
        waitpid(child, &status, 0);
        Result result = here_output();
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    // Every writing step of the command failed in turn (the nth call of
    // each kind, for a full and for a failing disk): check(result) after
    // each, with the folder put back as it was first.
    void fail_every_step(const std::vector<std::string>& args, const std::function<void()>& restore,
                         const std::function<void(const Result&)>& check)
    {
        const FaultOp ops[] = {FaultOp::create, FaultOp::write, FaultOp::flush, FaultOp::close,
                               FaultOp::rename, FaultOp::flush_directory};
        int failures = 0;
        for (FaultOp op : ops) {
            for (int error : {ENOSPC, EIO}) {
                for (int nth = 1; nth <= 40; ++nth) {
                    SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + (error == EIO ? " EIO" : " ENOSPC") +
                                 " call " + std::to_string(nth));
                    restore();
                    platform::dos::FaultPlan plan{op, nth, error, false};
                    Result r = run_with_fault(args, &plan);
                    check(r);
                    if (r.status == 0) break;  // the plan hit no more calls of this kind
                    ++failures;
                    EXPECT_EQ(r.status, 1) << r.err;
                    EXPECT_FALSE(r.err.empty());
                }
            }
        }
        EXPECT_GT(failures, 0);
    }

    void kill_every_step(const std::vector<std::string>& args, const std::function<void()>& restore,
                         const std::function<void(bool killed)>& check)
    {
        restore();
        kill_points::kill_at_every_file_call([&] { return run_here(args); },
                                             [&](int, bool killed) {
                                                 check(killed);
                                                 restore();
                                             });
    }
};

// ------------------------------------------------------------ the work file

// An I/O error on a write of the work file loses the values of the copy
// being left: recalc must not save such a return, nor say it did.
TEST_F(BatchWriters, RecalcWithAWorkFileErrorSavesNothing)
{
    const std::string original = read("JOINT.NY1");
    ASSERT_EQ(run_with_fault({"recalc", "JOINT.NY1"}, nullptr).status, 0);
    const std::string recalculated = read("JOINT.NY1");
    int failed = 0;
    for (int error : {EIO, ENOSPC}) {
        for (int nth = 1; nth <= 30; ++nth) {
            SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + " at write " + std::to_string(nth));
            write("JOINT.NY1", original);
            fs::remove(folder + "/JOINT.BKN");
            platform::dos::FaultPlan plan{FaultOp::write, nth, error, false};
            Result r = run_with_fault({"recalc", "JOINT.NY1"}, &plan);
            if (r.status == 0) {
                EXPECT_EQ(read("JOINT.NY1"), recalculated) << "saved a return that is not the one loaded";
                EXPECT_EQ(r.err, "");
                continue;
            }
            ++failed;
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out.find("recalculated"), std::string::npos) << r.out;
            EXPECT_EQ(read("JOINT.NY1"), original);
            EXPECT_TRUE(!exists("JOINT.BKN") || read("JOINT.BKN") == original);
        }
    }
    EXPECT_GT(failed, 0);
}

// ------------------------------------------------------- the batch saves

TEST_F(BatchWriters, RecalcFailedOrKilledAtAnyStepKeepsTheReturn)
{
    const std::string original = read("JOINT.NY1");
    ASSERT_EQ(run_with_fault({"recalc", "JOINT.NY1"}, nullptr).status, 0);
    const std::string recalculated = read("JOINT.NY1");
    auto restore = [&] {
        write("JOINT.NY1", original);
        fs::remove(folder + "/JOINT.BKN");
    };
    fail_every_step({"recalc", "JOINT.NY1"}, restore, [&](const Result& r) {
        const std::string now = read("JOINT.NY1");
        if (r.status == 0) {
            EXPECT_EQ(now, recalculated);
        } else {
            EXPECT_TRUE(now == original || now == recalculated);  // only a folder flush failed after
        }
        EXPECT_TRUE(!exists("JOINT.BKN") || read("JOINT.BKN") == original);
    });
    kill_every_step({"recalc", "JOINT.NY1"}, restore, [&](bool) {
        const std::string now = read("JOINT.NY1");
        EXPECT_TRUE(now == original || now == recalculated);
        EXPECT_TRUE(!exists("JOINT.BKN") || read("JOINT.BKN") == original);
    });
}

// recalc of several returns stages them as a group and finishes them
// together (one flush of the disk, the renames, one flush of each folder).
// Failed or killed at any step of the group, each file is old or new, its
// backup whole, no file is said recalculated that is not, and a file that
// failed says what a save of its own says for the same fault.
class GroupSaves : public BatchWriters {
protected:
    const std::vector<std::string> names = {"GA", "GB", "GC"};
    std::string original, recalculated;

    void SetUp() override
    {
        BatchWriters::SetUp();
        // Saved at another time: the old file and the new differ.
        ASSERT_EQ(run_with_fault({"recalc", "JOINT.NY1"}, nullptr, nullptr, "01/02/92 08:00").status, 0);
        original = read("JOINT.NY1");
        ASSERT_EQ(run_with_fault({"recalc", "JOINT.NY1"}, nullptr).status, 0);
        recalculated = read("JOINT.NY1");
        ASSERT_NE(original, recalculated);
        restore();
    }
    std::vector<std::string> args() const
    {
        std::vector<std::string> all = {"recalc", "-j", "1"};
        for (const std::string& n : names) all.push_back(n + ".NY1");
        return all;
    }
    void restore()
    {
        write("JOINT.NY1", original);
        fs::remove(folder + "/JOINT.BKN");
        for (const std::string& n : names) {
            write(n + ".NY1", original);
            fs::remove(folder + "/" + n + ".BKN");
        }
    }
    // Every file old or new with its backup whole; one said recalculated
    // is new. The messages of the files that failed.
    std::vector<std::string> check_group(const Result& r)
    {
        std::vector<std::string> messages;
        for (const std::string& n : names) {
            SCOPED_TRACE(n);
            const std::string now = read(n + ".NY1");
            EXPECT_TRUE(now == original || now == recalculated);
            EXPECT_TRUE(!exists(n + ".BKN") || read(n + ".BKN") == original);
            if (now == recalculated) {
                EXPECT_TRUE(exists(n + ".BKN")) << "lost its backup";
            }
            const bool said_done = r.out.find(n + ".NY1: recalculated") != std::string::npos;
            const std::size_t failed_at = r.err.find(n + ".NY1: ");
            EXPECT_NE(said_done, failed_at != std::string::npos) << r.out << r.err;
            if (said_done) {
                EXPECT_EQ(now, recalculated);
            }
            if (failed_at != std::string::npos) {
                const std::size_t start = failed_at + n.size() + 6;
                messages.push_back(r.err.substr(start, r.err.find('\n', start) - start));
            }
        }
        if (r.status == 0) {
            for (const std::string& n : names) EXPECT_EQ(read(n + ".NY1"), recalculated) << n;
        }
        return messages;
    }
};

TEST_F(GroupSaves, FailedAtAnyStepEachFileIsOldOrNewAndToldAsAlone)
{
    const FaultOp ops[] = {FaultOp::create, FaultOp::write, FaultOp::flush, FaultOp::close,
                           FaultOp::rename, FaultOp::flush_directory};
    int failures = 0;
    for (FaultOp op : ops) {
        for (int error : {ENOSPC, EIO}) {
            const std::string trace = "op " + std::to_string(static_cast<int>(op)) + (error == EIO ? " EIO" : " ENOSPC");
            // What a save of its own says for a fault of this kind.
            std::set<std::string> alone;
            for (int nth = 1; nth <= 40; ++nth) {
                restore();
                platform::dos::FaultPlan plan{op, nth, error, false};
                Result r = run_with_fault({"recalc", "JOINT.NY1"}, &plan);
                if (r.status == 0) break;
                alone.insert(r.err.substr(r.err.find(": ") + 2, r.err.find('\n') - r.err.find(": ") - 2));
            }
            // The files are alike: a worker finds the second as settled as
            // the first left it and saves it without a round, so its copies
            // first reach the work file in the save, whose copy switch
            // failing says this.
            if (op == FaultOp::write) alone.insert("Error loading tax return");
            for (int nth = 1; nth <= 60; ++nth) {
                SCOPED_TRACE(trace + " call " + std::to_string(nth));
                restore();
                platform::dos::FaultPlan plan{op, nth, error, false};
                Result r = run_with_fault(args(), &plan);
                const std::vector<std::string> messages = check_group(r);
                if (r.status == 0) break;
                ++failures;
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_FALSE(messages.empty()) << r.err;
                for (const std::string& m : messages) EXPECT_TRUE(alone.count(m)) << "not a single save's message: " << m;
            }
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(GroupSaves, KilledAtAnyStepEachFileIsOldOrNew)
{
    // The worker is killed at its nth file call (and so is each worker that
    // takes over); the run itself goes on and fails the worker's files.
    int kills = 0;
    for (int nth = 1; nth <= 400; ++nth) {
        SCOPED_TRACE("killed at call " + std::to_string(nth));
        restore();
        pid_t child = fork();
        if (child == 0) {
            platform::dos::set_kill_plan(nth);
            _exit(run_here(args()));
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        Result r = here_output();
        check_group(r);
        if (r.err.find("ended unexpectedly") == std::string::npos) break;
        ++kills;
    }
    EXPECT_GT(kills, 10);
}

// import saves a return as recalc does: the same holds.
TEST_F(BatchWriters, ImportFailedOrKilledAtAnyStepKeepsTheReturn)
{
    ASSERT_EQ(run_with_fault({"export", "JOINT.NY1", "-o", "out/JOINT.json"}, nullptr).status, 0);
    const std::string original = read("SIMPLE.NY1");
    const std::vector<std::string> args = {"import", "out/JOINT.json", "-o", "IMPORTED.NY1"};
    auto restore = [&] {
        write("IMPORTED.NY1", original);
        fs::remove(folder + "/IMPORTED.BKN");
    };
    restore();
    ASSERT_EQ(run_with_fault(args, nullptr).status, 0);
    const std::string imported = read("IMPORTED.NY1");
    ASSERT_NE(imported, original);
    fail_every_step(args, restore, [&](const Result& r) {
        const std::string now = read("IMPORTED.NY1");
        if (r.status == 0) {
            EXPECT_EQ(now, imported);
        } else {
            EXPECT_TRUE(now == original || now == imported);
        }
        EXPECT_TRUE(!exists("IMPORTED.BKN") || read("IMPORTED.BKN") == original);
    });
    kill_every_step(args, restore, [&](bool) {
        const std::string now = read("IMPORTED.NY1");
        EXPECT_TRUE(now == original || now == imported);
        EXPECT_TRUE(!exists("IMPORTED.BKN") || read("IMPORTED.BKN") == original);
    });
}

// ------------------------------------------------------------ render -o

TEST_F(BatchWriters, RenderFailedOrKilledAtAnyStepKeepsTheOldFile)
{
    for (const char* out : {"out/PAGES.pdf", "out/PAGES.txt"}) {
        SCOPED_TRACE(out);
        const std::vector<std::string> args = {"render", "STREAM.PRN", "-o", out};
        const bool pdf = std::string(out).ends_with(".pdf");
        auto restore = [&] { write(out, "the old file"); };
        auto good = [&](const std::string& now) { return pdf ? whole_pdf(now) : now.find("Page two") != std::string::npos; };
        fail_every_step(args, restore, [&](const Result& r) {
            const std::string now = read(out);
            if (r.status == 0) {
                EXPECT_TRUE(good(now));
            } else {
                EXPECT_TRUE(now == "the old file" || good(now));
            }
        });
        kill_every_step(args, restore, [&](bool) {
            const std::string now = read(out);
            EXPECT_TRUE(now == "the old file" || good(now)) << now.size();
        });
    }
}

// A link planted where the old code put its fixed temporary name.
TEST_F(BatchWriters, RenderWritesThroughNoLink)
{
    write("victim", "not to be touched");
    fs::create_symlink(folder + "/victim", folder + "/out/PAGES.pdf.part");
    Result r = run_with_fault({"render", "STREAM.PRN", "-o", "out/PAGES.pdf"}, nullptr);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("victim"), "not to be touched");
    EXPECT_TRUE(whole_pdf(read("out/PAGES.pdf")));
}

// ------------------------------------------------------------ export -o

TEST_F(BatchWriters, ExportFailedOrKilledAtAnyStepKeepsTheOldFile)
{
    const std::vector<std::string> args = {"export", "JOINT.NY1", "-o", "out/JOINT.json"};
    ASSERT_EQ(run_with_fault(args, nullptr).status, 0);
    const std::string exported = read("out/JOINT.json");
    ASSERT_GT(exported.size(), 100u);
    auto restore = [&] { write("out/JOINT.json", "the old file"); };
    fail_every_step(args, restore, [&](const Result& r) {
        const std::string now = read("out/JOINT.json");
        if (r.status == 0) {
            EXPECT_EQ(now, exported);
        } else {
            EXPECT_TRUE(now == "the old file" || now == exported)
                << r.status << r.err << now.substr(0, 300);
        }
    });
    kill_every_step(args, restore, [&](bool) {
        const std::string now = read("out/JOINT.json");
        EXPECT_TRUE(now == "the old file" || now == exported);
    });
}

// A link planted at the temporary name the old code used (the name and the
// process number: anyone could predict it).
TEST_F(BatchWriters, ExportWritesThroughNoLink)
{
    write("victim", "not to be touched");
    Result r = run_with_fault({"export", "JOINT.NY1", "-o", "out/JOINT.json"}, nullptr, [&] {
        fs::create_symlink(folder + "/victim", folder + "/out/JOINT.json.tmp" + std::to_string(getpid()));
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("victim"), "not to be touched");
    EXPECT_NE(read("out/JOINT.json").find("\"forms\""), std::string::npos);
}

// One file for several returns: a return that fails leaves the old file.
TEST_F(BatchWriters, ExportOfSeveralToOneFileWritesAllOrNothing)
{
    write("DAMAGED.NY1", read("JOINT.NY1").substr(0, 100));
    write("out/ALL.csv", "the old file");
    Result r = run_with_fault({"export", "--format", "csv", "JOINT.NY1", "DAMAGED.NY1", "-o", "out/ALL.csv"}, nullptr);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("DAMAGED.NY1"), std::string::npos) << r.err;
    EXPECT_EQ(read("out/ALL.csv"), "the old file");
    Result good = run_with_fault({"export", "--format", "csv", "JOINT.NY1", "SIMPLE.NY1", "-o", "out/ALL.csv"}, nullptr);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(read("out/ALL.csv").find("SIMPLE.NY1"), std::string::npos);
}

// ------------------------------------------------------- the PDF sinks

TEST_F(BatchWriters, PdfSinksFailedOrKilledAtAnyStepKeepTheOldFile)
{
    // one named file that each job replaces
    {
        const std::vector<std::string> args = {"print", "SIMPLE.NY1", "--printer", "pdf:out/SIMPLE.pdf"};
        auto restore = [&] { write("out/SIMPLE.pdf", "the old file"); };
        fail_every_step(args, restore, [&](const Result& r) {
            const std::string now = read("out/SIMPLE.pdf");
            if (r.status == 0) {
                EXPECT_TRUE(whole_pdf(now));
            } else {
                EXPECT_TRUE(now == "the old file" || whole_pdf(now));
            }
        });
        kill_every_step(args, restore, [&](bool) {
            const std::string now = read("out/SIMPLE.pdf");
            EXPECT_TRUE(now == "the old file" || whole_pdf(now));
        });
    }
    // a new file in a folder for each job: nothing there but whole PDFs
    // (and, after a kill, the hidden temporary it was writing)
    {
        const std::vector<std::string> args = {"print", "SIMPLE.NY1", "--printer", "pdf:out/jobs/"};
        auto restore = [&] {
            fs::remove_all(folder + "/out/jobs");
            fs::create_directories(folder + "/out/jobs");
        };
        auto check_folder = [&](bool report_ok, int status) {
            int whole = 0;
            for (const auto& entry : fs::directory_iterator(folder + "/out/jobs")) {
                const std::string name = entry.path().filename().string();
                if (name[0] == '.') continue;
                EXPECT_TRUE(whole_pdf(read("out/jobs/" + name))) << name;
                ++whole;
            }
            if (report_ok && status == 0) {
                EXPECT_EQ(whole, 1);
            }
        };
        fail_every_step(args, restore, [&](const Result& r) { check_folder(true, r.status); });
        kill_every_step(args, restore, [&](bool) { check_folder(false, 0); });
    }
}

// ------------------------------------------------------- a full disk

// A file system that takes only so many bytes of a file: the writes past
// it fail, as on a full disk.
class SmallDisk {
public:
    explicit SmallDisk(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
};

// The PDF's last writes fail: every way to a PDF reports it and keeps the
// good file that was there.
TEST_F(BatchWriters, AFullDiskFailsEveryPdfAndKeepsTheOldOne)
{
    write("out/GOOD.pdf", "the good PDF");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* kept;  // the file that must keep its bytes; null: a folder that must stay empty
    } cases[] = {
        {"render -o", {"render", "STREAM.PRN", "-o", "out/GOOD.pdf"}, "out/GOOD.pdf"},
        {"pdf:F.pdf", {"print", "SIMPLE.NY1", "--printer", "pdf:out/GOOD.pdf"}, "out/GOOD.pdf"},
        {"pdf:DIR/", {"print", "SIMPLE.NY1", "--printer", "pdf:out/jobs/"}, nullptr},
        {"C:\\PRINTS", {"print", "SIMPLE.NY1"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder + "/out/jobs");
        fs::create_directories(folder + "/out/jobs");
        fs::remove_all(drive_c + "/PRINTS");
        Result r = run_with_fault(c.args, nullptr, [] { SmallDisk small(2000); });
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_FALSE(r.err.empty());
        if (c.kept) {
            EXPECT_EQ(read(c.kept), "the good PDF");
        } else {
            for (const std::string& dir : {folder + "/out/jobs", drive_c + "/PRINTS"}) {
                if (!fs::exists(dir)) continue;
                for (const auto& entry : fs::directory_iterator(dir))
                    ADD_FAILURE() << "left behind: " << entry.path();
            }
        }
    }
}

}  // namespace
