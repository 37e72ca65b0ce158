// A backend for the screen tests: serves key bytes from a queue, counts
// bells, and runs scripted actions while the program idles (a shift key
// pressed, a key arriving). Running out of keys and actions throws, so a
// reader that would wait forever fails the test instead.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

struct KeysRanOut : std::runtime_error {
    KeysRanOut() : std::runtime_error("the test ran out of keys") {}
};

class KeyQueueBackend : public platform::Backend {
public:
    std::deque<int> bytes;
    std::deque<std::function<void(KeyQueueBackend&)>> on_idle;
    uint16_t shift = 0;
    int bells = 0;
    int idles = 0;

    bool key_waiting(const platform::VideoPage&) override { return !bytes.empty(); }
    int read_key_byte(const platform::VideoPage&) override;
    void idle(const platform::VideoPage&) override;
    uint16_t shift_flags() override { return shift; }
    void bell() override { ++bells; }
    void finish(const platform::VideoPage&, int) override {}
    void suspend_for_exec() override {}
    void resume_after_exec() override {}
};

// Installs a fresh queue backend and returns it (owned by the platform).
KeyQueueBackend& install_key_queue();

// Key bytes for a script: codes up to 126 are their byte, higher codes are
// extended keys (122 + scan code) and become 0 and the scan code.
void queue_keys(KeyQueueBackend& backend, std::initializer_list<int> codes);
// An extended key given by its scan code (for F11, F12 and the like).
void queue_scan(KeyQueueBackend& backend, int scan);

// Resets every screen global and clears the page to blanks in attribute 07.
void reset_screen_for_test();

// The characters of a row from column to column (1-based, inclusive).
std::string screen_text(int row, int first_column, int last_column);
uint8_t screen_attr(int row, int column);
