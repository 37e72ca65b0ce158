// The printer ports: the sink kinds a mapping text names, a job's single
// open and close, a port that is not ready, a job whose write fails, the
// --printer option and the Esc a key script gives to a busy check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

namespace printer = platform::printer;

// Maps a text to a zero-based printer port, sends whole jobs through open, write and close, and
// reads the host files back to compare what arrived. The mappings belong to the process, not to a
// test, so the fixture unmaps the ports before and after each test that uses them, and a fault
// plan set along the way has to be cleared again. The last tests need no ports: they hand
// arguments to the command line parser, then feed key scripts to a backend and check which keys a
// busy check sees and which are left for an ordinary wait.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrinterPorts : public ::testing::Test {
protected:
    std::filesystem::path root;
    void SetUp() override {
        char pattern[] = "/tmp/re91-ports-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        printer::unmap_all_ports();
    }
    void TearDown() override {
        printer::unmap_all_ports();
        // The "locked" folder one test makes needs no such repair: an ordinary user leaves it
        // empty, and removing an empty folder takes write access to its parent alone.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(root);
    }
    // For texts that must be accepted: a refusal is recorded as a failure here, with the error
    // text. Tests that expect a refusal call map_port themselves.
    bool map(int port, const std::string& text) {
        std::string error;
        const bool ok = printer::map_port(port, text, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // True when all three steps succeed. The close has its own statement so that a failed write
    // cannot skip it through the &&; otherwise the port would still hold the job when the next one
    // opens. A failed open has nothing to close.
    bool job(int port, const std::string& bytes) {
        if (!printer::open_job(port)) return false;
        const bool written = printer::write_job(
            port, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const bool closed = printer::close_job(port);
        return written && closed;
    }
};

TEST_F(PrinterPorts, EachSinkKindTakesAWholeJob) {
    struct Case {
        std::string text;  // %R stands for the test folder
        std::string output;
    };
    const std::vector<Case> table = {
        {"%R/out.prn", "out.prn"},
        {"|cat > %R/piped.prn", "piped.prn"},
        {"|tr a-z A-Z | cat > %R/upper.prn", "upper.prn"},
    };
    for (const Case& c : table) {
        std::string text = c.text;
        // Each search starts again at the front, which ends because the folder's name, built from
        // the mkdtemp pattern, holds no "%R" itself.
        for (std::size_t at; (at = text.find("%R")) != std::string::npos;)
            text.replace(at, 2, root.string());
        SCOPED_TRACE(text);
        ASSERT_TRUE(map(0, text));
        EXPECT_EQ(printer::port_status(0), printer::status_ready);
        EXPECT_TRUE(job(0, "first job\r\n"));
        std::string big(100000, 'x');  // more than a pipe holds at once
        EXPECT_TRUE(job(0, big + "end"));
        // 100003 bytes are expected; had the 11 bytes of the first job been kept, there would be
        // 100014. Reading straight after the job relies on close_job having waited for a piped
        // command to end.
        std::string got = read_all(root / c.output);
        // Each job replaces the output; the second one arrived whole.
        EXPECT_EQ(got.size(), big.size() + 3);
        EXPECT_EQ(got.substr(got.size() - 3), c.output == "upper.prn" ? "END" : "end");
    }
}

TEST_F(PrinterPorts, SinksThatCannotTakeAJobAreNotReady) {
    std::filesystem::create_directory(root / "locked");
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
    const bool root_user = ::geteuid() == 0;  // root writes anywhere
    // map_port accepts each of these texts, even where no job could run. "mapped" tells whether
    // the port has a sink afterwards, and "ready" must match both the status and what open_job
    // returns.
    struct Case {
        std::string text;
        bool mapped;
        bool ready;
    };
    // The command rows show how far the check looks: past a leading assignment such as LANG=C to
    // the command's own name, at a full path, and at ":", which the shell provides itself.
    const std::vector<Case> table = {
        {"", false, false},  // unmapped
        {(root / "no/such/folder/out.prn").string(), true, false},
        {(root / "locked/out.prn").string(), true, root_user},
        {"|re91-no-such-command-anywhere -x", true, false},
        {"|LANG=C re91-no-such-command-anywhere", true, false},
        {"|/bin/re91-not-there", true, false},
        {"|: nothing", true, true},
        {"|cat >/dev/null", true, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        std::string error;
        ASSERT_TRUE(printer::map_port(1, c.text, error)) << error;
        EXPECT_EQ(printer::port_mapped(1), c.mapped);
        EXPECT_EQ(printer::port_status(1) == printer::status_ready, c.ready);
        EXPECT_EQ(printer::open_job(1), c.ready);
        if (c.ready) {
            EXPECT_TRUE(printer::close_job(1));
        }
        // Holds on both paths, after a refused open and after a close, so the next row can map the
        // same port again.
        EXPECT_FALSE(printer::job_open(1));
    }
}

TEST_F(PrinterPorts, MappingTextsThatNameNoSinkAreRefused) {
    std::string error;
    EXPECT_FALSE(printer::map_port(0, "|", error));
    EXPECT_FALSE(printer::map_port(0, "|   ", error));
    EXPECT_FALSE(printer::map_port(0, root.string(), error));  // a folder
    EXPECT_FALSE(printer::map_port(4, "x", error));            // no LPT5
    // SetUp left the port unmapped, so this shows that a refused text leaves no mapping behind.
    EXPECT_FALSE(printer::port_mapped(0));
}

TEST_F(PrinterPorts, ACommandThatFailsOrStopsReadingFailsTheJob) {
    // The command reads all its input first, so the bytes are written without trouble and the exit
    // status 3 is what fails the job.
    ASSERT_TRUE(map(0, "|cat >/dev/null; exit 3"));
    EXPECT_FALSE(job(0, "bytes"));
    // It stops reading after 10 bytes: the rest cannot be written.
    ASSERT_TRUE(map(0, "|head -c 10 > " + (root / "cut.prn").string()));
    // 1 << 20 is 1048576 bytes, far more than a pipe holds, so writing is still going on when the
    // reader ends. By default such a write raises SIGPIPE, which would kill the test program; the
    // job has to report false instead.
    EXPECT_FALSE(job(0, std::string(1 << 20, 'y')));
    EXPECT_EQ(read_all(root / "cut.prn"), std::string(10, 'y'));
    // The port is free for the next job.
    ASSERT_TRUE(map(0, "|cat > " + (root / "next.prn").string()));
    EXPECT_TRUE(job(0, "next"));
    EXPECT_EQ(read_all(root / "next.prn"), "next");
}

TEST_F(PrinterPorts, AFileThatVanishesUnderTheJobFailsIt) {
    ASSERT_TRUE(map(2, (root / "sub" / "out.prn").string()));
    // The status is worked out anew at each call: the same mapping turns ready once the folder
    // exists, without being mapped again.
    EXPECT_EQ(printer::port_status(2), printer::status_not_ready);
    std::filesystem::create_directory(root / "sub");
    EXPECT_EQ(printer::port_status(2), printer::status_ready);
    EXPECT_TRUE(job(2, "x"));
    // Writes to /dev/full fail: a full disk under the job.
    if (std::filesystem::exists("/dev/full")) {
        ASSERT_TRUE(map(3, "/dev/full"));
        EXPECT_EQ(printer::port_description(3), "the device /dev/full");
        ASSERT_TRUE(printer::open_job(3));
        std::string block(20000, 'z');
        EXPECT_FALSE(printer::write_job(3, reinterpret_cast<const uint8_t*>(block.data()),
                                        block.size()));
        // A failed job stays failed: one more byte is refused too, and the close reports the
        // failure again.
        EXPECT_FALSE(printer::write_job(3, reinterpret_cast<const uint8_t*>("a"), 1));
        EXPECT_FALSE(printer::close_job(3));
    }
}

// A file sink takes each job whole or keeps the last one: a job that fails
// at any step (a full disk, a failing flush) leaves the last job's file, a
// link at the file's name is replaced, not written through, and a named
// pipe is written as a device.
TEST_F(PrinterPorts, AFileSinkKeepsTheLastJobUntilTheNextIsWhole) {
    namespace dos = platform::dos;
    const std::filesystem::path out = root / "out.prn";
    ASSERT_TRUE(map(0, out.string()));
    ASSERT_TRUE(job(0, "the last job"));
    // FaultOp::flush_directory does not belong here: it comes after the rename, when the new file
    // already has the name, as the durable file tests show.
    const dos::FaultOp ops[] = {dos::FaultOp::create, dos::FaultOp::flush, dos::FaultOp::close,
                                dos::FaultOp::rename};
    for (dos::FaultOp op : ops) {
        SCOPED_TRACE(static_cast<int>(op));
        dos::set_fault_plan({op, 1, EIO, false});
        EXPECT_FALSE(job(0, "a job that fails"));
        dos::clear_fault_plan();
        EXPECT_EQ(read_all(out), "the last job");
    }
    // The single entry is out.prn, so the failed jobs left no temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);

    std::ofstream(root / "victim") << "not a print file";
    std::filesystem::remove(out);
    std::filesystem::create_symlink(root / "victim", out);
    EXPECT_TRUE(job(0, "the next job"));
    // Both reads are needed: the victim unchanged shows nothing went through the link, and the new
    // text under out.prn shows the job was not simply lost.
    EXPECT_EQ(read_all(root / "victim"), "not a print file");
    EXPECT_EQ(read_all(out), "the next job");

    const std::filesystem::path fifo = root / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(map(1, fifo.string()));
    // No job is sent: a plain open of a named pipe for writing waits for a reader, and there is
    // none here.
    EXPECT_EQ(printer::port_description(1), "the device " + fifo.string());
}

// A registered kind is recognised by its prefix before the built-in ones.
class MemorySink final : public printer::Sink {
public:
    // Static because map_port makes and keeps the sink, so the test has no object to ask. All
    // instances share it, and open() empties it for each job.
    static inline std::string last;
    explicit MemorySink(std::string name) : name_(std::move(name)) {}
    bool ready() override { return true; }
    bool open() override { last.clear(); return true; }
    bool write(const uint8_t* b, std::size_t n) override {
        last.append(reinterpret_cast<const char*>(b), n);
        return true;
    }
    // The mark added here shows in the result that the job was closed, how often, and by which
    // sink.
    bool close() override { last += "|" + name_; return true; }
    std::string describe() const override { return "memory " + name_; }
private:
    std::string name_;
};

// Gets the text after the prefix, "one" for "mem:one" and an empty one for "mem:". A null return
// refuses the mapping, and map_port hands the error text on to its caller.
std::unique_ptr<printer::Sink> make_memory(const std::string& text, std::string& error) {
    if (text.empty()) {
        error = "mem: needs a name";
        return nullptr;
    }
    return std::make_unique<MemorySink>(text);
}

TEST_F(PrinterPorts, RegisteredKindsComeFirst) {
    printer::register_sink_kind("mem:", make_memory);
    ASSERT_TRUE(map(0, "mem:one"));
    EXPECT_EQ(printer::port_description(0), "memory one");
    EXPECT_TRUE(job(0, "abc"));
    // open() empties the string, write() adds "abc" and close() adds "|one"; a second close would
    // show as another "|one".
    EXPECT_EQ(MemorySink::last, "abc|one");
    std::string error;
    EXPECT_FALSE(printer::map_port(0, "mem:", error));
    EXPECT_EQ(error, "mem: needs a name");
}

TEST(PrinterOption, MapsPortsAndRefusesBadTexts) {
    // Returns -1 when the program would carry on, otherwise the exit status. The argv pointers are
    // taken after the program name is inserted, since inserting moves the strings they point into.
    auto parse = [](std::vector<std::string> args, platform::Options& out) {
        args.insert(args.begin(), "re91");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        bool exit_now = false;
        const int status = platform::parse_command_line(static_cast<int>(argv.size()),
                                                        argv.data(), out, exit_now);
        return exit_now ? status : -1;
    };
    platform::Options o;
    EXPECT_EQ(parse({"--printer", "LPT2=|lp -o raw", "--printer=lpt4=/tmp/x.prn",
                     "--printer", "LPT1="},
                    o),
              -1);
    // LPTn becomes port n - 1, in either letter case, and both spellings of the option count.
    // "LPT1=" is kept as an entry with an empty sink, the text that unmaps a port.
    ASSERT_EQ(o.printers.size(), 3u);
    EXPECT_EQ(o.printers[0].port, 1);
    EXPECT_EQ(o.printers[0].sink, "|lp -o raw");
    EXPECT_EQ(o.printers[1].port, 3);
    EXPECT_EQ(o.printers[2].sink, "");
    // The last two have a good port name but a sink text that map_port would refuse, a bare "|"
    // and a folder, so the sink is checked while parsing as well.
    for (const char* bad : {"LPT5=x", "LPT0=x", "PRN=x", "LPT1", "LPT1:x", "LPT1=|", "LPT1=/tmp"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse({"--printer", bad}, o), 2);
    }
}

// ------------------------------------------------------------ busy checks

struct Busy {
    platform::VideoPage page;
    // The backend writes here through the pointer it is given, so this is declared before it and
    // outlives it when the members are destroyed in reverse order.
    std::string dumps;
    std::unique_ptr<platform::Backend> backend;
    explicit Busy(const std::string& script) {
        std::string error;
        backend = platform::make_script_backend(script, &dumps, &error);
        EXPECT_TRUE(backend) << error;
    }
};

TEST(BusyCheck, OnlyAnEscJobTokenReachesIt) {
    Busy b("a<Esc-job:3>b<Esc-job>");
    platform::Backend& k = *b.backend;
    // An ordinary key waits for the program's next wait.
    EXPECT_FALSE(k.key_waiting_while_busy(b.page));
    EXPECT_EQ(k.read_key_byte(b.page), 'a');
    // The count starts once 'a' has been read: the check made while 'a' was still in front does
    // not use up one of the three.
    EXPECT_FALSE(k.key_waiting_while_busy(b.page));
    EXPECT_FALSE(k.key_waiting_while_busy(b.page));
    EXPECT_TRUE(k.key_waiting_while_busy(b.page));  // the third check
    EXPECT_EQ(k.read_key_byte(b.page), 27);
    // The Esc has been read and 'b' is next, an ordinary key that a busy check leaves alone.
    EXPECT_FALSE(k.key_waiting_while_busy(b.page));
    EXPECT_EQ(k.read_key_byte(b.page), 'b');
    // A token no busy check took is passed over by a wait.
    EXPECT_THROW(k.read_key_byte(b.page), platform::KeysExhausted);
}

TEST(BusyCheck, WaitsPassOverTokensAndDumpsBeforeATokenShowTheWork) {
    Busy b("<Esc-job>x<dump><Esc-job>");
    platform::Backend& k = *b.backend;
    // The token in front is no key to an ordinary wait, and the 'x' behind it shows up only after
    // a call to idle.
    EXPECT_FALSE(k.key_waiting(b.page));
    k.idle(b.page);
    EXPECT_TRUE(k.key_waiting(b.page));
    EXPECT_EQ(k.read_key_byte(b.page), 'x');
    b.page.cells[0][0].ch = 'P';  // "Printing page ..."
    EXPECT_TRUE(k.key_waiting_while_busy(b.page));
    // The dump was taken inside the busy check, on the way to the token, so it holds the letter
    // put on the page just before.
    EXPECT_EQ(b.dumps.substr(17, 1), "P");
    EXPECT_EQ(k.read_key_byte(b.page), 27);
}

TEST(BusyCheck, BadTokensAreUnknownKeys) {
    for (const char* bad : {"<Esc-job:>", "<Esc-job:0>", "<Esc-job:x>", "<Esc-jobs>"}) {
        std::string error;
        EXPECT_FALSE(platform::make_script_backend(bad, nullptr, &error)) << bad;
    }
    std::string error;
    // The token's name may be in lower case, and a count of nine digits is still accepted.
    EXPECT_TRUE(platform::make_script_backend("<esc-job:123456789>", nullptr, &error)) << error;
}

}  // namespace
