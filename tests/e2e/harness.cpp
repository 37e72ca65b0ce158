// The end-to-end harness: a temporary drive, the program run headless, and
// its dump file split into screens.
#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

// A file that can't be opened reads as an empty string, so callers can't tell a missing file from
// an empty one.
static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The characters of a UTF-8 row, one string per cell.
static std::vector<std::string> cells(const std::string& row)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < row.size();) {
        unsigned char c = static_cast<unsigned char>(row[i]);
        // The lead byte gives the length of the character: 0x41 stands alone, while 0xE2 falls
        // below 0xF0 and takes three bytes. Columns therefore count characters, not bytes.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(row.substr(i, n));
        i += n;
    }
    return out;
}

std::string Screen::text(int row, int from, int to) const
{
    // A row outside the screen gives an empty string and columns past the row's end are left out,
    // but from must be at least 1, since col - 1 is used as an index.
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    std::vector<std::string> c = cells(rows[static_cast<std::size_t>(row - 1)]);
    std::string out;
    for (int col = from; col <= to && col <= static_cast<int>(c.size()); ++col)
        out += c[static_cast<std::size_t>(col - 1)];
    return out;
}

bool Screen::contains(const std::string& needle) const { return all().find(needle) != std::string::npos; }

std::string Screen::all() const
{
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

Session::Session()
{
    // A writable array, because mkdtemp puts the generated name in place of the X's.
    char pattern[] = "/tmp/re91-e2e-XXXXXX";
    scratch_ = mkdtemp(pattern);
    drive_c_ = scratch_ + "/c";
    fs::create_directories(drive_c_);
}

Session::~Session()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
}

RunResult Session::run(const std::string& keys, const std::vector<std::string>& args, bool attrs) const
{
    std::string keys_path = scratch_ + "/keys.txt";
    std::string screen_path = scratch_ + "/screen.txt";
    std::string err_path = scratch_ + "/stderr.txt";
    {
        // The inner block closes the stream, so the keys are written out before the program
        // starts.
        std::ofstream out(keys_path, std::ios::binary);
        out << keys;
    }
    std::vector<std::string> argv = {RE91_PROGRAM, "--drive", "C=" + drive_c_, "--clock",
                                     "04/15/92 09:30", "--keys", keys_path, "--screen",
                                     screen_path};
    if (attrs) argv.push_back("--screen-attrs");
    for (const std::string& a : args) argv.push_back(a);

    RunResult result;
    pid_t pid = fork();
    if (pid == 0) {
        // These pointers lead into argv's strings, which must stay unchanged until execv; the null
        // pointer ends the list.
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        if (!freopen(err_path.c_str(), "w", stderr)) _exit(127);
        if (!freopen("/dev/null", "r", stdin)) _exit(127);
        // The program starts with the three standard descriptors alone, as
        // from a shell: whatever else it holds it opened itself.
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        execv(raw[0], raw.data());
        // Reached only if execv fails; _exit leaves without running the test process's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal is told as a shell does: signal 6 gives 134.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.stderr_text = slurp(err_path);

    std::istringstream dump(slurp(screen_path));
    std::string line;
    while (std::getline(dump, line)) {
        // Rows after a header are taken by count, 25 of text and, with attrs, 25 more, so their
        // content is never tested for a header.
        if (line.rfind("=== screen ", 0) != 0) continue;
        Screen screen;
        for (int r = 0; r < 25 && std::getline(dump, line); ++r) screen.rows.push_back(line);
        if (attrs)
            for (int r = 0; r < 25 && std::getline(dump, line); ++r) screen.attrs.push_back(line);
        result.screens.push_back(screen);
    }
    return result;
}

std::string Session::read_file(const std::string& name) const { return slurp(drive_c_ + "/" + name); }

bool Session::file_exists(const std::string& name) const { return fs::exists(drive_c_ + "/" + name); }

void Session::write_file(const std::string& name, const std::string& bytes) const
{
    // Replaces an existing file; its folder must already exist, as the stream creates none.
    std::ofstream out(drive_c_ + "/" + name, std::ios::binary);
    out << bytes;
}

}  // namespace e2e
