// A stand-in for the federal program in tests of the hand-off: it writes,
// beside its own file, what it was started with (its argument 0 and the
// number of arguments), whether the options file was already there, and
// whether it found SIGPIPE ignored, and which descriptors past the three
// standard ones it was handed.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

// The descriptors open at start, past 0, 1 and 2.
static std::string inherited_descriptors()
{
    std::string list;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return "unknown";
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(dir)) continue;
        list += (list.empty() ? "" : ",") + std::string(entry->d_name);
    }
    ::closedir(dir);
    return list;
}

int main(int argc, char** argv)
{
    const std::string descriptors = inherited_descriptors();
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
    std::fprintf(out, "argc=%d\nargv0=%s\noptions=%s\nsigpipe=%s\ndescriptors=%s\n", argc,
                 argc > 0 ? argv[0] : "", options ? "yes" : "no",
                 pipe_action.sa_handler == SIG_IGN ? "ignored" : "default", descriptors.c_str());
    std::fclose(out);
    return 42;
}
