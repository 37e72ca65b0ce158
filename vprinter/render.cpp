// `re91 render`: what is already on disk (a print file the program wrote, or
// any captured printer stream) laid out by the virtual printer and written
// as a PDF or as text.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

namespace {

// Larger than any print job of a return; a bound so that a wrong file name
// (a disk image, a device) is refused rather than read into memory.
constexpr long max_stream_bytes = 256L << 20;

const char* const usage =
    "usage: re91 render FILE [--printer-type N] [-o OUT.pdf|OUT.txt]\n"
    "  FILE              a print file (.LDT) or a captured printer stream\n"
    "  --printer-type N  1 Epson 9-pin, 2 Epson 24-pin, 3 IBM 9-pin, 4 IBM 24-pin,\n"
    "                    5 HP LaserJet, 6 HP DeskJet (default 1)\n"
    "  -o OUT            a .pdf or .txt file; without it the text goes to standard output\n";

bool ends_with_ignoring_case(const std::string& text, const char* suffix) {
    std::size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    return strncasecmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

bool read_stream(const std::string& path, std::string& out, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    // A file that says at once it is too large is refused before a byte of
    // it is read; a stream that says nothing (a pipe) is held to the bound
    // as it comes.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > max_stream_bytes) {
        std::fclose(file);
        error = "larger than a printer stream can be";
        return false;
    }
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, count);
        if (static_cast<long>(out.size()) > max_stream_bytes) {
            std::fclose(file);
            error = "larger than a printer stream can be";
            return false;
        }
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "read error";
        return false;
    }
    return true;
}

}  // namespace

int render_command(int argc, char** argv) {
    std::string input;
    std::string output;
    char type = '1';
    enum { printer_type = 256 };
    static const option long_options[] = {
        {"printer-type", required_argument, nullptr, printer_type},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long reorders what it is given: it works on a copy.
    std::vector<std::string> kept(argv, argv + argc);
    std::vector<char*> args;
    for (std::string& a : kept) args.push_back(a.data());
    args.push_back(nullptr);
    optind = 0;
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, args.data(), ":o:h", long_options, nullptr);
        if (c == -1) break;
        std::string given = optind > 0 && optind <= argc ? args[optind - 1] : "";
        if (const std::size_t eq = given.find('='); given.rfind("--", 0) == 0 && eq != std::string::npos)
            given.resize(eq);
        const std::string value = optarg ? optarg : "";
        switch (c) {
        case ':':
            std::fprintf(stderr, "re91 render: %s needs a value\n%s", given.c_str(), usage);
            return 2;
        case '?':
            if (optopt == 'h' || optopt >= 256)
                std::fprintf(stderr, "re91 render: %s takes no value\n%s", given.c_str(), usage);
            else if (optopt != 0)
                std::fprintf(stderr, "re91 render: unknown option -%c\n%s", optopt, usage);
            else
                std::fprintf(stderr, "re91 render: unknown option %s\n%s", given.c_str(), usage);
            return 2;
        case 'h': std::fputs(usage, stdout); return 0;
        case 'o': output = value; break;
        case printer_type:
            if (value.size() != 1 || value[0] < '1' || value[0] > '6') {
                std::fprintf(stderr, "re91 render: the printer type is a digit from 1 to 6\n%s", usage);
                return 2;
            }
            type = value[0];
            break;
        default: std::fprintf(stderr, "re91 render: unknown option %s\n%s", given.c_str(), usage); return 2;
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (!input.empty()) {
            std::fprintf(stderr, "re91 render: one file at a time\n%s", usage);
            return 2;
        }
        input = args[i];
    }
    if (input.empty()) {
        std::fprintf(stderr, "re91 render: which file?\n%s", usage);
        return 2;
    }
    bool pdf = ends_with_ignoring_case(output, ".pdf");
    if (!output.empty() && !pdf && !ends_with_ignoring_case(output, ".txt")) {
        std::fprintf(stderr, "re91 render: the output file ends in .pdf or .txt\n%s", usage);
        return 2;
    }

    std::string bytes;
    std::string error;
    if (!read_stream(input, bytes, error)) {
        std::fprintf(stderr, "re91 render: cannot read %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    Document document = interpret(bytes, model_of_printer_type(type));
    // The pages are written all the same; the exit status says they are
    // not the whole stream.
    if (document.truncated)
        std::fprintf(stderr,
                     "re91 render: %s goes past what is rendered (%zu pages, %zu characters, %zu rules); "
                     "the rest is left out\n",
                     input.c_str(), max_pages, max_glyphs, max_rules);
    const int status = document.truncated ? 1 : 0;

    if (output.empty()) {
        std::string text = render_text(document);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? status : 1;
    }
    // Written whole beside the output and on the disk before it takes the
    // output's name: a failed render never leaves half a file under the name
    // asked for, nor replaces a good one.
    std::string bytes_out;
    bool done = pdf ? render_pdf(document, bytes_out, &error) : (bytes_out = render_text(document), true);
    if (done) done = platform::write_file_durably(output, bytes_out, error);
    if (!done) {
        std::fprintf(stderr, "re91 render: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    // A PDF always has a page, a blank one for a stream that printed nothing.
    std::size_t pages = pdf ? std::max<std::size_t>(document.pages.size(), 1) : document.pages.size();
    std::printf("%s: %zu page%s%s\n", output.c_str(), pages, pages == 1 ? "" : "s",
                document.truncated ? ", cut short" : "");
    return status;
}

}  // namespace vprinter
