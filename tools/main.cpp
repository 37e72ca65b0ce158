// re91c: compiles the readable data sources into the program's data files.
//
//   re91c --out DIR [--layout FILE] SOURCE...   (a SOURCE may be a folder)
//   re91c --list FILE   (.S91, .P91, .DRV, .HP)
//   re91c --mapping SOURCE OUT.inc
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tools/re91c.h"

namespace fs = std::filesystem;

namespace re91c {

namespace {

// Turns the command line into one run: list a file, compile a mapping, or compile sources into
// data files. compile works in stages: gather the paths, read each by its extension, check
// definitions alone and then together, read the print sources, and write. Problems collect in the
// shared diagnostics, so one run reports as many as it can, and the writing stage is reached only
// when no error was recorded. Print sources are set aside in the first pass because they need the
// finished forms and the catalogue.
bool is_source(const fs::path& p) {
    const auto e = p.extension();
    return e == ".src" || e == ".cat" || e == ".print" || e == ".driver";
}

// A folder is searched through all its levels and gives only files with a source extension; a file
// named directly is taken whatever its extension, and compile then reads an unfamiliar one as a
// definition.
bool collect(const std::string& arg, std::vector<std::string>& out) {
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(arg, ec))
            if (e.is_regular_file() && is_source(e.path())) found.push_back(e.path().string());
        // Directory iteration has no fixed order. Sorting keeps the order of the definitions, and
        // which of two duplicates is reported, the same from run to run.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::exists(arg, ec)) {
        report_error(arg, 0, "no such source");
        return false;
    }
    out.push_back(arg);
    return true;
}

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a disk that fills up at the last bytes is
    // still noticed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "re91c: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: re91c --out DIR [--layout FILE] [--names FILE] SOURCE...\n"
                 "       re91c --list FILE  (a .S91, .P91, .DRV or .HP file)\n"
                 "       re91c --mapping SOURCE OUT.inc\n");
    return 2;
}

int compile(const std::string& out_dir, const std::string& layout_path, const std::string& names_path,
            const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    // The result can be ignored here: a missing source has been reported as an error, and that
    // stops the run before anything is written.
    for (const std::string& a : args) collect(a, paths);

    std::vector<Definition> defs;
    defs.reserve(paths.size());
    Catalogue catalogue;
    bool have_catalogue = false;
    std::vector<std::string> print_paths;
    std::vector<DriverSource> drivers;
    for (const std::string& p : paths) {
        if (fs::path(p).extension() == ".print") {
            print_paths.push_back(p);
            continue;
        }
        if (fs::path(p).extension() == ".driver") {
            DriverSource d;
            if (read_driver(p, d)) drivers.push_back(d);
            continue;
        }
        if (fs::path(p).extension() == ".cat") {
            // The first catalogue in path order is kept; a later one is an error and is not read,
            // so it cannot mix with the first.
            if (have_catalogue) {
                report_error(p, 0, "a second catalogue (the first is " + catalogue.path + ")");
                continue;
            }
            have_catalogue = true;
            read_catalogue(p, catalogue);
            continue;
        }
        Definition d;
        if (read_definition(p, d)) defs.push_back(std::move(d));
    }

    // From here on defs must not grow: this map and the two lists hold pointers to its elements,
    // which a reallocation would leave dangling.
    std::map<std::string, const Definition*> seen;
    std::vector<const Definition*> forms, screens;
    for (const Definition& d : defs) {
        // Forms are told apart by number and screens by file name, so two sources for form 3 meet
        // under the key "form 3" even when their paths differ.
        const std::string key = d.is_form ? "form " + std::to_string(d.form_number) : d.file_name;
        auto found = seen.find(key);
        if (found != seen.end()) {
            report_error(d.path, d.source_line, key + " is already defined in " + found->second->path);
            continue;
        }
        seen[key] = &d;
        check_definition(d);
        if (d.is_form) forms.push_back(&d);
        else screens.push_back(&d);
    }
    check_forms_together(forms);

    // Print files need the forms they print and the catalogue's short names.
    std::vector<PrintSource> prints;
    prints.reserve(print_paths.size());
    std::map<std::string, std::string> outputs;  // data file name -> its source
    for (const DriverSource& d : drivers) {
        if (outputs.count(d.file_name))
            report_error(d.path, d.source_line, d.file_name + " is already made by " + outputs[d.file_name]);
        outputs[d.file_name] = d.path;
    }
    for (const std::string& p : print_paths) {
        PrintSource ps;
        if (!read_print_source(p, forms, ps)) continue;
        // Tested only after the source has been read, so its own mistakes are reported as well.
        if (!have_catalogue) {
            report_error(p, ps.source_line, "print files are named from the catalogue; compile it with them");
            continue;
        }
        const std::string name = print_file_name(ps.form_number, catalogue);
        // Every file this source would make: for two sheets with the prefix ABC these are the
        // print file, ABC1.HP and ABC2.HP. Each is checked against the drivers and the earlier
        // print sources.
        std::vector<std::string> made{name};
        for (const Sheet& s : ps.sheets) made.push_back(s.image + ".HP");
        bool clash = false;
        for (const std::string& m : made) {
            if (outputs.count(m)) {
                report_error(p, ps.source_line, m + " is already made by " + outputs[m]);
                clash = true;
            }
            outputs[m] = p;
        }
        if (!clash) prints.push_back(std::move(ps));
    }

    for (const std::string& w : diagnostics.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    // The gate for the whole run. It stands before create_directories, so a failed compile leaves
    // the output folder as it was; warnings alone do not stop it.
    if (!diagnostics.errors.empty()) {
        for (const std::string& e : diagnostics.errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "re91c: %zu error(s); nothing written\n", diagnostics.errors.size());
        return 1;
    }

    std::error_code ec;
    fs::create_directories(out_dir, ec);
    const fs::path dir(out_dir);
    bool ok = write_file(dir / "RE91.S91", definition_file(forms));
    // The write stands before "&& ok" here and below: the other way round, one failed file would
    // keep all later ones from being tried.
    if (have_catalogue) ok = write_file(dir / "NYFORMS.S91", catalogue_file(catalogue)) && ok;
    for (const Definition& d : defs)
        if (!d.is_form) ok = write_file(dir / d.file_name, record_stream(d)) && ok;
    if (!layout_path.empty()) ok = write_file(layout_path, layout_table(forms)) && ok;
    if (!names_path.empty()) ok = write_file(names_path, line_names_header(forms)) && ok;
    if (!screens.empty()) ok = write_file(dir / "NYSCRN.LAY", screen_layout_table(screens)) && ok;
    for (const DriverSource& d : drivers) ok = write_file(dir / d.file_name, driver_file(d)) && ok;
    for (const PrintSource& p : prints) {
        ok = write_file(dir / print_file_name(p.form_number, catalogue), print_file(p)) && ok;
        for (const Sheet& s : p.sheets) ok = write_file(dir / (s.image + ".HP"), form_image(s)) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace re91c

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // These two modes need their exact argument count. With another count the word falls through
    // to the loop below and ends in the usage text.
    if (args.size() == 2 && args[0] == "--list") return re91c::list_file(args[1]);
    if (args.size() == 3 && args[0] == "--mapping") return re91c::compile_mapping(args[1], args[2]);
    std::string out_dir, layout, names;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option without a value after it fails this test, reaches the '-' branch and shows the
        // usage.
        if (args[i] == "--out" && i + 1 < args.size()) {
            out_dir = args[++i];
        } else if (args[i] == "--layout" && i + 1 < args.size()) {
            layout = args[++i];
        } else if (args[i] == "--names" && i + 1 < args.size()) {
            names = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return re91c::usage();
        } else {
            sources.push_back(args[i]);
        }
    }
    if (out_dir.empty() || sources.empty()) return re91c::usage();
    return re91c::compile(out_dir, layout, names, sources);
}
