// Runs the data compiler on small sources written into a scratch folder.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/shell_command.h"

namespace compiler_harness {

// Writes source texts into a temporary folder, runs the data compiler on them through the shell
// and hands back its exit status, messages and output bytes. A test calls write for each source,
// then compile, and only then list or bytes, which read what compile left in out/.
struct Run {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline Run run_command(const std::string& command) {
    test_support::ShellResult result = test_support::run_shell(command + " 2>&1");
    return {result.status, result.out};
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch folder with sources in src/ and outputs in out/.
class Scratch {
public:
    // mkdtemp fills in the X's in place, so the name has to be a writable array.
    Scratch() {
        char name[] = "/tmp/re91c_test_XXXXXX";
        const char* made = mkdtemp(name);
        root_ = made ? made : "/tmp/re91c_test_failed";
        std::filesystem::create_directories(root_ / "src");
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path source(const std::string& name) const { return root_ / "src" / name; }
    std::filesystem::path output(const std::string& name) const { return root_ / "out" / name; }

    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // compile runs.
        std::ofstream(source(name), std::ios::binary) << text;
    }
    Run compile() const {
        return run_command(std::string(RE91_COMPILER) + " --out " + (root_ / "out").string() + " " +
                           (root_ / "src").string());
    }
    Run list(const std::string& name) const {
        return run_command(std::string(RE91_COMPILER) + " --list " + output(name).string());
    }
    std::string bytes(const std::string& name) const { return read_bytes(output(name)); }

private:
    std::filesystem::path root_;
};

}  // namespace compiler_harness
