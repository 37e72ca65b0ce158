// re91 export: every form copy of a return in list order with its lines,
// as JSON (one object per return; batch/return.schema.json describes
// it) or as CSV (one row per line). The lines are those the return file
// holds (not empty, or linked), walked as saving walks them, so the output
// of a return is the same bytes every time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "batch/batch.h"


using json = nlohmann::ordered_json;

namespace batch {

namespace {

std::string trimmed(const char* text, std::size_t width)
{
    std::string out(text, strnlen(text, width));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return utf8_from_cp437(out);
}

std::string base_name(const std::string& file)
{
    std::string name = std::filesystem::path(file).filename().string();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace

// The return in memory as one JSON object.
static json return_json(const std::string& file)
{
    json out;
    out["file"] = base_name(file);
    out["description"] = trimmed(return_file.return_description, description_width);
    out["main_form"] = return_list.list[0].form;
    json list = json::array();
    for (int i = 0; i <= return_list.last_form_index && i < max_return_forms; ++i) {
        const ReturnForm& entry = return_list.list[i];
        const int f = entry.form;
        json form;
        form["entry"] = i;
        form["form"] = f;
        form["name"] = form_name(f);
        form["copy"] = entry.copy_number;
        form["description"] = trimmed(entry.description, 20);
        if (i > 0) {
            json parent;
            parent["entry"] = find_copy(entry.parent_form, entry.parent_copy);
            parent["form"] = entry.parent_form;
            parent["copy"] = entry.parent_copy;
            parent["line"] = entry.parent_line;
            if (entry.parent_line2 != entry.parent_line) parent["line2"] = entry.parent_line2;
            parent["label"] = trimmed(entry.line_label, 3);
            form["parent"] = parent;
        }
        json lines = json::array();
        if (activate_form(f) && select_copy(f, i)) {
            activate_form(f);
            const int total = return_records::line_total(f);
            std::vector<const void*> shown;
            for (int j = 0; j < total; ++j) {
                if (return_records::line_is_empty(j)) continue;
                const LineDef& def = forms.line_defs[j];
                // A field shown on several pages (a statement's heading on
                // each of its pages) is listed once, at its first line.
                if (def.value && std::find(shown.begin(), shown.end(), def.value) != shown.end()) continue;
                shown.push_back(def.value);
                json line;
                line["index"] = j;
                if (std::string label = printed_line(def); !label.empty()) line["line"] = label;
                if (std::string caption = line_caption(f, j); !caption.empty()) line["caption"] = caption;
                line["type"] = std::string(1, type_letter(def.type_byte));
                line["value"] = held_text(j);
                const uint8_t link = forms.line_links[j];
                // A value typing would not give back (a character the
                // keyboard refuses, cents on a whole-dollar return) is
                // marked, and import stores it as it is.
                const bool typed = (!line_protected(def) || (link & return_records::link_override)) &&
                                   !(link & return_records::link_index_mask) && def.width > 0;
                if (typed && !types_back(f, j)) line["held"] = true;
                if (link & return_records::link_override) line["overridden"] = true;
                if (link & return_records::link_index_mask)
                    line["attached"] = link & return_records::link_index_mask;
                lines.push_back(line);
            }
        }
        form["lines"] = lines;
        list.push_back(form);
    }
    out["forms"] = list;
    return out;
}

namespace {

// Pretty-printed, but each line on one row of its own, so that a diff of two
// versions of a return shows one row per changed value.
std::string dump_return(const json& doc)
{
    std::string out = "{\n";
    bool first_key = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        out += first_key ? "" : ",\n";
        first_key = false;
        out += "  " + json(it.key()).dump() + ": ";
        if (it.key() != "forms") {
            out += it.value().dump();
            continue;
        }
        out += "[";
        bool first_form = true;
        for (const json& form : it.value()) {
            out += first_form ? "\n" : ",\n";
            first_form = false;
            out += "    {";
            bool first_field = true;
            for (auto field = form.begin(); field != form.end(); ++field) {
                out += first_field ? "\n" : ",\n";
                first_field = false;
                out += "      " + json(field.key()).dump() + ": ";
                if (field.key() != "lines") {
                    out += field.value().dump();
                    continue;
                }
                out += "[";
                bool first_line = true;
                for (const json& line : field.value()) {
                    out += first_line ? "\n" : ",\n";
                    first_line = false;
                    out += "        " + line.dump();
                }
                out += first_line ? "]" : "\n      ]";
            }
            out += "\n    }";
        }
        out += first_form ? "]" : "\n  ]";
    }
    return out + "\n}\n";
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out + "\"";
}

// The columns mean what the JSON members of the same names mean.
const char csv_header[] = "return,entry,form,name,copy,index,line,caption,type,value\n";

std::string csv_rows(const json& doc)
{
    std::string out;
    const std::string file = csv_field(doc["file"].get<std::string>());
    for (const json& form : doc["forms"]) {
        const std::string head = file + "," + std::to_string(form["entry"].get<int>()) + "," +
                                 std::to_string(form["form"].get<int>()) + "," +
                                 csv_field(form["name"].get<std::string>()) + "," +
                                 std::to_string(form["copy"].get<int>()) + ",";
        for (const json& line : form["lines"]) {
            out += head + std::to_string(line["index"].get<int>()) + "," +
                   csv_field(line.value("line", std::string())) + "," +
                   csv_field(line.value("caption", std::string())) + "," +
                   line["type"].get<std::string>() + "," + csv_field(line["value"].get<std::string>()) +
                   "\n";
        }
    }
    return out;
}

// Writes a host file whole or not at all.
bool write_host_file(const std::string& path, const std::string& text, std::string& error)
{
    std::string reason;
    if (platform::write_file_durably(path, text, reason)) return true;
    error = "cannot write " + path + ": " + reason;
    return false;
}

}  // namespace

int export_command(const Common& common)
{
    namespace fs = std::filesystem;
    const bool csv = common.format == "csv";
    std::error_code failed;
    // -o names a folder that is there (a file for each return), or a file
    // that takes every return (one CSV header).
    const bool to_folder = !common.output.empty() && fs::is_directory(common.output, failed);
    const bool to_file = !common.output.empty() && !to_folder;
    if (to_file) {
        const fs::path target(common.output);
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const bool names_folder = !common.output.empty() && common.output.back() == '/';
        if (names_folder || !fs::is_directory(folder, failed)) {
            std::fprintf(stderr, "re91 export: %s: no such folder\n",
                         (names_folder ? target : folder).string().c_str());
            return 2;
        }
    }
    auto work = [&](const std::string& file) {
        FileResult result;
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error)) {
            result.status = 1;
            result.err = file + ": " + error + "\n";
            return result;
        }
        settle_return();
        json doc = return_json(file);
        if (!work_file_sound(error)) {
            result.status = 1;
            result.err = file + ": " + error + "\n";
            return result;
        }
        std::string text = csv ? csv_rows(doc) : dump_return(doc);
        if (!to_folder) {
            result.out = text;
            return result;
        }
        std::string stem = fs::path(file).stem().string();
        std::string target = (fs::path(common.output) / (stem + (csv ? ".csv" : ".json"))).string();
        if (csv) text = csv_header + text;
        if (!write_host_file(target, text, error)) {
            result.status = 1;
            result.err = file + ": " + error + "\n";
        }
        return result;
    };
    const std::string prologue = csv && !to_folder ? csv_header : "";
    if (!to_file) return run_files(common, work, prologue, file_identity);

    // One file for every return: what would go to standard output goes to
    // the durable routine's temporary beside it, which takes the name asked
    // for when every return is written and on the disk.
    platform::DurableFile target;
    std::fflush(stdout);
    const int kept_stdout = ::dup(1);
    if (kept_stdout < 0 || !target.begin(common.output) || ::dup2(target.descriptor(), 1) < 0) {
        if (kept_stdout >= 0) ::close(kept_stdout);
        std::fprintf(stderr, "re91 export: cannot write %s: %s\n", common.output.c_str(), target.error().c_str());
        return 1;
    }
    int status = run_files(common, work, prologue, file_identity);
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    ::dup2(kept_stdout, 1);
    ::close(kept_stdout);
    std::clearerr(stdout);
    // A return that failed leaves the file as it was: a file of every
    // return given, or none.
    if (status != 0) {
        target.abandon();
        std::fprintf(stderr, "re91 export: %s is not written\n", common.output.c_str());
        return status;
    }
    if (!flushed || !target.sync() || !target.commit()) {
        target.abandon();
        std::fprintf(stderr, "re91 export: cannot write %s: %s\n", common.output.c_str(),
                     flushed ? target.error().c_str() : "write error");
        return 1;
    }
    return status;
}

}  // namespace batch
