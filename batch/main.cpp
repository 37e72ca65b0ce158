// The batch commands' command line: which command, its files and flags,
// the help text of each command. Drive, directory and clock flags are read
// by the same parser as the screens' program's.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "settings/settings.h"

namespace batch {

namespace {

// One row of the command table: the text that --help prints and the function that gets the parsed
// command line. The texts are only printed, never parsed, so a new flag has to be added here, in
// long_options and in the switch of batch_main.
struct CommandInfo {
    const char* name;
    const char* synopsis;
    const char* what;
    // Printed just before common_flags; empty for a command that has no flags of its own.
    const char* own_flags;
    // Its result becomes the exit status of the whole run.
    int (*run)(const Common&);
};

const char common_flags[] =
    "  -j, --jobs N               work on N files at once, in N processes (default 1)\n"
    "  -q, --quiet                no progress display and no line per file done\n"
    "      --whole-dollars yes|no round amounts to whole dollars, or not, whatever RE91.OPT says\n"
    "      --options FILE         read the settings from this RE91.OPT instead of the program's\n"
    "      --drive X=DIR          map DOS drive X: to host directory DIR (repeatable)\n"
    "      --dir DOS-PATH         the DOS directory the program runs from (default C:\\)\n"
    "      --clock \"MM/DD/YY HH:MM\" the date and time written into saved returns\n"
    "  -h, --help                 this text\n"
    "Exit status: 0 every file went well, 1 some did not, 2 a bad command line.\n";

// Names are matched whole and case counts. batch_main also compares the names "export", "import"
// and "print" to decide which flags a command accepts, so a renamed command must be changed in
// both places.
const CommandInfo commands[] = {
    {"check", "re91 check [flags] FILE.NY1...",
     "Reads each return file as loading does and writes one line per file:\n"
     "FILE: OK, or FILE: what is wrong and in which record.\n",
     "", check_command},
    {"recalc", "re91 recalc [flags] FILE.NY1...",
     "Loads each return, recalculates every form and saves it back; the old\n"
     "file is kept as FILE.BKN.\n",
     "", recalc_command},
    {"show", "re91 show [flags] FILE.NY1...",
     "One line per return: file, description, main form, the taxpayer's name\n"
     "(and the spouse's on a joint return), TAX and OVERPAID or BALANCE DUE, as\n"
     "recalc would save them.\n",
     "", show_command},
    {"export", "re91 export [flags] FILE.NY1... [--format json|csv] [-o OUT]",
     "Writes every form copy of each return with its lines: JSON (one object\n"
     "per return, described by batch/return.schema.json) or CSV (one row\n"
     "per line), with every value as the file holds it. Without -o the output\n"
     "goes to standard output; -o names a folder that is there (it receives\n"
     "NAME.json or NAME.csv for each return) or a file that takes them all\n"
     "(not written at all when one of them fails).\n",
     "      --format json|csv      the output format (default json)\n"
     "  -o, --output OUT           a folder for a file per return, or one file for all\n",
     export_command},
    {"import", "re91 import [flags] FILE.json... [-o FILE.NY1]",
     "Makes a return file from the JSON that export writes (only the typed\n"
     "lines are needed): each value is taken as if typed, and refused where\n"
     "the keyboard would refuse it, and a calculated value must be the\n"
     "calculation's unless the line says \"overridden\": true; supporting forms\n"
     "are attached as the screens attach them; the return is recalculated and\n"
     "saved as FILE.NY1 beside the JSON file (an old one kept as FILE.BKN).\n"
     "A bad file writes nothing.\n",
     "  -o, --output FILE.NY1      the return file to write (one input only)\n",
     import_command},
    {"print", "re91 print [flags] FILE.NY1... [--printer SINK] [--mode draft|data|laser] [--copies N]",
     "Prints each return as the print menu prints it, with every form, through\n"
     "the printer port of the settings (or the .LDT print file when the\n"
     "settings say so); LPT1 is the virtual printer (PDF files in C:\\PRINTS)\n"
     "unless mapped otherwise. SINK is what --printer LPTn=SINK takes for the\n"
     "screens: pdf:, pdf:DIR/, a host file, |COMMAND or a device; {name} in it\n"
     "stands for the return's name (in a |COMMAND as one quoted word: do not\n"
     "quote it again). Each return is a job of its own, so a file for several\n"
     "returns needs {name}, and two returns that would print to one file are\n"
     "refused before anything prints.\n",
     "      --printer SINK         the sink of the settings' printer port (or LPTn=SINK)\n"
     "      --mode draft|data|laser  draft (other forms substitute), data only, or laser\n"
     "      --copies N             copies of each form, 1 to 9\n",
     print_command},
};

// Null means the word is not a batch command. batch_command relies on that to turn down a command
// line that is not for this code.
const CommandInfo* find_command(const char* name)
{
    for (const CommandInfo& info : commands)
        if (std::strcmp(info.name, name) == 0) return &info;
    return nullptr;
}

void print_help(const CommandInfo& info)
{
    // Each description ends in a newline of its own, so the one in the format leaves a blank line
    // before "Flags:".
    std::printf("usage: %s\n\n%s\nFlags:\n%s%s", info.synopsis, info.what, info.own_flags, common_flags);
}

// Returns the status for a bad command line, so that a caller can report and leave in one
// statement.
int usage(const CommandInfo& info, const std::string& problem)
{
    std::fprintf(stderr, "re91 %s: %s\n(re91 %s --help lists the flags)\n", info.name, problem.c_str(),
                 info.name);
    return 2;
}

bool parse_jobs(const std::string& text, int& jobs)
{
    // The length is checked before atoi sees the text, so the number cannot overflow an int: at
    // most 9999 gets through to the range check.
    if (text.empty() || text.size() > 4) return false;
    // Digits only, so "-1", "+4" and "4x" are refused, while "0008" passes and gives 8.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    jobs = std::atoi(text.c_str());
    // jobs is already overwritten when the range check fails, for example with 300; a caller must
    // not use it after false.
    return jobs >= 1 && jobs <= 256;
}

}  // namespace

// argv[1] must name a command in the table: the result of find_command is used without a null
// check, and batch_command makes sure of it beforehand.
int batch_main(int argc, char** argv)
{
    const CommandInfo* info = find_command(argv[1]);
    Common common;
    common.command = info->name;
    // A second argument list, built up while the flags are read and handed to the platform's
    // parser at the end. The first entry stands where a program's name would.
    std::vector<std::string> platform_args = {"re91"};
    const bool export_flags = std::strcmp(info->name, "export") == 0;
    const bool print_flags = std::strcmp(info->name, "print") == 0;
    const bool output_flag = export_flags || std::strcmp(info->name, "import") == 0;

    // Numbering starts at 256, above any character code, so a flag with only a long name cannot be
    // mistaken for a short one such as 'j'.
    enum { whole_dollars = 256, options, drive, dir, clock, format, printer, mode, copies };
    // Every flag is known to every command, so that a flag of another
    // command is named as such rather than taken for a file.
    static const option long_options[] = {
        {"jobs", required_argument, nullptr, 'j'},       {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},              {"whole-dollars", required_argument, nullptr, whole_dollars},
        {"options", required_argument, nullptr, options}, {"drive", required_argument, nullptr, drive},
        {"dir", required_argument, nullptr, dir},         {"clock", required_argument, nullptr, clock},
        {"format", required_argument, nullptr, format},   {"output", required_argument, nullptr, 'o'},
        {"printer", required_argument, nullptr, printer}, {"mode", required_argument, nullptr, mode},
        {"copies", required_argument, nullptr, copies},   {nullptr, 0, nullptr, 0},
    };
    // getopt_long reorders what it is given: it works on a copy of the
    // arguments after the command's name.
    std::vector<std::string> kept(argv + 1, argv + argc);
    // These pointers lead into the strings of kept, which must not grow or shrink while args is in
    // use. The command's name comes first, in the place getopt_long skips as the program's name.
    std::vector<char*> args;
    for (std::string& a : kept) args.push_back(a.data());
    args.push_back(nullptr);
    const int count = static_cast<int>(kept.size());
    // Zero rather than 1 makes glibc's getopt start afresh, dropping any state left from an
    // earlier scan.
    optind = 0;
    // getopt's own messages are turned off, since usage words them here.
    opterr = 0;
    for (;;) {
        // getopt_long sets this only for a long flag, so it is reset on each round; -1 afterwards
        // means a short flag.
        int matched = -1;
        // The leading colon makes a missing value come back as ':' instead of '?', which keeps the
        // two mistakes apart below.
        const int c = getopt_long(count, args.data(), ":j:qho:", long_options, &matched);
        if (c == -1) break;
        const std::string value = optarg ? optarg : "";
        // The flag as the messages name it: the argument itself where it
        // went wrong, else the flag that was matched.
        std::string given = optind > 0 && optind <= count ? args[optind - 1] : "";
        // "--quiet=1" is cut to "--quiet", so that the message names the flag without its value.
        if (const std::size_t eq = given.find('='); given.rfind("--", 0) == 0 && eq != std::string::npos)
            given.resize(eq);
        if (given.size() > 2 && given[0] == '-' && given[1] != '-') given.resize(2);
        // A recognized flag takes its full name from the table, so the abbreviation "--dri"
        // becomes "--drive". This matters beyond messages, because the drive, directory and clock
        // flags are passed on under this name.
        if (c != ':' && c != '?')
            given = matched >= 0 ? std::string("--") + long_options[matched].name : std::string("-") + static_cast<char>(c);
        auto not_here = [&]() { return usage(*info, given + " is not a flag of " + info->name); };
        switch (c) {
        case ':': return usage(*info, given + " needs a value");
        case '?':
            // For a long flag given an unwanted value, optopt holds that flag's code, as 'q' for
            // "--quiet=1". Zero is excluded before strchr, which would otherwise find the string's
            // closing null and report a match.
            if (optopt >= 256 || (optopt != 0 && std::strchr("qh", optopt) != nullptr))
                return usage(*info, given + " takes no value");
            if (optopt != 0) return usage(*info, "unknown flag -" + std::string(1, static_cast<char>(optopt)));
            // optopt is zero for a long name that is unknown or abbreviates several flags, so the
            // argument itself is quoted.
            return usage(*info, "unknown flag " + given);
        // Help ends the run at once and needs no files, but a mistake in an earlier flag is
        // reported first.
        case 'h': print_help(*info); return 0;
        case 'q': common.quiet = true; break;
        case 'j':
            if (!parse_jobs(value, common.jobs)) return usage(*info, "-j wants a number from 1 to 256, not " + value);
            break;
        case whole_dollars:
            if (value == "yes" || value == "y" || value == "Y") common.whole_dollars = 'Y';
            else if (value == "no" || value == "n" || value == "N") common.whole_dollars = 'N';
            else return usage(*info, "--whole-dollars wants yes or no, not " + value);
            break;
        case options: common.options_file = value; break;
        case drive:
        case dir:
        case clock:
            // Flag and value go in as two arguments however they were typed: "--drive=X=out"
            // becomes "--drive" and "X=out". The value is not checked until the platform's parser
            // runs.
            platform_args.push_back(given);
            platform_args.push_back(value);
            break;
        case format:
            if (!export_flags) return not_here();
            if (value != "json" && value != "csv") return usage(*info, "--format wants json or csv, not " + value);
            common.format = value;
            break;
        case 'o':
            if (!output_flag) return not_here();
            if (value.empty()) return usage(*info, "-o needs a file");
            common.output = value;
            break;
        case printer:
            if (!print_flags) return not_here();
            // LPTn=SINK maps a port as it does for the screens.
            if (value.size() > 4 && value.compare(0, 3, "LPT") == 0 && value[4] == '=') {
                platform_args.push_back(given);
                platform_args.push_back(value);
            } else {
                // print_command puts each return's name in for {name} and maps the result to the
                // port the settings choose.
                common.printer = value;
            }
            break;
        case mode:
            if (!print_flags) return not_here();
            // Both modes are set together; print_command copies them over the settings of the main
            // form and of the other forms.
            if (value == "draft") common.main_mode = '1', common.other_mode = '1';
            else if (value == "data") common.main_mode = '2', common.other_mode = '2';
            else if (value == "laser") common.main_mode = '3', common.other_mode = '3';
            else return usage(*info, "--mode wants draft, data or laser, not " + value);
            break;
        case copies:
            if (!print_flags) return not_here();
            // Exactly one digit, so "0", "10" and an empty value are refused. The character itself
            // is stored, '3' and not 3, as print_command hands it to the settings unchanged.
            if (value.size() != 1 || value[0] < '1' || value[0] > '9')
                return usage(*info, "--copies wants a number from 1 to 9, not " + value);
            common.copies = value[0];
            break;
        default: return usage(*info, "unknown flag " + given);
        }
    }
    // After the scan the file names stand together from optind on: "check a.NY1 -q b.NY1" leaves
    // a.NY1 and b.NY1, in that order.
    for (int i = optind; i < count; ++i) common.files.push_back(args[i]);
    // run_files takes the first file without looking whether there is one, so an empty list has to
    // stop here.
    if (common.files.empty()) return usage(*info, "no files given");

    // The drive, directory and clock flags mean what they mean to the
    // screens' program.
    std::vector<char*> raw;
    // platform_args must be complete by now: adding to it later could move the strings these
    // pointers lead to.
    for (std::string& a : platform_args) raw.push_back(a.data());
    raw.push_back(nullptr);
    bool exit_now = false;
    int status = platform::parse_command_line(static_cast<int>(platform_args.size()), raw.data(),
                                              common.platform, exit_now);
    // When the parser wants to stop, no file has been worked on, so a status of 0 is turned into 2
    // and the run does not pass for a success.
    if (exit_now) return status == 0 ? 2 : status;
    return info->run(common);
}

}  // namespace batch

// Returns -1 when the first argument is missing or is no batch command, a value apart from the
// exit statuses 0, 1 and 2, so the caller can tell that nothing was done.
int batch_command(int argc, char** argv)
{
    if (argc < 2 || !batch::find_command(argv[1])) return -1;
    std::fflush(nullptr);
    return batch::batch_main(argc, argv);
}
