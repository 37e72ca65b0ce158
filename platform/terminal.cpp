// The terminal backend: the page shown on a real terminal in raw mode on
// the alternate screen, keys read through the key decoder. Only the cells
// that changed since the last frame are written, and only when the program
// is about to wait for a key. The terminal is put back the way it was on
// every way out, signals included.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

// The character set of the locale the variables name: the first one set of
// LC_ALL, LC_CTYPE and LANG, as the C library chooses, and the part of its
// name after the dot ("en_US.UTF-8", "de_DE.utf8@euro"), or the whole name.
bool locale_named_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    for (const char* value : {lc_all, lc_ctype, lang}) {
        if (value != nullptr && value[0] != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) return false;
    std::string set = name;
    const std::size_t dot = set.find('.');
    if (dot != std::string::npos) set.erase(0, dot + 1);
    const std::size_t at = set.find('@');
    if (at != std::string::npos) set.erase(at);
    for (char& c : set) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return set == "UTF-8" || set == "UTF8";
}

namespace {

// How long the key wait sleeps before the program gets another look (its
// clock shows minutes).
constexpr int idle_wait_ms = 200;
constexpr int64_t busy_look_interval_ms = 5;
constexpr int input_chunk = 256;

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Also the bytes written from signal handlers: a plain constant.
constexpr char restore_sequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr char small_notice[] = "re91 needs a terminal of 80 x 25 or more";

// Everything the signal handlers touch; they only set flags, wake the key
// wait through the pipe, and put the terminal back.
struct TerminalState {
    int in_fd = 0;
    int out_fd = 1;
    termios saved{};
    bool saved_valid = false;
    volatile sig_atomic_t raw_active = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t terminating = 0;  // the signal that asked the program to end
    void (*termination_hook)() = nullptr;
    int wake_read = -1;
    int wake_write = -1;
    bool handlers_installed = false;
};

TerminalState terminal;

void write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone; nothing more can be shown
        }
    }
}

// Async-signal-safe: write() and tcsetattr() only.
void restore_terminal() {
    if (!terminal.raw_active) return;
    terminal.raw_active = 0;
    const int saved_errno = errno;
    std::size_t length = sizeof restore_sequence - 1;
    const char* p = restore_sequence;
    while (length > 0) {
        const ssize_t n = ::write(terminal.out_fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<std::size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            break;
        }
    }
    if (terminal.saved_valid) ::tcsetattr(terminal.in_fd, TCSANOW, &terminal.saved);
    errno = saved_errno;
}

void wake() {
    if (terminal.wake_write >= 0) {
        const int saved_errno = errno;
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(terminal.wake_write, &b, 1);
        errno = saved_errno;
    }
}

void on_resize(int) {
    terminal.resized = 1;
    wake();
}

void on_continue(int) {
    terminal.continued = 1;
    wake();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(sig, &action, nullptr);
}

// Ctrl-Z: put the terminal back, stop, and on the way back in ask the key
// wait to take the terminal again and redraw everything.
void on_suspend(int) {
    const int saved_errno = errno;
    restore_terminal();
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the stop happens here
    install(SIGTSTP, on_suspend, SA_RESTART);
    terminal.continued = 1;
    wake();
    errno = saved_errno;
}

// Termination and faults: put the terminal back, then end the way the
// signal would have ended the process.
void on_fatal(int sig) {
    restore_terminal();
    install(sig, SIG_DFL, 0);
    ::raise(sig);
}

// SIGTERM and SIGHUP: the key wait lets the program keep its work first. A
// second one, or one without a hook, ends the process at once; but a lost
// terminal hangs up twice (the kernel's signal and the read that ends), so
// a SIGHUP while the program is already ending is passed over and the
// recovery file gets written whole.
void on_terminate(int sig) {
    if (terminal.terminating != 0 && sig == SIGHUP) return;
    if (terminal.termination_hook == nullptr || terminal.terminating != 0) {
        on_fatal(sig);
        return;
    }
    terminal.terminating = sig;
    wake();
}

// The program's hook, then the end the signal would have made.
[[noreturn]] void end_by_signal(int sig) {
    if (terminal.terminating == 0) terminal.terminating = sig;
    void (*hook)() = terminal.termination_hook;
    terminal.termination_hook = nullptr;
    if (hook != nullptr) hook();
    restore_terminal();
    install(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    std::_Exit(1);
}

void restore_at_exit() { restore_terminal(); }

void install_handlers() {
    if (terminal.handlers_installed) return;
    terminal.handlers_installed = true;
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGTSTP, on_suspend, SA_RESTART);
    for (int sig : {SIGTERM, SIGHUP}) install(sig, on_terminate, SA_RESTART);
    for (int sig : {SIGINT, SIGQUIT})
        install(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        install(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
    std::atexit(restore_at_exit);
}

int64_t now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// BIOS colour numbers run blue-green-red, ANSI ones red-green-blue.
constexpr int ansi_of_bios[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    char buffer[12];
    const int length = std::snprintf(buffer, sizeof buffer, "%d", n);
    out.append(buffer, static_cast<std::size_t>(length));
}

void append_move(std::string& out, int row, int column, const RenderPlace& place = {}) {
    out += "\x1b[";
    append_number(out, row + place.row_offset + 1);
    out += ';';
    append_number(out, column + place.column_offset + 1);
    out += 'H';
}

// Whether the locale's character set is UTF-8; the locale is put back as
// it was, so nothing else of the program sees it. A locale the C library
// cannot load (not generated on this machine, or not readable by a static
// program) is judged by its name, as the terminal was set up by it.
bool locale_is_utf8() {
    const char* current = ::setlocale(LC_CTYPE, nullptr);
    const std::string kept = current != nullptr ? current : "C";
    bool utf8 = false;
    if (::setlocale(LC_CTYPE, "") != nullptr) {
        std::string set = ::nl_langinfo(CODESET);
        for (char& c : set) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        utf8 = set == "UTF-8" || set == "UTF8";
    } else {
        utf8 = locale_named_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    }
    ::setlocale(LC_CTYPE, kept.c_str());
    return utf8;
}

class TerminalBackend final : public Backend {
public:
    TerminalBackend() { enter(); }
    ~TerminalBackend() override { restore_terminal(); }

    bool key_waiting(const VideoPage& page) override {
        service();
        present(page);
        pump(0);
        return !queue_.empty();
    }

    // A print job asks before every byte; the terminal is looked at every
    // few milliseconds only, so the job does not spend its time drawing.
    bool key_waiting_while_busy(const VideoPage& page) override {
        if (!queue_.empty()) return true;
        const int64_t now = now_ms();
        if (now - last_busy_look_ms_ < busy_look_interval_ms) return false;
        last_busy_look_ms_ = now;
        return key_waiting(page);
    }

    int read_key_byte(const VideoPage& page) override {
        while (queue_.empty()) {
            service();
            present(page);
            pump(decoder_wait_ms(decoder_, now_ms()));
        }
        return queue_.pop();
    }

    void show(const VideoPage& page) override { present(page); }

    void idle(const VideoPage& page) override {
        service();
        present(page);
        if (!queue_.empty()) return;
        int wait = decoder_wait_ms(decoder_, now_ms());
        if (wait < 0 || wait > idle_wait_ms) wait = idle_wait_ms;
        pump(wait);
    }

    uint16_t shift_flags() override { return 0; }  // a terminal never tells

    void bell() override { write_all(terminal.out_fd, "\a", 1); }

    void finish(const VideoPage& page, int /*status*/) override {
        restore_terminal();
        // The last screen (the farewell on a normal end, the message of a
        // fatal one) stays readable on the normal screen.
        const std::string text = farewell_text(page);
        write_all(terminal.out_fd, text.data(), text.size());
    }

    void suspend_for_exec() override { restore_terminal(); }

    void resume_after_exec() override { enter(); }

private:
    int64_t last_busy_look_ms_ = 0;
    void enter() {
        if (!terminal.saved_valid && ::tcgetattr(terminal.in_fd, &terminal.saved) == 0)
            terminal.saved_valid = true;
        install_handlers();
        if (terminal.saved_valid) {
            termios raw = terminal.saved;
            raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                  IGNCR | ICRNL | IXON);
            raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
            raw.c_cflag |= CS8;
            // Signals stay on for Ctrl-Z only; Ctrl-C and Ctrl-\ are keys.
            raw.c_cc[VINTR] = _POSIX_VDISABLE;
            raw.c_cc[VQUIT] = _POSIX_VDISABLE;
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            ::tcsetattr(terminal.in_fd, TCSAFLUSH, &raw);
        }
        write_all(terminal.out_fd, enter_sequence, sizeof enter_sequence - 1);
        terminal.raw_active = 1;
        shown_ = Frame{};
        query_size();
    }

    void query_size() {
        winsize size{};
        if (::ioctl(terminal.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            too_small_ = size.ws_col < screen_columns || size.ws_row < screen_rows;
            width_ = size.ws_col;
            // A larger window shows the page in its middle.
            place_.row_offset = too_small_ ? 0 : (size.ws_row - screen_rows) / 2;
            place_.column_offset = too_small_ ? 0 : (size.ws_col - screen_columns) / 2;
        } else {
            too_small_ = false;  // size unknown: assume it fits
            width_ = screen_columns;
            place_.row_offset = place_.column_offset = 0;
        }
        notice_shown_ = false;
    }

    // Acts on what the signal handlers noted.
    void service() {
        if (terminal.terminating) end_by_signal(terminal.terminating);
        // Back from a stop: whoever had the terminal meanwhile may have
        // changed its modes and its screen, so take it again from scratch.
        if (terminal.continued) {
            terminal.continued = 0;
            enter();
        }
        if (terminal.resized) {
            terminal.resized = 0;
            query_size();
            write_all(terminal.out_fd, "\x1b[0m\x1b[2J", 8);
            shown_ = Frame{};
        }
    }

    void present(const VideoPage& page) {
        if (!terminal.raw_active) return;
        out_.clear();
        if (too_small_) {
            if (notice_shown_) return;
            notice_shown_ = true;
            out_ = "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
            const std::size_t length = sizeof small_notice - 1;
            out_.append(small_notice, width_ < static_cast<int>(length) ? static_cast<std::size_t>(width_) : length);
            shown_ = Frame{};
        } else {
            render_frame(page, shown_, out_, place_);
        }
        if (!out_.empty()) write_all(terminal.out_fd, out_.data(), out_.size());
    }

    // Waits up to timeout_ms (-1: without end) for input or a signal, and
    // decodes what came.
    void pump(int timeout_ms) {
        pollfd fds[2] = {{terminal.in_fd, POLLIN, 0}, {terminal.wake_read, POLLIN, 0}};
        const int count = terminal.wake_read >= 0 ? 2 : 1;
        const int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
        if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (::read(terminal.wake_read, drain, sizeof drain) > 0) {
            }
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            uint8_t buffer[input_chunk];
            const ssize_t n = ::read(terminal.in_fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) hang_up();
            const int64_t now = now_ms();
            for (ssize_t i = 0; i < n; ++i) decoder_feed(decoder_, buffer[i], now, events_);
        }
        decoder_poll(decoder_, now_ms(), events_);
        // Keys typed while the notice hides the screen would act blind.
        if (!too_small_)
            for (const keys::KeyEvent& key : events_) queue_.push(key);
        events_.clear();
    }

    // The terminal went away: nothing can be read or shown any more.
    [[noreturn]] void hang_up() { end_by_signal(SIGHUP); }

    keys::Decoder decoder_;
    std::vector<keys::KeyEvent> events_;
    KeyQueue queue_;
    Frame shown_;
    std::string out_;
    bool too_small_ = false;
    bool notice_shown_ = false;
    RenderPlace place_{0, 0, !locale_is_utf8()};
    int width_ = screen_columns;
};

}  // namespace

std::string sgr_of_attribute(uint8_t attr) {
    std::string out = "\x1b[0;";
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    append_number(out, (fg < 8 ? 30 : 90) + ansi_of_bios[fg & 7]);
    out += ';';
    append_number(out, 40 + ansi_of_bios[bg]);
    if (attr & 0x80) out += ";5";
    out += 'm';
    return out;
}

namespace {

// The SGR that takes a terminal from one attribute to another, naming only
// what differs: the foreground, the background, the blink.
void append_attribute_change(std::string& out, uint8_t from, uint8_t to) {
    out += "\x1b[";
    bool first = true;
    auto part = [&](int number) {
        if (!first) out += ';';
        append_number(out, number);
        first = false;
    };
    const int fg = to & 0x0F;
    if ((from ^ to) & 0x0F) part((fg < 8 ? 30 : 90) + ansi_of_bios[fg & 7]);
    if ((from ^ to) & 0x70) part(40 + ansi_of_bios[(to >> 4) & 0x07]);
    if ((from ^ to) & 0x80) part((to & 0x80) ? 5 : 25);
    out += 'm';
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The bytes of a move to a cell.
int move_length(int row, int column, const RenderPlace& place) {
    return 4 + digits(row + place.row_offset + 1) + digits(column + place.column_offset + 1);
}

std::size_t glyph_length(uint8_t ch, const RenderPlace& place) {
    return place.ascii ? 1 : std::strlen(cp437_utf8(ch));
}

void append_glyph(std::string& out, uint8_t ch, const RenderPlace& place) {
    if (place.ascii) out += cp437_ascii(ch);
    else out += cp437_utf8(ch);
}

}  // namespace

// An unchanged page costs one comparison and writes nothing. A changed one
// writes each run of changed cells; between two runs of a row the cursor
// moves, unless the few unchanged cells between, in the colour in use, are
// shorter to write again than the move. A colour is written only where it
// changes, naming only the parts that change.
void render_frame(const VideoPage& page, Frame& shown, std::string& out, const RenderPlace& place) {
    const std::size_t start = out.size();
    const bool whole = !shown.valid;
    int attr = -1;
    int row = -1;
    int column = -1;
    if (whole || std::memcmp(page.cells, shown.cells, sizeof page.cells) != 0) {
        for (int r = 0; r < screen_rows; ++r) {
            if (!whole && std::memcmp(page.cells[r], shown.cells[r], sizeof page.cells[r]) == 0) continue;
            for (int c = 0; c < screen_columns; ++c) {
                const Cell& cell = page.cells[r][c];
                if (!whole && shown.cells[r][c] == cell) continue;
                if (out.size() == start) out += "\x1b[?25l";  // hidden while drawing
                if (r != row || c != column) {
                    bool bridged = false;
                    if (r == row && c > column && attr >= 0) {
                        std::size_t bytes = 0;
                        bool same_colour = true;
                        for (int k = column; k < c && same_colour; ++k) {
                            same_colour = page.cells[r][k].attr == attr;
                            bytes += glyph_length(page.cells[r][k].ch, place);
                        }
                        if (same_colour && bytes <= static_cast<std::size_t>(move_length(r, c, place))) {
                            for (int k = column; k < c; ++k) append_glyph(out, page.cells[r][k].ch, place);
                            bridged = true;
                        }
                    }
                    if (!bridged) append_move(out, r, c, place);
                }
                if (cell.attr != attr) {
                    if (attr < 0) out += sgr_of_attribute(cell.attr);
                    else append_attribute_change(out, static_cast<uint8_t>(attr), cell.attr);
                    attr = cell.attr;
                }
                append_glyph(out, cell.ch, place);
                shown.cells[r][c] = cell;
                row = r;
                column = c + 1;
            }
        }
    }
    shown.valid = true;
    const bool drew = out.size() != start;
    const bool visible = !page.cursor_hidden();
    const int cursor_row = page.cursor_row < 0 ? 0 : page.cursor_row >= screen_rows ? screen_rows - 1 : page.cursor_row;
    const int cursor_column = page.cursor_column < 0 ? 0
                              : page.cursor_column >= screen_columns ? screen_columns - 1
                                                                     : page.cursor_column;
    if (visible) {
        // After the last cell written the terminal's cursor stands just right
        // of it (inside the row): no move when that is where it belongs.
        const bool already_there = drew && row == cursor_row && column == cursor_column;
        if (!already_there &&
            (drew || cursor_row != shown.cursor_row || cursor_column != shown.cursor_column))
            append_move(out, cursor_row, cursor_column, place);
        if (drew || !shown.cursor_visible) out += "\x1b[?25h";
    } else if (shown.cursor_visible && !drew) {
        out += "\x1b[?25l";
    }
    shown.cursor_row = visible ? cursor_row : -1;
    shown.cursor_column = visible ? cursor_column : -1;
    shown.cursor_visible = visible;
}

void set_termination_hook(void (*hook)()) { terminal.termination_hook = hook; }

std::unique_ptr<Backend> make_terminal_backend() {
    if (!::isatty(0) || !::isatty(1)) {
        std::fputs("re91: the screen needs a terminal on standard input and output "
                   "(--keys runs without one)\n",
                   stderr);
        return nullptr;
    }
    if (terminal.wake_read < 0) {
        int fds[2];
        if (::pipe(fds) == 0) {
            for (int fd : fds) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
            terminal.wake_read = fds[0];
            terminal.wake_write = fds[1];
        }
    }
    return std::make_unique<TerminalBackend>();
}

}  // namespace platform
