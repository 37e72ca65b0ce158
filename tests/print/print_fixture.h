// A return in memory with printing set up around it: the printer port LPT1
// mapped to a sink in memory, no driver codes, options as a first run has
// them; helpers to define driver codes and run print-file bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "print/print.h"
#include "tests/support/return_fixture.h"

namespace print_test {

// Keeps every job's bytes; "|" marks the end of each job.
class MemorySink final : public platform::printer::Sink {
public:
    explicit MemorySink(std::string* out) : out_(out) {}
    bool ready() override { return true; }
    bool open() override { return true; }
    bool write(const uint8_t* b, std::size_t n) override {
        out_->append(reinterpret_cast<const char*>(b), n);
        return true;
    }
    bool close() override {
        *out_ += "|";
        return true;
    }
    std::string describe() const override { return "memory"; }

private:
    std::string* out_;
};

// Print-file bytes from pieces: text as it is, numbers as single bytes.
struct Bytes {
    std::string s;
    Bytes() = default;
    Bytes(const char* text) : s(text) {}
    Bytes(std::initializer_list<Bytes> parts) {
        for (const Bytes& p : parts) s += p.s;
    }
    static Bytes b(int value) {
        Bytes x;
        x.s.push_back(static_cast<char>(value));
        return x;
    }
};

class PrintFixture : public fixture::ReturnFixture {
protected:
    std::string printed;  // what the port received

    void SetUp() override;
    void TearDown() override;
    void define_code(int k, const std::string& bytes);
    // The engine on bytes in a print mode: one job's output (without the
    // job's end mark).
    std::string run(const Bytes& bytes, char mode = '1');
    // A value written into a line of the active form.
    void set_text(int line, const char* text);
    void set_amount(int line, int32_t cents);
    void set_char(int line, char c);
};

std::string blanks(int n);
std::string line80(const std::string& text);  // text, blanks to 80, CR LF

}  // namespace print_test
