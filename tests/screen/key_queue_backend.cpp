// The queue backend and the small screen-reading helpers of the tests.
#include "tests/screen/key_queue_backend.h"

#include <memory>
#include <string>

#include "screen/messages_state.h"
#include "screen/screen.h"

// Serves scripted key bytes to the program and gives tests helpers to queue keys, reset the screen
// and read the page. A blocking read runs idle actions until one queues a byte, while an idle call
// runs a single action and returns. With no bytes and no actions left, both throw, which ends a
// wait that could never finish.
int KeyQueueBackend::read_key_byte(const platform::VideoPage&) {
    // A blocking read with nothing queued: the next scripted action may
    // bring the key, as a key typed while the program waits would.
    while (bytes.empty() && !on_idle.empty()) {
        auto action = on_idle.front();
        on_idle.pop_front();
        action(*this);
    }
    if (bytes.empty()) throw KeysRanOut();
    const int b = bytes.front();
    bytes.pop_front();
    return b;
}

void KeyQueueBackend::idle(const platform::VideoPage&) {
    ++idles;
    if (!on_idle.empty()) {
        auto action = on_idle.front();
        // Removed before it runs, so an action may add further actions to the queue.
        on_idle.pop_front();
        action(*this);
        return;
    }
    if (bytes.empty()) throw KeysRanOut();
}

KeyQueueBackend& install_key_queue() {
    auto owned = std::make_unique<KeyQueueBackend>();
    // Taken before the move empties the pointer; the object itself stays where it is.
    KeyQueueBackend& backend = *owned;
    platform::set_backend(std::move(owned));
    return backend;
}

void queue_keys(KeyQueueBackend& backend, std::initializer_list<int> codes) {
    for (int code : codes) {
        if (code > 126) {
            backend.bytes.push_back(0);
            // F1, code 181, becomes 0 and 59.
            backend.bytes.push_back(code - 122);
        } else {
            backend.bytes.push_back(code);
        }
    }
}

void queue_scan(KeyQueueBackend& backend, int scan) {
    backend.bytes.push_back(0);
    backend.bytes.push_back(scan);
}

void reset_screen_for_test() {
    reset_video_state();
    reset_key_state();
    reset_message_state();
    platform::page() = platform::VideoPage{};
}

std::string screen_text(int row, int first_column, int last_column) {
    std::string text;
    for (int c = first_column; c <= last_column; ++c)
        text += static_cast<char>(platform::page().cells[row - 1][c - 1].ch);
    return text;
}

uint8_t screen_attr(int row, int column) { return platform::page().cells[row - 1][column - 1].attr; }
