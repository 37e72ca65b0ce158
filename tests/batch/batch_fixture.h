// The batch commands run as a user runs them: the real program with a
// command line, in a folder of return files typed through the screens.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace batch_test {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Returns typed through the screens once per test run, by name (the file's
// base name): their bytes.
const std::map<std::string, std::string>& typed_returns();

class BatchFolder : public ::testing::Test {
protected:
    std::string scratch;
    std::string drive_c;   // the program's own drive: RE91.OPT
    std::string folder;    // where the return files are
    // TMPDIR as it was before the test
    std::string kept_tmpdir;
    bool kept_tmpdir_set = false;
    void SetUp() override;
    void TearDown() override;

    // re91 with the arguments, run in the folder, drive C: and a fixed
    // clock added.
    Result run(const std::vector<std::string>& args, const std::string& clock = "04/15/92 09:30") const;
    // The same command run by this test's own code in the process that
    // calls it (standard output and error to files of the scratch folder):
    // what a fault or kill plan set before it reaches. Its exit status.
    // It changes the process's folder and standard output: call it in a
    // child.
    int run_here(const std::vector<std::string>& args, const std::string& clock = "04/15/92 09:30") const;
    // The standard output and error of the last run_here.
    Result here_output() const;
    // Every typed return written into the folder as NAME.NY1.
    void write_typed_returns() const;
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Every file of the folder and its bytes.
    std::map<std::string, std::string> snapshot() const;
};

// A return file without the save date and time of its header.
std::string without_save_time(const std::string& bytes);

}  // namespace batch_test
