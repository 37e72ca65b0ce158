// re91 export: every form copy of a return in list order with its lines,
// as JSON (one object per return; batch/return.schema.json describes
// it) or as CSV (one row per line). The lines are those the return file
// holds (not empty, or linked), walked as saving walks them, so the output
// of a return is the same bytes every time.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "batch/batch.h"

using json = nlohmann::ordered_json;

namespace batch {

namespace {

// Codes that check a line rather than name it.
const char* const check_codes[] = {"EE", "mm", "dd", "MDY", "DT1", "DT2", "X",  "T",
                                   "1-2", "1-3", "1-4", "UP", "P4", "F1"};

// The printed line number of a line, where its code is one.
std::string line_label(const LineDef& line)
{
    if (!line.code || !line.code[0]) return std::string();
    for (const char* code : check_codes)
        if (std::strcmp(code, line.code) == 0) return std::string();
    return utf8_from_cp437(line.code);
}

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
            for (int j = 0; j < total; ++j) {
                if (return_records::line_is_empty(j)) continue;
                const LineDef& def = forms.line_defs[j];
                json line;
                line["index"] = j;
                if (std::string label = line_label(def); !label.empty()) line["line"] = label;
                if (std::string caption = line_caption(f, j); !caption.empty()) line["caption"] = caption;
                line["type"] = std::string(1, type_letter(def.type_byte));
                line["value"] = value_text(j);
                const uint8_t link = forms.line_links[j];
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

const char csv_header[] = "return,entry,form,name,copy,line,label,caption,type,value\n";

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

// Writes a host file whole or not at all, through the durable routine.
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
    const bool to_folder = !common.output.empty() &&
                           (common.files.size() > 1 || fs::is_directory(common.output, failed));
    if (to_folder && !fs::is_directory(common.output, failed)) {
        std::fprintf(stderr, "re91 export: %s: with several files -o names a folder\n",
                     common.output.c_str());
        return 2;
    }
    const bool to_stdout = common.output.empty();
    return run_files(
        common,
        [&](const std::string& file) {
            FileResult result;
            Place place;
            std::string error;
            if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error)) {
                result.status = 1;
                result.err = file + ": " + error + "\n";
                return result;
            }
            json doc = return_json(file);
            if (!work_file_sound(error)) {
                result.status = 1;
                result.err = file + ": " + error + "\n";
                return result;
            }
            std::string text = csv ? csv_rows(doc) : dump_return(doc);
            if (to_stdout) {
                result.out = text;
                return result;
            }
            std::string target = common.output;
            if (to_folder) {
                std::string stem = fs::path(file).stem().string();
                target = (fs::path(common.output) / (stem + (csv ? ".csv" : ".json"))).string();
            }
            if (csv) text = csv_header + text;
            if (!write_host_file(target, text, error)) {
                result.status = 1;
                result.err = file + ": " + error + "\n";
            }
            return result;
        },
        csv && to_stdout ? csv_header : "");
}

}  // namespace batch
