// re91 print: each return loaded as the return menu loads it and printed as
// the print menu prints the return in memory: every form, in the print
// order, through the printer port of the settings or the ".LDT" print file.
// Nothing waits for a key: pausing between pages is off, and a printer that
// is not ready fails the file instead of asking.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "batch/batch.h"
#include "settings/settings.h"

namespace batch {

namespace {

// A word the shell takes as it is, whatever characters it holds.
std::string shell_quoted(const std::string& word)
{
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// The sink text with "{name}" standing for the return's name. In a
// command the name goes in as one quoted word: a return's name (DOS
// allows "$", "(", "&" and more in one) is never run as code.
std::string sink_for(const std::string& text, const std::string& file)
{
    const std::string stem = std::filesystem::path(file).stem().string();
    const std::string name = !text.empty() && text[0] == '|' ? shell_quoted(stem) : stem;
    std::string out = text;
    for (std::size_t at = out.find("{name}"); at != std::string::npos; at = out.find("{name}", at + name.size()))
        out.replace(at, 6, name);
    return out;
}

// Sinks a job replaces: a host file, or one PDF file. Two returns whose
// jobs would go to one of them would leave one job (or a mix of both).
bool replaced_by_each_job(const std::string& sink)
{
    if (sink.empty() || sink[0] == '|' || sink.rfind("/dev/", 0) == 0) return false;
    if (sink.rfind("pdf:", 0) == 0) return sink.size() > 4 && sink.back() != '/' && !std::filesystem::is_directory(sink.substr(4));
    return true;
}

// One name for a sink file however it is spelled.
std::string sink_identity(const std::string& sink)
{
    std::string path = sink.rfind("pdf:", 0) == 0 ? sink.substr(4) : sink;
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored).string();
}

}  // namespace

int print_command(const Common& common)
{
    // Each return is a job of its own, and a job replaces a file sink: a
    // file for several returns needs a name per return. A command, a
    // device and the virtual printer's folder take one job after another.
    const std::string& sink = common.printer;
    const bool many_jobs = sink.empty() || sink[0] == '|' || sink.rfind("/dev/", 0) == 0 ||
                           sink == "pdf:" || (sink.rfind("pdf:", 0) == 0 && sink.back() == '/') ||
                           sink.find("{name}") != std::string::npos;
    if (common.files.size() > 1 && !many_jobs) {
        std::fprintf(stderr,
                     "re91 print: each return would replace the last in %s: put {name} in it "
                     "(for example out/{name}.prn)\n",
                     sink.c_str());
        return 2;
    }
    if (replaced_by_each_job(sink)) {
        // Refused before anything prints: the two files are named.
        std::vector<std::pair<std::string, std::string>> seen;  // sink, file
        for (const std::string& file : common.files) {
            const std::string target = sink_identity(sink_for(sink, file));
            for (const auto& [other_target, other_file] : seen) {
                if (other_target != target || file_identity(other_file) == file_identity(file)) continue;
                std::fprintf(stderr, "re91 print: %s and %s would both print to %s\n", other_file.c_str(),
                             file.c_str(), sink_for(sink, file).c_str());
                return 2;
            }
            seen.emplace_back(target, file);
        }
    }
    return run_files(common, [&](const std::string& file) {
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error))
            return failure(file, error);
        settle_return();

        // Every form, no pause, the modes and copies the command line gives.
        settings.print_selection = '1';
        settings.pause_each_page = 'N';
        settings.spare_option_4 = 'N';
        if (common.main_mode) settings.main_form_mode = common.main_mode;
        if (common.other_mode) settings.other_form_mode = common.other_mode;
        if (common.copies) settings.copies = common.copies;

        if (laser_mode_without_hp_printer()) return failure(file, laser_needs_hp_text);
        const bool to_file = settings.print_to_file == 'Y' || settings.forms_data_file == 'Y';
        const int port = printer_port_number();
        std::string where = to_file ? "the print file" : "LPT" + std::to_string(port + 1);
        if (!common.printer.empty() && !to_file) {
            const std::string sink = sink_for(common.printer, file);
            if (!platform::printer::map_port(port, sink, error)) return failure(file, "--printer " + sink + ": " + error);
        }
        if (!to_file) {
            where += " (" + platform::printer::port_description(port) + ")";
            if (platform::printer::port_status(port) != platform::printer::status_ready)
                return failure(file, "the printer on " + where + " is not ready");
        }

        clear_last_message();
        parse_setup_string();
        const int printed = print_return();
        const int whole = close_print_output();
        if (printed != 1 || !whole) {
            if (!last_job_problem().empty()) return failure(file, last_job_problem());
            return failure(file, last_message("the return was not printed whole"));
        }
        if (!work_file_sound(error)) return failure(file, error);
        // Where the virtual printer put the job: the DOS path the program
        // knows and the host path beside it.
        if (!last_job_file().empty()) {
            where = last_job_file();
            const std::string host = platform::dos::host_path(where.c_str());
            if (!host.empty()) where += " (" + host + ")";
        }
        FileResult result;
        if (!common.quiet) result.out = file + ": printed to " + where + "\n";
        return result;
    }, "", file_identity);
}

}  // namespace batch
