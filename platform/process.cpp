// Program execution in overlay mode: the running program is replaced by a
// host program named by a DOS path. The terminal is handed back first and
// taken again when the replacement could not start.
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/dos_internal.h"

extern char** environ;

namespace platform {

// DOS error codes of a failed program execution.
constexpr int exec_file_not_found = 2;
constexpr int exec_access_denied = 5;
constexpr int exec_not_enough_memory = 8;
constexpr int exec_bad_format = 11;

int exec_program(const char* dos_path) {
    dos::Resolved where;
    if (dos::resolve(dos_path, where, true, dos::EntryKind::file) != dos::ResolveError::none) return exec_file_not_found;
    if (where.leaf.empty() || where.host_leaf.empty()) return exec_file_not_found;

    std::string argument0 = dos_path;
    char* argv[] = {argument0.data(), nullptr};
    if (backend() != nullptr) backend()->suspend_for_exec();
    // A pipe printer makes this program ignore SIGPIPE; an ignored signal
    // would stay ignored in the program that takes our place.
    struct sigaction pipe_action {}, kept {};
    pipe_action.sa_handler = SIG_DFL;
    sigemptyset(&pipe_action.sa_mask);
    ::sigaction(SIGPIPE, &pipe_action, &kept);
    ::execve(where.host.c_str(), argv, environ);
    int error = errno;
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
