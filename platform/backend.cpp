// The video page and the DOS console calls, passed on to the backend that
// shows the page and supplies the keys; and what both backends share: the
// page as text and the queue of key bytes.
#include <cstdio>
#include <cstdlib>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

namespace {

struct BackendState {
    VideoPage page;
    std::unique_ptr<Backend> backend;
};

// Set up before any code runs (it needs no constructor call), so that the
// page, asked for at every character drawn, costs no first-use check.
constinit BackendState backend_state;

BackendState& state() { return backend_state; }

// Without a backend no key can ever come: a program waiting for one would
// wait for ever, so it stops with a message instead.
[[noreturn]] void no_keyboard() {
    std::fputs("re91: a key was asked for, but there is no keyboard\n", stderr);
    std::abort();
}

}  // namespace

VideoPage& page() { return state().page; }

void set_backend(std::unique_ptr<Backend> backend) { state().backend = std::move(backend); }

Backend* backend() { return state().backend.get(); }

bool key_waiting() {
    Backend* b = backend();
    return b != nullptr && b->key_waiting(page());
}

void show_frame() {
    if (Backend* b = backend()) b->show(page());
}

bool key_waiting_while_busy() {
    Backend* b = backend();
    return b != nullptr && b->key_waiting_while_busy(page());
}

int read_key_byte() {
    Backend* b = backend();
    if (b == nullptr) no_keyboard();
    return b->read_key_byte(page());
}

void idle() {
    Backend* b = backend();
    if (b == nullptr) no_keyboard();
    b->idle(page());
}

uint16_t shift_flags() {
    Backend* b = backend();
    return b != nullptr ? b->shift_flags() : 0;
}

void bell() {
    if (Backend* b = backend()) b->bell();
}

void terminate(int status) {
    if (Backend* b = backend()) b->finish(page(), status);
    std::fflush(nullptr);
    std::exit(status);
}

// ------------------------------------------------------------ page as text

std::string page_row_text(const VideoPage& page, int row) {
    std::string text;
    text.reserve(screen_columns * 3);
    for (int c = 0; c < screen_columns; ++c) text += cp437_utf8(page.cells[row][c].ch);
    return text;
}

std::string page_dump(const VideoPage& page, int number, bool attrs) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "=== screen " + std::to_string(number) + " ===\n";
    for (int r = 0; r < screen_rows; ++r) {
        out += page_row_text(page, r);
        out += '\n';
    }
    if (attrs) {
        for (int r = 0; r < screen_rows; ++r) {
            for (int c = 0; c < screen_columns; ++c) {
                const uint8_t a = page.cells[r][c].attr;
                out += hex[a >> 4];
                out += hex[a & 0x0F];
            }
            out += '\n';
        }
    }
    return out;
}

std::string farewell_text(const VideoPage& page) {
    std::string out;
    for (int r = 0; r < screen_rows; ++r) {
        int length = screen_columns;
        while (length > 0 && (page.cells[r][length - 1].ch == ' ' || page.cells[r][length - 1].ch == 0))
            --length;
        if (length == 0) continue;
        for (int c = 0; c < length; ++c) out += cp437_utf8(page.cells[r][c].ch);
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------- key queue

void KeyQueue::push(keys::KeyEvent key) {
    if (key.ch != 0) {
        bytes.push_back(key.ch);
    } else {
        bytes.push_back(0);
        bytes.push_back(key.scan);
    }
}

int KeyQueue::pop() {
    if (bytes.empty()) return -1;
    const int b = bytes.front();
    bytes.pop_front();
    return b;
}

}  // namespace platform
