// A stand-in for the federal program in tests of the hand-off: it writes,
// beside its own file, what it was started with (its argument 0 and the
// number of arguments), whether the options file was already there, and
// whether it found SIGPIPE ignored.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    char self[PATH_MAX + 1] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (n <= 0) return 90;
    std::string directory(self, static_cast<std::size_t>(n));
    directory = directory.substr(0, directory.find_last_of('/'));
    std::FILE* options = std::fopen((directory + "/RE91.OPT").c_str(), "r");
    if (options) std::fclose(options);
    std::FILE* out = std::fopen((directory + "/STARTED.TXT").c_str(), "w");
    if (!out) return 91;
    struct sigaction pipe_action {};
    ::sigaction(SIGPIPE, nullptr, &pipe_action);
    std::fprintf(out, "argc=%d\nargv0=%s\noptions=%s\nsigpipe=%s\n", argc, argc > 0 ? argv[0] : "",
                 options ? "yes" : "no", pipe_action.sa_handler == SIG_IGN ? "ignored" : "default");
    std::fclose(out);
    return 42;
}
