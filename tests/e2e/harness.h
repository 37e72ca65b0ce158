// Runs the real program headless: a key script in, screen dumps and the
// files of a temporary drive C: out.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Screen {
    std::vector<std::string> rows;   // 25 rows of 80 characters (UTF-8)
    std::vector<std::string> attrs;  // 25 rows of 160 hex digits when asked for
    // The text of a row (1-based) between two columns (1-based, inclusive).
    std::string text(int row, int from = 1, int to = 80) const;
    bool contains(const std::string& needle) const;
    std::string all() const;
};

struct RunResult {
    int status = -1;
    std::vector<Screen> screens;
    std::string stderr_text;
    const Screen& last() const { return screens.back(); }
};

// Inside a TEST body an unqualified Run names the fixture's method: spell
// it e2e::Run or RunResult there.
using Run = RunResult;

class Session {
public:
    Session();   // a fresh temporary drive C:
    ~Session();
    std::string drive_c() const { return drive_c_; }
    // Runs re91 with the key script and extra arguments.
    RunResult run(const std::string& keys, const std::vector<std::string>& args = {},
            bool attrs = false) const;
    std::string read_file(const std::string& name) const;  // a file of drive C:
    bool file_exists(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;
private:
    std::string drive_c_;
    std::string scratch_;
};

}  // namespace e2e
