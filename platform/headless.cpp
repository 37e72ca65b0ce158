// The headless backend: no terminal at all. Keys come from a script file
// (one character per key, named keys in angle brackets), screens are written
// as text dumps. This is how the program is driven by tests and scripts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

namespace {

using keys::KeyEvent;
using keys::char_key;
using keys::scan_key;

// The longest name between angle brackets ("Esc-job:" and a count).
constexpr std::size_t max_key_name = 24;

struct NamedKey {
    const char* name;
    KeyEvent key;
};

constexpr NamedKey named_keys[] = {
    {"Esc", char_key(27)},
    {"Enter", char_key(13)},
    {"Tab", char_key(9)},
    {"S-Tab", scan_key(keys::scan::shift_tab)},
    {"BS", char_key(8)},
    {"Space", char_key(' ')},
    {"Up", scan_key(keys::scan::up)},
    {"Down", scan_key(keys::scan::down)},
    {"Left", scan_key(keys::scan::left)},
    {"Right", scan_key(keys::scan::right)},
    {"Home", scan_key(keys::scan::home)},
    {"End", scan_key(keys::scan::end)},
    {"PgUp", scan_key(keys::scan::page_up)},
    {"PgDn", scan_key(keys::scan::page_down)},
    {"Ins", scan_key(keys::scan::insert)},
    {"Del", scan_key(keys::scan::del)},
    {"C-End", scan_key(keys::scan::ctrl_end)},
    {"F11", scan_key(keys::scan::f11)},
    {"F12", scan_key(keys::scan::f12)},
    {"Alt-minus", scan_key(keys::scan::alt_minus)},
    {"Alt-equals", scan_key(keys::scan::alt_equals)},
};

bool same_name(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The step a name in angle brackets stands for; false when it names nothing.
bool lookup_name(const std::string& name, ScriptStep& step) {
    step = ScriptStep{};
    if (same_name(name, "dump")) {
        step.dump = true;
        return true;
    }
    // <Esc-job> and <Esc-job:N>, N from 1.
    if (name.size() >= 7 && same_name(name.substr(0, 7), "Esc-job")) {
        step.key = char_key(27);
        if (name.size() == 7) {
            step.busy = 0;
            return true;
        }
        if (name[7] != ':' || name.size() == 8) return false;
        long n = 0;
        for (std::size_t i = 8; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            n = n * 10 + (name[i] - '0');
        }
        if (n < 1) return false;
        step.busy = n - 1;
        return true;
    }
    for (const NamedKey& k : named_keys) {
        if (same_name(name, k.name)) {
            step.key = k.key;
            return true;
        }
    }
    // F1 to F10.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            n = n * 10 + (name[i] - '0');
        }
        if (name[1] == '0' || n < 1 || n > 10) return false;
        step.key = scan_key(static_cast<uint8_t>(keys::scan::f1 + n - 1));
        return true;
    }
    // Alt-A to Alt-Z, Alt-0 to Alt-9.
    if (name.size() == 5 && same_name(name.substr(0, 4), "Alt-")) {
        const uint8_t ch = static_cast<uint8_t>(name[4]);
        const bool letter_or_digit = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                                     (ch >= '0' && ch <= '9');
        if (!letter_or_digit) return false;
        step.key = scan_key(keys::alt_scan(ch));
        return true;
    }
    return false;
}

}  // namespace

bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, ScriptError& error) {
    steps.clear();
    int line = 1;
    int column = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b == '\n') {
            ++line;
            column = 0;
            ++i;
            continue;
        }
        if (b == '\r') {
            ++i;
            continue;
        }
        ++column;
        if (b == '<') {
            if (i + 1 < n && text[i + 1] == '<') {
                steps.push_back(ScriptStep{char_key('<'), false});
                ++column;
                i += 2;
                continue;
            }
            std::size_t j = i + 1;
            while (j < n && text[j] != '>' && text[j] != '\n' && text[j] != '\r' &&
                   j - i <= max_key_name)
                ++j;
            ScriptStep step;
            if (j >= n || text[j] != '>' || !lookup_name(text.substr(i + 1, j - i - 1), step)) {
                error.name = text.substr(i, j < n && text[j] == '>' ? j - i + 1 : j - i);
                error.line = line;
                error.column = column;
                return false;
            }
            steps.push_back(step);
            column += static_cast<int>(j - i);
            i = j + 1;
            continue;
        }
        if (b >= 0x80) {
            // A UTF-8 character is the key of its code page 437 byte; a
            // byte that is not UTF-8 is taken as it is.
            const int length = utf8_sequence_length(b);
            if (length >= 2 && i + static_cast<std::size_t>(length) <= n) {
                const uint32_t code_point =
                    utf8_decode(reinterpret_cast<const uint8_t*>(text.data() + i), length);
                const int ch = code_point == utf8_invalid ? -1 : cp437_from_unicode(code_point);
                if (ch > 0) {
                    steps.push_back(ScriptStep{char_key(static_cast<uint8_t>(ch)), false});
                    i += static_cast<std::size_t>(length);
                    continue;
                }
            }
            steps.push_back(ScriptStep{char_key(b), false});
            ++i;
            continue;
        }
        if (b != 0) steps.push_back(ScriptStep{char_key(b), false});  // a NUL would read as a prefix
        ++i;
    }
    return true;
}

// ------------------------------------------------------------------ backend

HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> script, bool attrs, Sink sink,
                                 OutOfKeys out_of_keys)
    : script_(std::move(script)),
      attrs_(attrs),
      sink_(std::move(sink)),
      out_of_keys_(std::move(out_of_keys)) {}

bool HeadlessBackend::keys_left() const {
    for (std::size_t i = next_; i < script_.size(); ++i)
        if (!script_[i].dump && script_[i].busy < 0) return true;
    return false;
}

void HeadlessBackend::write_dump(const VideoPage& page) {
    ++screens_;
    if (sink_) sink_(page_dump(page, screens_, attrs_));
}

// At a wait for a key: the dumps due now are written, and an <Esc-job>
// that no busy check took is passed over.
void HeadlessBackend::write_pending_dumps(const VideoPage& page) {
    while (next_ < script_.size() && (script_[next_].dump || script_[next_].busy >= 0)) {
        if (script_[next_].dump) write_dump(page);
        ++next_;
    }
}

// A busy check sees only an <Esc-job> that comes next (after dumps, which
// are then written: they show the screen of the work in progress).
bool HeadlessBackend::key_waiting_while_busy(const VideoPage& page) {
    if (!queue_.empty()) return true;
    std::size_t at = next_;
    while (at < script_.size() && script_[at].dump) ++at;
    if (at >= script_.size() || script_[at].busy < 0) return false;
    if (script_[at].busy > 0) {
        --script_[at].busy;
        return false;
    }
    while (next_ < at) {
        write_dump(page);
        ++next_;
    }
    ++next_;
    queue_.push(char_key(27));
    return true;
}

void HeadlessBackend::run_out(const VideoPage& page) {
    write_pending_dumps(page);
    write_dump(page);
    if (out_of_keys_) out_of_keys_();
    std::fflush(nullptr);
    std::_Exit(3);
}

bool HeadlessBackend::key_waiting(const VideoPage& page) {
    if (!queue_.empty()) return true;
    // The first look finds nothing, so the program's wait loop makes its
    // idle pass (clock, indicators) before each key.
    if (!seen_) {
        seen_ = true;
        return false;
    }
    write_pending_dumps(page);
    return next_ < script_.size();
}

int HeadlessBackend::read_key_byte(const VideoPage& page) {
    if (!queue_.empty()) return queue_.pop();
    write_pending_dumps(page);
    if (next_ >= script_.size()) run_out(page);
    queue_.push(script_[next_++].key);
    seen_ = false;
    return queue_.pop();
}

void HeadlessBackend::idle(const VideoPage& page) {
    seen_ = true;
    if (!queue_.empty()) return;
    if (!keys_left()) run_out(page);
}

void HeadlessBackend::finish(const VideoPage& page, int /*status*/) { write_dump(page); }

// ---------------------------------------------------------------- factories

std::unique_ptr<Backend> make_headless_backend(const Options& options) {
    // Read with the C library: a stream of the C++ library would set up its
    // locales for this one read.
    std::FILE* in = std::fopen(options.keys_file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "re91: cannot read the key script %s\n", options.keys_file.c_str());
        return nullptr;
    }
    std::string text;
    char piece[8192];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, in)) > 0;) text.append(piece, got);
    std::fclose(in);
    std::vector<ScriptStep> steps;
    ScriptError error;
    if (!parse_key_script(text, steps, error)) {
        std::fprintf(stderr, "re91: unknown key name %s in %s at line %d, column %d\n",
                     error.name.c_str(), options.keys_file.c_str(), error.line, error.column);
        std::exit(2);
    }

    std::FILE* file = stdout;
    if (!options.screen_file.empty()) {
        // "e": nothing the program opens survives a hand-off to another.
        file = std::fopen(options.screen_file.c_str(), "we");
        if (file == nullptr) {
            std::fprintf(stderr, "re91: cannot write the screen file %s\n",
                         options.screen_file.c_str());
            return nullptr;
        }
    }
    // The file stays open to the end of the process; every dump is flushed
    // so that it is complete however the process ends.
    HeadlessBackend::Sink sink = [file](const std::string& dump) {
        std::fwrite(dump.data(), 1, dump.size(), file);
        std::fflush(file);
    };
    HeadlessBackend::OutOfKeys out_of_keys = [] {
        std::fflush(nullptr);
        std::_Exit(3);
    };
    return std::make_unique<HeadlessBackend>(std::move(steps), options.screen_attrs, std::move(sink),
                                             std::move(out_of_keys));
}

std::unique_ptr<Backend> make_script_backend(const std::string& script, std::string* dumps,
                                             std::string* error) {
    std::vector<ScriptStep> steps;
    ScriptError problem;
    if (!parse_key_script(script, steps, problem)) {
        if (error != nullptr)
            *error = "unknown key name " + problem.name + " at line " + std::to_string(problem.line) +
                     ", column " + std::to_string(problem.column);
        return nullptr;
    }
    HeadlessBackend::Sink sink;
    if (dumps != nullptr) sink = [dumps](const std::string& dump) { *dumps += dump; };
    return std::make_unique<HeadlessBackend>(std::move(steps), false, std::move(sink),
                                             [] { throw KeysExhausted{}; });
}

}  // namespace platform
