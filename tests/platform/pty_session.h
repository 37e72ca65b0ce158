// The real program run on a pseudo-terminal: the child gets the slave side
// as its controlling terminal, the test writes keys to the master side and
// reads back what the program draws. Every wait has a deadline, so a test
// fails with the output seen so far instead of hanging.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pty_session {

// Generous: a loaded machine may take a while to start the program.
constexpr int default_deadline_ms = 5000;

inline long long now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Control bytes shown as \xNN so a failure message stays readable.
inline std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            out += "\\n\n";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Just enough of a terminal to read the program's frames back: cursor
// moves, clears, the alternate screen, UTF-8 text; colours are skipped.
// The frame diff leaves unchanged cells out, so words reach the terminal
// in pieces and only the screen they build can be searched.
// The state letter of /proc/PID/stat ('T' when stopped), or 0.
inline char process_state(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return 0;
    char buffer[512];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    // The command name in parentheses may hold blanks: look after the last ')'.
    const char* close = std::strrchr(buffer, ')');
    return close != nullptr && close[1] == ' ' ? close[2] : 0;
}

// Waits until the process is in `state`; false when the deadline passed.
inline bool wait_for_state(pid_t pid, char state, int deadline_ms = default_deadline_ms) {
    const long long end = now_ms() + deadline_ms;
    while (process_state(pid) != state) {
        if (now_ms() >= end) return false;
        struct timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

class ScreenModel {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    ScreenModel() { clear(normal_); clear(alternate_); }

    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B) {
                i = escape(bytes, i);
            } else if (c == '\r') {
                column_ = 0;
                ++i;
            } else if (c == '\n') {
                line_feed();
                ++i;
            } else if (c < 0x20) {
                ++i;
            } else {
                std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (i + length > bytes.size()) length = bytes.size() - i;
                put(bytes.substr(i, length));
                i += length;
            }
        }
    }

    bool on_alternate() const { return on_alternate_; }
    // One row (0-based) of the screen in use, or of the normal screen.
    std::string row(int r, bool normal = false) const {
        const Grid& grid = normal ? normal_ : current();
        std::string out;
        for (const std::string& glyph : grid[static_cast<std::size_t>(r)]) out += glyph;
        return out;
    }
    bool contains(const std::string& text, bool normal = false) const {
        for (int r = 0; r < rows; ++r)
            if (row(r, normal).find(text) != std::string::npos) return true;
        return false;
    }
    std::string dump(bool normal = false) const {
        std::string out;
        for (int r = 0; r < rows; ++r) out += row(r, normal) + "\n";
        return out;
    }

private:
    using Grid = std::vector<std::vector<std::string>>;

    static void clear(Grid& grid) {
        grid.assign(rows, std::vector<std::string>(columns, " "));
    }
    Grid& current() { return on_alternate_ ? alternate_ : normal_; }
    const Grid& current() const { return on_alternate_ ? alternate_ : normal_; }

    // Down a row; at the bottom the screen scrolls up.
    void line_feed() {
        if (row_ < rows - 1) {
            ++row_;
            return;
        }
        Grid& grid = current();
        grid.erase(grid.begin());
        grid.push_back(std::vector<std::string>(columns, " "));
    }

    void put(const std::string& glyph) {
        if (column_ >= columns) {  // wrapped, as a terminal with wrapping on would
            column_ = 0;
            line_feed();
        }
        current()[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = glyph;
        ++column_;
    }

    // Acts on the sequence at bytes[i] (an Esc); the index after it.
    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (i + 1 >= bytes.size()) return bytes.size();
        if (bytes[i + 1] != '[') return i + 2;
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
        if (j >= bytes.size()) return bytes.size();
        const char final_byte = bytes[j];
        if (final_byte == 'H') {
            int r = 1;
            int c = 1;
            std::sscanf(params.c_str(), "%d;%d", &r, &c);
            row_ = r < 1 ? 0 : r > rows ? rows - 1 : r - 1;
            column_ = c < 1 ? 0 : c > columns ? columns - 1 : c - 1;
        } else if (final_byte == 'J' && params == "2") {
            clear(current());
        } else if ((final_byte == 'h' || final_byte == 'l') && params == "?1049") {
            // The normal screen's cursor is saved on the way in and put back
            // on the way out.
            if (final_byte == 'h' && !on_alternate_) {
                saved_row_ = row_;
                saved_column_ = column_;
                clear(alternate_);
            } else if (final_byte == 'l' && on_alternate_) {
                row_ = saved_row_;
                column_ = saved_column_;
            }
            on_alternate_ = final_byte == 'h';
        }
        return j + 1;
    }

    Grid normal_;
    Grid alternate_;
    bool on_alternate_ = false;
    int row_ = 0;
    int column_ = 0;
    int saved_row_ = 0;
    int saved_column_ = 0;
};

class PtySession {
public:
    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    ~PtySession() {
        if (pid_ > 0 && !exited_) {
            // A job of the session leader would outlive it, perhaps stopped.
            const pid_t job = master_ >= 0 ? ::tcgetpgrp(master_) : -1;
            if (job > 1 && job != pid_ && job != ::getpgrp()) ::kill(-job, SIGKILL);
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    // Opens the pair; an empty text on success, else why it failed.
    std::string open_pty(int columns, int rows) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) return std::string("posix_openpt: ") + std::strerror(errno);
        if (::grantpt(master_) != 0) return std::string("grantpt: ") + std::strerror(errno);
        if (::unlockpt(master_) != 0) return std::string("unlockpt: ") + std::strerror(errno);
        const char* name = ::ptsname(master_);
        if (name == nullptr) return std::string("ptsname: ") + std::strerror(errno);
        slave_name_ = name;
        // Held open here too: the termios stay readable after the child ends,
        // and the master never sees a hang-up while a test still reads.
        slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ < 0) return std::string("open ") + slave_name_ + ": " + std::strerror(errno);
        if (!resize(columns, rows)) return std::string("TIOCSWINSZ: ") + std::strerror(errno);
        return std::string();
    }

    bool resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        return ::ioctl(master_, TIOCSWINSZ, &size) == 0;
    }

    bool slave_modes(termios& modes) const { return ::tcgetattr(slave_, &modes) == 0; }

    // Starts the program with the pty as its terminal; false when fork fails.
    // With job_control the program runs as the foreground job of a small
    // session leader, as under a shell: then Ctrl-Z really stops it (a
    // session leader's own group is orphaned and never stops), pid() is the
    // leader and foreground_group() the program.
    bool start(const std::vector<std::string>& args, bool job_control = false) {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& arg : copy) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string tty = slave_name_;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on.
            ::setsid();
            const int fd = ::open(tty.c_str(), O_RDWR);  // becomes the controlling tty
            if (fd < 0) ::_exit(126);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (fd > 2) ::close(fd);
            ::close(master_);
            ::close(slave_);
            rlimit no_core{0, 0};  // the fault signals must not leave core files
            ::setrlimit(RLIMIT_CORE, &no_core);
            if (job_control) {
                const pid_t job = ::fork();
                if (job < 0) ::_exit(125);
                if (job > 0) {
                    ::setpgid(job, job);
                    int status = 0;
                    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
                    }
                    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                }
                ::setpgid(0, 0);
                // Taking the terminal from the background would stop us.
                sigset_t block, old;
                sigemptyset(&block);
                sigaddset(&block, SIGTTOU);
                ::sigprocmask(SIG_BLOCK, &block, &old);
                ::tcsetpgrp(0, ::getpid());
                ::sigprocmask(SIG_SETMASK, &old, nullptr);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return true;
    }

    // The terminal's foreground process group as the master side sees it.
    pid_t foreground_group() const { return ::tcgetpgrp(master_); }

    pid_t pid() const { return pid_; }

    bool send(const std::string& bytes) {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads what is there, waiting at most timeout_ms for the first bytes.
    void read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return;
        if (!(p.revents & POLLIN)) {
            if (p.revents & (POLLHUP | POLLERR)) {
                // Nothing more will come; do not spin on it.
                struct timespec pause{0, 10 * 1000 * 1000};
                ::nanosleep(&pause, nullptr);
            }
            return;
        }
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }

    // Waits until `needle` appears at or after `from` in the output; its
    // position, or npos when the deadline passed first.
    std::size_t wait_for(const std::string& needle, std::size_t from = 0,
                         int deadline_ms = default_deadline_ms) {
        const long long end = now_ms() + deadline_ms;
        for (;;) {
            const std::size_t at = from <= output_.size() ? output_.find(needle, from) : std::string::npos;
            if (at != std::string::npos) return at;
            const long long left = end - now_ms();
            if (left <= 0) return std::string::npos;
            read_some(static_cast<int>(left < 100 ? left : 100));
        }
    }

    // Waits for the child to end while draining its output; false when the
    // deadline passed first.
    bool wait_exit(int& status, int deadline_ms = default_deadline_ms) {
        const long long end = now_ms() + deadline_ms;
        for (;;) {
            const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                // The slave is still open here, so what was written stays.
                for (int i = 0; i < 50; ++i) {
                    const std::size_t before = output_.size();
                    read_some(20);
                    if (output_.size() == before) break;
                }
                status = status_;
                return true;
            }
            if (now_ms() >= end) return false;
            read_some(50);
        }
    }

    // The screen the output so far builds.
    ScreenModel screen() const {
        ScreenModel model;
        model.feed(output_);
        return model;
    }

    // Waits until the screen in use shows `text` in one row; false when the
    // deadline passed first.
    bool wait_for_screen(const std::string& text, int deadline_ms = default_deadline_ms) {
        const long long end = now_ms() + deadline_ms;
        for (;;) {
            if (screen().contains(text)) return true;
            const long long left = end - now_ms();
            if (left <= 0) return false;
            read_some(static_cast<int>(left < 100 ? left : 100));
        }
    }

    // The terminal window closes: the master side goes, and with the
    // test's own slave descriptor gone too the program's terminal hangs up.
    void close_terminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        slave_ = master_ = -1;
    }

    const std::string& output() const { return output_; }
    std::string seen() const {
        return "screen so far:\n" + screen().dump() + "output so far:\n" + printable(output_);
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
};

}  // namespace pty_session
