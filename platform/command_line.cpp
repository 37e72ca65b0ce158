// The command line and the platform's start: drive map, clock and backend.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

// Turns the program's arguments into an Options value and then brings the platform up from it.
// parse_command_line checks each option and keeps mostly text and numbers; start does the lasting
// work, mapping drives, then printer ports, then the clock, and installing the backend last. The
// helpers between them test and create host directories and find the default homes of drives C:
// and B:. Drive letters are stored in upper case and printer ports counted from 0, and start
// relies on both.
const char* const default_dos_directory = "C:\\";

namespace {

// This list is separate from the long_options table in parse_command_line, so a new option needs
// an entry in both.
constexpr char usage_text[] =
    "usage: re91 [options] [first-key]\n"
    "   or: re91 COMMAND [flags] FILE...   (COMMAND --help for each)\n"
    "  --drive X=DIR              map DOS drive X: to host directory DIR (repeatable)\n"
    "  --dir DOS-PATH             the DOS directory the program runs from (default C:\\)\n"
    "  --mono                     monochrome display\n"
    "  --clock \"MM/DD/YY HH:MM\"   a fixed clock instead of the local time\n"
    "  --keys FILE                keystrokes come from FILE; nothing is drawn on a terminal\n"
    "  --screen FILE              where screen dumps are written (default: standard output)\n"
    "  --screen-attrs             each screen dump also carries the attributes\n"
    "  --printer LPTn=SINK        map printer port n (1 to 4) to pdf:[PATH], FILE, |CMD or a device\n"
    "  -h, --help                 this text\n"
    "  --version                  the program's version\n"
    "  --                         what follows is the first key, even when it starts with -\n"
    "The first character of first-key is the first key of the main menu (re91 1: the return menu).\n"
    "Commands, without the screens:\n"
    "  check, recalc, show, export, import, print   FILE...\n"
    "  render FILE [--printer-type N] [-o OUT.pdf|OUT.txt]   a printer stream as pages\n";

bool is_directory(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts as one. An empty path is no
    // directory, which is why --drive X= with nothing after it is refused.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The absolute form of an existing directory, so that the map stays right
// whatever the process's own directory becomes.
std::string absolute_directory(const std::string& path) {
    char resolved[PATH_MAX];
    // When realpath fails, the path is returned as it was given.
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

// mkdir -p.
bool make_directories(const std::string& path) {
    // Builds the path one prefix at a time: /a/b tries an empty prefix, which is skipped, then /a,
    // then /a/b. A trailing slash just tests the last directory once more.
    if (path.empty()) return false;
    std::string partial;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty() && !is_directory(partial)) {
            // EEXIST is let through because something else may have made the directory since the
            // test above. If the name belongs to a plain file instead, the next mkdir or the final
            // is_directory fails.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return is_directory(path);
}

// The format must hold exactly one %s, which takes what; a message with nothing to insert still
// carries a %s and passes an empty string. The result 2 is handed on by parse_command_line as its
// own.
int usage_error(const char* format, const std::string& what) {
    std::fputs("re91: ", stderr);
    std::fprintf(stderr, format, what.c_str());
    std::fputs("\n(re91 --help lists the options)\n", stderr);
    return 2;
}

// "X:\" and a path below it.
bool valid_dos_directory(const std::string& path) {
    // The length test comes first so that the three index reads stay inside the string. Thus C:
    // alone is refused and c:\RE91 accepted; whether the directory exists is not looked at.
    if (path.size() < 3) return false;
    const char letter = path[0];
    const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return is_letter && path[1] == ':' && path[2] == '\\';
}

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The per-user drive C:.
std::string user_drive_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead. With neither usable the
    // result is empty, and start then maps no default C:.
    if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/re91";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/re91";
    return std::string();
}

// Drive B: holds the program's own data files, next to the executable in a
// build tree, or in the share folder of an installation.
std::string program_data_directory() {
    char exe[PATH_MAX];
    // readlink writes no terminating NUL, so one byte of the buffer is held back for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    exe[n] = '\0';
    std::string dir(exe);
    const std::size_t slash = dir.rfind('/');
    // Cuts off the executable's name: /opt/bin/re91 gives /opt/bin, and /re91 gives / rather than
    // an empty string.
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash == 0 ? 1 : slash);
    if (is_directory(dir + "/data")) return dir + "/data";
    const std::string share = dir + "/../share/re91";
    // From /opt/bin this looks at /opt/bin/../share/re91, and absolute_directory then removes the
    // dots.
    if (is_directory(share)) return absolute_directory(share);
    return std::string();
}

}  // namespace

// Returns 0 to go on, or sets exit_now and returns the status to leave with: 0 after the help or
// version text, 2 after an error. The first error ends the scan, so out may then be partly filled.
int parse_command_line(int argc, char** argv, Options& out, bool& exit_now) {
    out = Options{};
    exit_now = false;
    // getopt_long reorders what it is given: it works on a copy, so the
    // caller's arguments stay as they were.
    std::vector<std::string> kept(argv, argv + argc);
    // These pointers lead into the strings of kept, which must therefore not be resized or changed
    // while the scan runs.
    std::vector<char*> args;
    for (std::string& a : kept) args.push_back(a.data());
    args.push_back(nullptr);
    // The values start at 256 to stay clear of the character codes used for short options. The '?'
    // case below also relies on this to tell the two kinds apart.
    enum { drive = 256, dir, mono, clock, keys, screen, screen_attrs, printer, version };
    static const option long_options[] = {
        {"drive", required_argument, nullptr, drive},   {"dir", required_argument, nullptr, dir},
        {"mono", no_argument, nullptr, mono},           {"clock", required_argument, nullptr, clock},
        {"keys", required_argument, nullptr, keys},     {"screen", required_argument, nullptr, screen},
        {"screen-attrs", no_argument, nullptr, screen_attrs},
        {"printer", required_argument, nullptr, printer},
        {"help", no_argument, nullptr, 'h'},            {"version", no_argument, nullptr, version},
        {nullptr, 0, nullptr, 0},
    };
    optind = 0;  // a fresh scan, also when called again in one process
    opterr = 0;  // the messages are ours
    auto fail = [&](const char* format, const std::string& what) {
        exit_now = true;
        return usage_error(format, what);
    };
    for (;;) {
        // The leading colon in the option string makes a missing value come back as ':' instead of
        // '?', so it gets a message of its own.
        const int c = getopt_long(argc, args.data(), ":h", long_options, nullptr);
        if (c == -1) break;
        // optarg is null for an option without a value; a std::string cannot be built from that.
        const std::string value = optarg ? optarg : "";
        // The option as it was written, for the messages.
        std::string given = optind > 0 && optind <= argc ? args[optind - 1] : "";
        // Drops an attached value, so --mono=1 is reported as --mono.
        if (const std::size_t eq = given.find('='); given.rfind("--", 0) == 0 && eq != std::string::npos)
            given.resize(eq);
        switch (c) {
        case ':': return fail("%s needs a value", given);
        case '?':
            // For a long option given a value it does not take, optopt holds that option's number,
            // 256 or more. An unknown short option leaves its character there, and an unknown long
            // one leaves 0.
            if (optopt >= 256) return fail("%s takes no value", given);
            if (optopt != 0) return fail("unknown option %s", "-" + std::string(1, static_cast<char>(optopt)));
            return fail("unknown option %s", given);
        case 'h':
            std::fputs(usage_text, stdout);
            exit_now = true;
            return 0;
        case version:
            std::fputs("re91 " RE91_VERSION "\n", stdout);
            exit_now = true;
            return 0;
        case mono: out.mono = true; break;
        case screen_attrs: out.screen_attrs = true; break;
        case drive: {
            // For d=/tmp the letter becomes D and the host part /tmp. The upper case matters
            // because start compares the letters with 'C' and 'B' directly.
            const char letter = value.empty() ? '\0' : upper(value.substr(0, 1))[0];
            if (value.size() < 2 || letter < 'A' || letter > 'Z' || value[1] != '=')
                return fail("--drive wants X=DIR, not %s", value);
            const std::string host = value.substr(2);
            if (!is_directory(host)) return fail("--drive: no directory %s", host);
            out.drives.push_back(DriveMapping{letter, absolute_directory(host)});
            break;
        }
        case printer: {
            const std::string port = upper(value.substr(0, 4));
            // The size test must stay first: it guarantees that port[3] and value[4] exist. With
            // lpt2=out.txt the port text is LPT2, the number 1 and the sink out.txt.
            if (value.size() < 5 || port.compare(0, 3, "LPT") != 0 || port[3] < '1' || port[3] > '4' ||
                value[4] != '=')
                return fail("--printer wants LPTn=SINK with n 1 to 4, not %s", value);
            const int number = port[3] - '1';
            const std::string sink = value.substr(5);
            std::string error;
            // The sink is made here just to report a bad one early; its text is what is kept, and
            // start passes that to map_port. An empty sink skips this trial.
            if (!sink.empty() && !printer::make_sink(sink, error)) return fail("--printer: %s", error);
            out.printers.push_back(PrinterMapping{number, sink});
            break;
        }
        case dir:
            if (!valid_dos_directory(value)) return fail("--dir wants a DOS path such as C:\\RE91, not %s", value);
            out.dos_directory = upper(value);
            break;
        case clock: {
            DosDate date{};
            DosTime time{};
            if (!parse_clock(value, date, time)) return fail("--clock wants \"MM/DD/YY HH:MM\", not \"%s\"", value);
            // The text is kept, not the parsed moment, so start parses it again.
            out.clock = value;
            break;
        }
        case keys:
            if (value.empty()) return fail("--keys needs a file%s", "");
            out.keys_file = value;
            break;
        case screen:
            if (value.empty()) return fail("--screen needs a file%s", "");
            out.screen_file = value;
            break;
        default: return fail("unknown option %s", given);
        }
    }
    // What is left is the first key; an empty argument gives none.
    for (int i = optind; i < argc; ++i) {
        const std::string arg = args[i];
        if (arg.empty()) continue;
        if (!out.first_key.empty()) return fail("one first key only, not also %s", arg);
        // A word where a key was looked for is a command misspelt.
        bool word = arg.size() > 1;
        for (char ch : arg)
            if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) word = false;
        // An argument of two or more letters and nothing else is refused, such as chekc, while 1
        // or F1 is taken as the first key.
        if (word) return fail("unknown command %s", arg + "\n(the commands: check, recalc, show, export, import, print, render)");
        out.first_key = arg;
    }
    return 0;
}

// On false, whatever was mapped or set before the failing step stays in effect.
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

    for (int port = 0; port < printer::port_count; ++port) {
        std::string error;
        // The defaults go in first so that the --printer mappings below are applied after them. An
        // error from a default is dropped, while one from --printer ends the start.
        printer::map_port(port, printer::default_port_sinks[port], error);
    }
    for (const PrinterMapping& mapping : options.printers) {
        std::string error;
        if (!printer::map_port(mapping.port, mapping.sink, error)) {
            // Ports are counted from 0 inside, so 1 is added to show the number the user typed.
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
    if (!b) return false;
    set_backend(std::move(b));
    return true;
}

}  // namespace platform
