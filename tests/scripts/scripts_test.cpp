// scripts/setup and scripts/run, run on a copy of the scripts with stand-in
// commands on the PATH: what the user sees while packages are installed and
// while the program is built, and that the program starts only afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_command.h"

namespace fs = std::filesystem;

namespace {

class Scripts : public ::testing::Test {
protected:
    fs::path root;  // a copy of the project's scripts/, and build/re91
    fs::path bin;   // the only folder on the PATH

    void SetUp() override
    {
        char pattern[] = "/tmp/re91-scripts-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        bin = root / "bin";
        fs::create_directories(root / "scripts");
        fs::create_directories(bin);
        for (const char* name : {"setup", "run"})
            fs::copy_file(fs::path(RE91_SOURCE_DIR) / "scripts" / name, root / "scripts" / name);
        // The few ordinary tools the scripts use besides the shell's own.
        for (const char* tool : {"cat", "rm", "mktemp", "env", "dirname", "nproc"}) {
            for (const char* dir : {"/usr/bin/", "/bin/"}) {
                const fs::path real = fs::path(dir) / tool;
                if (fs::exists(real)) {
                    fs::create_symlink(real, bin / tool);
                    break;
                }
            }
        }
        stub("id", "echo 0");  // root: no sudo
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A stand-in command: a shell script with the given body.
    void stub(const std::string& name, const std::string& body) const
    {
        const fs::path path = bin / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    // The build tools the setup looks for, so that it wants nothing.
    void provide_build_tools() const
    {
        for (const char* tool : {"g++", "pkg-config", "pdftotext"}) stub(tool, "exit 0");
    }

    struct Result {
        int status;
        std::string output;  // standard output and error together
    };

    Result run(const std::string& script, const std::string& args = "") const
    {
        const std::string command = "cd '" + root.string() + "' && PATH='" + bin.string() +
                                    "' /bin/sh scripts/" + script + " " + args + " 2>&1";
        test_support::ShellResult result = test_support::run_shell(command);
        return {result.status, result.out};
    }

    std::string file(const fs::path& path) const
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// apt's and dpkg's chatter, as a real installation pours it out.
const char* const apt_noise =
    "echo \"$@\" >> \"$(dirname \"$0\")/apt.args\"\n"
    "echo 'Selecting previously unselected package cmake.'\n"
    "echo 'Preparing to unpack .../cmake_3.25.1-1_amd64.deb ...'\n"
    "echo 'Setting up cmake (3.25.1-1) ...'\n";

TEST_F(Scripts, SetupNamesEachPackageAndWhyAndKeepsAptQuiet)
{
    stub("apt-get", apt_noise);
    const Result r = run("setup");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Installing with apt-get:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("cmake                builds the program"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("g++                  compiles it"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("poppler-utils        the tests that read printed pages back"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Selecting previously"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Setting up"), std::string::npos) << r.output;
    const std::string args = file(bin / "apt.args");
    EXPECT_NE(args.find("update"), std::string::npos) << args;
    EXPECT_NE(args.find("install -y -qq cmake g++"), std::string::npos) << args;
}

TEST_F(Scripts, SetupShowsAptsOwnOutputWhenItFails)
{
    stub("apt-get", std::string(apt_noise) + "echo 'E: Unable to locate package libgtest-dev' >&2\nexit 100");
    const Result r = run("setup");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("E: Unable to locate package libgtest-dev"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the installation failed"), std::string::npos) << r.output;
}

TEST_F(Scripts, SetupSaysNothingWhenNothingIsMissing)
{
    provide_build_tools();
    stub("cmake", "exit 0");
    stub("apt-get", "echo called > \"$(dirname \"$0\")/apt.args\"");
    const Result r = run("setup");
    // The header files are checked on this machine, where the build found them.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(fs::exists(bin / "apt.args"));
}

// scripts/run: the configure step speaks only when it fails, the build's own
// progress shows, and the program starts after it with the arguments given.
TEST_F(Scripts, RunShowsTheBuildProgressThenStartsTheProgram)
{
    provide_build_tools();
    stub("cmake",
         "case \"$1\" in\n"
         "--build) echo '[ 50%] Building CXX object CMakeFiles/re91.dir/shell/main.cpp.o'\n"
         "         echo '[100%] Built target re91' ;;\n"
         "*) echo '-- The CXX compiler identification is GNU 12.2.0' ;;\n"
         "esac");
    fs::create_directories(root / "build");
    stub("../build/re91", "echo \"program started with $*\"");
    const Result r = run("run", "1");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::size_t progress = r.output.find("[ 50%] Building CXX object");
    const std::size_t started = r.output.find("program started with 1");
    ASSERT_NE(progress, std::string::npos) << r.output;
    ASSERT_NE(started, std::string::npos) << r.output;
    EXPECT_LT(progress, started);
    EXPECT_EQ(r.output.find("compiler identification"), std::string::npos) << r.output;
}

TEST_F(Scripts, RunShowsAFailedConfigureAndStartsNothing)
{
    provide_build_tools();
    stub("cmake",
         "case \"$1\" in\n"
         "--build) echo built ;;\n"
         "*) echo 'CMake Error: could not find GTest' >&2; exit 1 ;;\n"
         "esac");
    fs::create_directories(root / "build");
    stub("../build/re91", "echo program started");
    const Result r = run("run");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("CMake Error: could not find GTest"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("program started"), std::string::npos) << r.output;
}

}  // namespace
