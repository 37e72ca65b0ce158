// Program execution in overlay mode: the running program is replaced by a
// host program named by a DOS path. The terminal is handed back first and
// taken again when the replacement could not start.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/dos_internal.h"

extern char** environ;

namespace platform {

// DOS error codes of a failed program execution.
constexpr int exec_file_not_found = 2;
constexpr int exec_access_denied = 5;
constexpr int exec_not_enough_memory = 8;
constexpr int exec_bad_format = 11;

namespace {

// The host folder of the current directory of the current DOS drive; empty
// when it has none.
std::string current_directory_host() {
    const int drive = dos::get_drive();
    char below_root[160] = {};
    if (!dos::get_current_directory(drive + 1, below_root, sizeof below_root)) return {};
    const std::string directory = std::string(1, static_cast<char>('A' + drive)) + ":\\" + below_root;
    return dos::host_path(directory.c_str());
}

}  // namespace

int exec_program(const char* dos_path) {
    dos::Resolved where;
    if (dos::resolve(dos_path, where, true, dos::EntryKind::file) != dos::ResolveError::none) return exec_file_not_found;
    if (where.leaf.empty() || where.host_leaf.empty()) return exec_file_not_found;

    std::string argument0 = dos_path;
    char* argv[] = {argument0.data(), nullptr};
    // A DOS program started in overlay mode inherits the current drive and
    // directory: the replacement starts in the host folder of the current
    // DOS directory, so that the files it opens by relative name are there.
    // The program's own host path is made absolute first, since a drive may
    // be mapped relative to where this program was started.
    std::error_code ignored;
    const std::string program = std::filesystem::absolute(where.host, ignored).string();
    const std::string folder = current_directory_host();
    std::string kept_folder;
    if (char* here = ::getcwd(nullptr, 0)) {
        kept_folder = here;
        std::free(here);
    }
    if (backend() != nullptr) backend()->suspend_for_exec();
    // A pipe printer makes this program ignore SIGPIPE; an ignored signal
    // would stay ignored in the program that takes our place.
    struct sigaction pipe_action {}, kept {};
    pipe_action.sa_handler = SIG_DFL;
    sigemptyset(&pipe_action.sa_mask);
    ::sigaction(SIGPIPE, &pipe_action, &kept);
    const bool moved = !folder.empty() && ::chdir(folder.c_str()) == 0;
    ::execve(program.empty() ? where.host.c_str() : program.c_str(), argv, environ);
    int error = errno;
    // Still here: this program goes on where it was (its drives may be
    // mapped relative to that folder).
    if (moved && !kept_folder.empty()) {
        [[maybe_unused]] const int back = ::chdir(kept_folder.c_str());
    }
    ::sigaction(SIGPIPE, &kept, nullptr);
    if (backend() != nullptr) backend()->resume_after_exec();

    switch (error) {
    case ENOENT: case ENOTDIR: return exec_file_not_found;
    case EACCES: case ENOEXEC: case EPERM: return exec_bad_format;
    case ENOMEM: case E2BIG: return exec_not_enough_memory;
    default: return exec_access_denied;
    }
}

}  // namespace platform
