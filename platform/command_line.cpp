// The command line and the platform's start: drive map, clock and backend.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

// Turns the program's arguments into an Options record and then turns that record into running
// platform state. parse_command_line runs first: it checks each value as it meets it and maps
// nothing, so a usage error leaves drives and ports untouched. start then applies the record in a
// fixed order: drives, printer ports, clock and finally the backend. The small helpers before them
// test and create host directories and find the default places for drives C: and B:, where an
// empty string means that no place was found.
const char* const default_dos_directory = "C:\\";

namespace {

// Printed by --help. The option names are repeated by hand in parse_command_line, so a change
// there needs one here too.
constexpr char usage_text[] =
    "usage: re91 [options] [first-key]\n"
    "   or: re91 render FILE [--printer-type N] [-o OUT.pdf|OUT.txt]\n"
    "  --drive X=DIR              map DOS drive X: to host directory DIR (repeatable)\n"
    "  --dir DOS-PATH             the DOS directory the program runs from (default C:\\)\n"
    "  --mono                     monochrome display\n"
    "  --clock \"MM/DD/YY HH:MM\"   a fixed clock instead of the local time\n"
    "  --keys FILE                keystrokes come from FILE; nothing is drawn on a terminal\n"
    "  --screen FILE              where screen dumps are written (default: standard output)\n"
    "  --screen-attrs             each screen dump also carries the attributes\n"
    "  --printer LPTn=SINK        map printer port n (1 to 4) to pdf:[PATH], FILE, |CMD or a device\n"
    "  --help, --version\n"
    "Without the screens: re91 check|recalc|show|export|import|print FILE... (each has --help)\n"
    "A printer stream as pages: re91 render FILE [--printer-type N] [-o OUT.pdf|OUT.txt]\n";

bool is_directory(const std::string& path) {
    // stat follows symbolic links, so a link to a directory counts as a directory.
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The absolute form of an existing directory, so that the map stays right
// whatever the process's own directory becomes.
std::string absolute_directory(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath also resolves symbolic links and ".." parts. When it fails the path goes back
    // unchanged, so the result is absolute only on success.
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

// mkdir -p.
bool make_directories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    std::size_t at = 0;
    // Each pass takes a longer prefix: "/home/a" gives "", "/home" and "/home/a". The empty prefix
    // of an absolute path is skipped, and a trailing slash only repeats the last directory.
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty() && !is_directory(partial)) {
            // EEXIST is let through because another process may make the directory between the
            // test and mkdir. A plain file of that name gives EEXIST as well, which is why the
            // last line tests the whole path again.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return is_directory(path);
}

// The format must hold exactly one %s, since one string is always passed; callers with nothing to
// insert give an empty one. The result 2 becomes the exit code.
int usage_error(const char* format, const std::string& what) {
    std::fputs("re91: ", stderr);
    std::fprintf(stderr, format, what.c_str());
    std::fputs("\n(re91 --help lists the options)\n", stderr);
    return 2;
}

// "X:\" and a path below it.
bool valid_dos_directory(const std::string& path) {
    // The length test comes first so that the three characters read below exist. "C:\" passes,
    // while "C:" and "C:/X" do not.
    if (path.size() < 3) return false;
    const char letter = path[0];
    const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return is_letter && path[1] == ':' && path[2] == '\\';
}

// Changes only a to z, whatever the locale, and works on its own copy of the text.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The per-user drive C:.
std::string user_drive_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME is tried instead.
    if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/re91";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/re91";
    return std::string();
}

// Drive B: holds the program's own data files, next to the executable in a
// build tree, or in the share folder of an installation.
std::string program_data_directory() {
    char exe[PATH_MAX];
    // readlink writes no terminating NUL, so one byte of the buffer is kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    exe[n] = '\0';
    std::string dir(exe);
    const std::size_t slash = dir.rfind('/');
    // For "/usr/bin/re91" this gives "/usr/bin". An executable directly under the root keeps the
    // slash, giving "/" and not an empty string.
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash == 0 ? 1 : slash);
    if (is_directory(dir + "/data")) return dir + "/data";
    const std::string share = dir + "/../share/re91";
    if (is_directory(share)) return absolute_directory(share);
    return std::string();
}

}  // namespace

// When exit_now comes back true the caller should end with the returned code: 0 after --help or
// --version, 2 after a usage error. On an error, out may already hold the options read before it.
int parse_command_line(int argc, char** argv, Options& out, bool& exit_now) {
    out = Options{};
    exit_now = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Only arguments starting with "--" are options, so "-" or "-x" is a first key. A bare
        // "--" passes this test and is handled below; everything after it is a first key, even
        // when it looks like an option.
        if (options_ended || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
            if (!out.first_key.empty()) {
                exit_now = true;
                return usage_error("one first key only, not also %s", arg);
            }
            // An empty argument gives no first key.
            if (arg.empty()) continue;
            out.first_key = arg;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // "--name=value" and "--name value" both work.
        std::string name = arg;
        std::string value;
        bool has_value = false;
        // Only the first "=" splits, so "--drive=C=/tmp" becomes the name "--drive" and the value
        // "C=/tmp".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // An option that takes a value must be listed here as well as below; otherwise its value
        // would be read as the next argument.
        const bool takes_value = name == "--drive" || name == "--dir" || name == "--clock" ||
                                 name == "--keys" || name == "--screen" || name == "--printer";
        if (takes_value && !has_value) {
            if (i + 1 >= argc) {
                exit_now = true;
                return usage_error("%s needs a value", name);
            }
            // Stepping i consumes the next argument as the value, even if it starts with "--".
            value = argv[++i];
            has_value = true;
        }
        if (!takes_value && has_value) {
            exit_now = true;
            return usage_error("%s takes no value", name);
        }

        // --help and --version act as soon as they are reached: an error before them wins, and
        // arguments after them are not looked at.
        if (name == "--help") {
            std::fputs(usage_text, stdout);
            exit_now = true;
            return 0;
        }
        if (name == "--version") {
            std::fputs("re91 " RE91_VERSION "\n", stdout);
            exit_now = true;
            return 0;
        }
        if (name == "--mono") {
            out.mono = true;
        } else if (name == "--screen-attrs") {
            out.screen_attrs = true;
        } else if (name == "--drive") {
            // The letter is stored in upper case because start compares it with 'C' and 'B'. An
            // empty value gives NUL, which the range test refuses.
            const char letter = value.empty() ? '\0' : upper(value.substr(0, 1))[0];
            if (value.size() < 2 || letter < 'A' || letter > 'Z' || value[1] != '=') {
                exit_now = true;
                return usage_error("--drive wants X=DIR, not %s", value);
            }
            const std::string dir = value.substr(2);
            if (!is_directory(dir)) {
                exit_now = true;
                return usage_error("--drive: no directory %s", dir);
            }
            out.drives.push_back(DriveMapping{letter, absolute_directory(dir)});
        } else if (name == "--printer") {
            const std::string port = upper(value.substr(0, 4));
            // The size test protects port[3] and value[4]. "lpt2=out.txt" gives port "LPT2",
            // number 1 and sink "out.txt".
            if (value.size() < 5 || port.compare(0, 3, "LPT") != 0 || port[3] < '1' ||
                port[3] > '4' || value[4] != '=') {
                exit_now = true;
                return usage_error("--printer wants LPTn=SINK with n 1 to 4, not %s", value);
            }
            // Ports count from 0 inside the program and from 1 in what the user types and reads.
            const int number = port[3] - '1';
            const std::string sink = value.substr(5);
            std::string error;
            // The sink is made only to find out whether its description is valid, and is dropped
            // at once; start does the real mapping. An empty sink skips the check.
            if (!sink.empty() && !printer::make_sink(sink, error)) {
                exit_now = true;
                return usage_error("--printer: %s", error);
            }
            out.printers.push_back(PrinterMapping{number, sink});
        } else if (name == "--dir") {
            if (!valid_dos_directory(value)) {
                exit_now = true;
                return usage_error("--dir wants a DOS path such as C:\\RE91, not %s", value);
            }
            out.dos_directory = upper(value);
        } else if (name == "--clock") {
            // The parsed values are thrown away: Options carries the text, and start parses it
            // again.
            DosDate date{};
            DosTime time{};
            if (!parse_clock(value, date, time)) {
                exit_now = true;
                return usage_error("--clock wants \"MM/DD/YY HH:MM\", not \"%s\"", value);
            }
            out.clock = value;
        } else if (name == "--keys") {
            if (value.empty()) {
                exit_now = true;
                return usage_error("--keys needs a file%s", "");
            }
            out.keys_file = value;
        } else if (name == "--screen") {
            if (value.empty()) {
                exit_now = true;
                return usage_error("--screen needs a file%s", "");
            }
            out.screen_file = value;
        } else {
            exit_now = true;
            return usage_error("unknown option %s", name);
        }
    }
    return 0;
}

// Returns false at the first failure that matters, with a message for printers and the clock;
// mappings already made are not undone.
bool start(const Options& options) {
    // A default drive is only looked for (and C: only created) when the
    // command line does not map that letter itself.
    auto mapped = [&](char letter) {
        for (const DriveMapping& mapping : options.drives)
            if (mapping.letter == letter) return true;
        return false;
    };
    if (!mapped('C')) {
        const std::string user = user_drive_directory();
        // If the directory cannot be made, C: is left unmapped here and the start goes on.
        if (!user.empty() && make_directories(user)) dos::map_drive('C', user);
    }
    if (!mapped('B')) {
        const std::string data = program_data_directory();
        if (!data.empty()) dos::map_drive('B', data);
    }
    for (const DriveMapping& mapping : options.drives) dos::map_drive(mapping.letter, mapping.host);

    // The defaults go first so that a --printer mapping is the later call for its port. Errors
    // from the defaults are dropped, while those from the user's own mappings stop the start.
    for (int port = 0; port < printer::port_count; ++port) {
        std::string error;
        printer::map_port(port, printer::default_port_sinks[port], error);
    }
    for (const PrinterMapping& mapping : options.printers) {
        std::string error;
        if (!printer::map_port(mapping.port, mapping.sink, error)) {
            std::fprintf(stderr, "re91: --printer LPT%d: %s\n", mapping.port + 1, error.c_str());
            return false;
        }
    }

    if (!options.clock.empty()) {
        DosDate date{};
        DosTime time{};
        if (!parse_clock(options.clock, date, time)) {
            std::fprintf(stderr, "re91: --clock wants \"MM/DD/YY HH:MM\", not \"%s\"\n",
                         options.clock.c_str());
            return false;
        }
        set_fixed_clock(true, date, time);
    }

    // Without a screen the backend is an empty key script: a question the
    // program would ask throws KeysExhausted instead of waiting.
    std::unique_ptr<Backend> b = options.no_screen           ? make_script_backend("")
                                 : options.keys_file.empty() ? make_terminal_backend()
                                                             : make_headless_backend(options);
    // The backend is installed last, and only if one was made; set_backend is handed ownership.
    if (!b) return false;
    set_backend(std::move(b));
    return true;
}

}  // namespace platform
