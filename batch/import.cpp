// re91 import: a return made from the JSON that export writes, through the
// code the screens use: a new return on its main form, supporting forms
// attached as F6 or the list of all forms attaches them, each value typed
// into its line and checked as on leaving the line, then the whole return
// recalculated and saved as F2 saves. The calculations run once all values
// are in, so the forms they add or remove never shift the list under the
// values still to be typed.
// Anything the keyboard would refuse stops the file before it is saved.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "batch/batch.h"
#include "settings/settings.h"

using json = nlohmann::json;

namespace batch {

namespace {

// A refusal that names where it happened.
struct Refusal {
    std::string text;
};

bool is_main_form(int f) { return f == 1 || f == 11 || f == 15; }

std::string place_text(int f, int copy, int entry)
{
    return "form " + form_name(f) + " (" + std::to_string(f) + ") copy " + std::to_string(copy) +
           " (entry " + std::to_string(entry) + ")";
}

int integer(const json& object, const char* key, const std::string& where)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_number_integer())
        throw Refusal{where + ": \"" + key + "\" must be a whole number"};
    long long v = object[key].get<long long>();
    if (v < 0 || v > 255) throw Refusal{where + ": \"" + key + "\" is out of range"};
    return static_cast<int>(v);
}

std::string text_of(const json& object, const char* key, const std::string& where)
{
    if (!object.contains(key)) return std::string();
    if (!object[key].is_string()) throw Refusal{where + ": \"" + key + "\" must be a text"};
    std::string out;
    if (!cp437_from_utf8(object[key].get<std::string>(), out))
        throw Refusal{where + ": \"" + key + "\" holds a character the program cannot show"};
    return out;
}

// A blank-padded text field of the given width.
void put_padded(char* target, const std::string& text, std::size_t width, const std::string& what)
{
    if (text.size() > width)
        throw Refusal{what + " is longer than its " + std::to_string(width) + " places"};
    std::memset(target, ' ', width);
    std::memcpy(target, text.data(), text.size());
    target[width] = 0;
}

// As the editor opens a copy: a form with no copy in its record yet is
// cleared first, so nothing of the last return in this process shows.
void make_current(int n)
{
    const int f = return_list.list[n].form;
    activate_form(f);
    if (!is_main_form(f) && forms.form_table[f].current_copy == 0) clear_form_values(f);
    select_copy(f, n);
    activate_form(f);
}

// Attaches JSON entry i to the return; its list index.
int attach(const json& form, std::size_t i, const std::vector<int>& entry_of)
{
    const std::string where = "entry " + std::to_string(i);
    const int f = integer(form, "form", where);
    if (f < 2 || f > 17 || is_main_form(f)) throw Refusal{where + ": form " + std::to_string(f) + " is not a supporting form"};
    if (!form.contains("parent") || !form["parent"].is_object())
        throw Refusal{where + ": a supporting form needs its \"parent\""};
    const json& parent = form["parent"];
    int p = -1;
    if (parent.contains("entry")) {
        std::size_t e = static_cast<std::size_t>(integer(parent, "entry", where + " parent"));
        if (e >= i) throw Refusal{where + ": its parent must come before it"};
        p = entry_of[e];
    } else {
        int pf = integer(parent, "form", where + " parent");
        int pc = integer(parent, "copy", where + " parent");
        for (int k = 0; k <= return_list.last_form_index; ++k)
            if (return_list.list[k].form == pf && return_list.list[k].copy_number == pc) p = k;
        if (p < 0) throw Refusal{where + ": its parent is not in the return before it"};
    }
    const int line = integer(parent, "line", where + " parent");
    const int pf = return_list.list[p].form;
    const std::string parent_place = place_text(pf, return_list.list[p].copy_number, p);
    make_current(p);
    if (line >= return_records::line_total(pf))
        throw Refusal{parent_place + ": it has no line " + std::to_string(line)};
    if (copy_limit_reached(f)) throw Refusal{where + ": " + std::string(message_table[22] + 1)};

    clear_last_message();
    const int before = return_list.last_form_index;
    const LineDef& def = forms.line_defs[line];
    if (def.support_form == f) {
        // F6 on the line: a form of one copy, or a statement, is attached
        // to a line once.
        const int attached = forms.line_links[line] & return_records::link_index_mask;
        if (attached != 0 && (forms.form_table[f].max_copies <= 1 || f == statement_form))
            throw Refusal{parent_place + ", " + line_place(line) + ": it holds form " +
                          form_name(return_list.list[attached].form) + " (entry " + std::to_string(attached) +
                          ") already, which F6 would open"};
        int n = create_supporting_form(f, p, line);
        if (n < 0) throw Refusal{parent_place + ", " + line_place(line) + ": " +
                                 last_message("the form cannot be attached")};
        return n;
    }
    // Forms the calculations or the list of all forms add, where the
    // attachment table puts them.
    AttachPlace at = find_attachment(f);
    if (!attachment_reachable(f) || at.parent != pf || at.line1 != line ||
        return_list.list[p].copy_number != 1)
        throw Refusal{where + ": form " + form_name(f) + " does not attach to line " +
                      std::to_string(line) + " of " + parent_place};
    add_form_to_return(f);
    if (return_list.last_form_index == before)
        throw Refusal{where + ": " + last_message("the form cannot be attached")};
    return return_list.last_form_index;
}

// A value the JSON gives for a line the calculation fills: checked once the
// return is settled.
// A calculated value the JSON gives, by the copy it belongs to: the
// calculation may add or remove forms, which moves list indexes.
struct Expected {
    int form;
    int copy;
    int line;
    std::string value;
};

// Types the lines of one JSON entry into its copy.
void type_lines(const json& form, int n, std::vector<Expected>& expected)
{
    const int f = return_list.list[n].form;
    const std::string where = place_text(f, return_list.list[n].copy_number, n);
    activate_form(f);
    if (!is_main_form(f) && forms.form_table[f].current_copy == 0) clear_form_values(f);
    select_copy(f, n);
    if (f == statement_form) set_statement_heading(n);
    if (!form.contains("lines")) return;
    if (!form["lines"].is_array()) throw Refusal{where + ": \"lines\" must be a list"};
    const int total = return_records::line_total(f);
    for (const json& line : form["lines"]) {
        const int j = integer(line, "index", where + " line");
        if (j >= total) throw Refusal{where + ": it has no line " + std::to_string(j)};
        const std::string at = where + ", " + line_place(j);
        const LineDef& def = forms.line_defs[j];
        if (def.width == 0 || !def.value) continue;  // shown only
        bool overridden = line.contains("overridden") && line["overridden"].is_boolean() &&
                          line["overridden"].get<bool>();
        if (line_protected(def) && !overridden) {
            // Calculated: the JSON's value must be the calculation's.
            if (line.contains("value")) expected.push_back({return_list.list[n].form, return_list.list[n].copy_number, j, text_of(line, "value", at)});
            continue;
        }
        if (overridden && !(forms.line_links[j] & return_records::link_override)) {
            // F9 on the line as the form shows it.
            draw_page(f, page_of_line(f, j), 1);
            override_line(j);
            if (!(forms.line_links[j] & return_records::link_override))
                throw Refusal{at + ": the line is not calculated, so it cannot be overridden"};
        }
        if (forms.line_links[j] & return_records::link_index_mask) {
            // Its form gives the value.
            if (line.contains("value")) expected.push_back({return_list.list[n].form, return_list.list[n].copy_number, j, text_of(line, "value", at)});
            continue;
        }
        const std::string value = text_of(line, "value", at);
        // An override the calculation does not keep would be lost unseen.
        if (overridden && line.contains("value")) expected.push_back({return_list.list[n].form, return_list.list[n].copy_number, j, value});
        if (line.contains("held") && line["held"].is_boolean() && line["held"].get<bool>()) {
            // As export found it held: stored as it is, not typed.
            std::vector<uint8_t> bytes;
            std::string error;
            if (!held_value(j, utf8_from_cp437(value), bytes, error)) throw Refusal{at + ": " + error};
            std::memcpy(def.value, bytes.data(), bytes.size());
            shell.return_saved = 0;
            continue;
        }
        const char letter = type_letter(def.type_byte);
        const std::string keys = keys_for(letter, value);
        clear_last_message();
        switch (type_line_text(j, keys.c_str())) {
        case type_stored: break;
        case type_too_long:
            throw Refusal{at + ": \"" + utf8_from_cp437(keys) + "\" is longer than the line's " +
                          std::to_string(def.width) + " places"};
        case type_bad_character:
            throw Refusal{at + ": \"" + utf8_from_cp437(keys) + "\" holds a character the line does not take"};
        default: throw Refusal{at + ": " + last_message("Invalid value")};
        }
        if (!check_line(f, j)) throw Refusal{at + ": " + last_message("Invalid value")};
    }
    // Opening a form puts the cursor on its first line, and leaving the
    // form checks it (a blank "whose form" becomes the taxpayer's).
    const int first = first_entry_line(f, 1);
    if (first >= 0 && first < total && !check_line(f, first))
        throw Refusal{where + ", " + line_place(first) + ": " + last_message("Invalid value")};
    describe_copy(f, n);
}

// The calculated values the JSON gives, against the settled return's.
void compare_calculated(const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        const int f = e.form;
        int entry = -1;
        for (int k = 0; k <= return_list.last_form_index && entry < 0; ++k)
            if (return_list.list[k].form == f && return_list.list[k].copy_number == e.copy) entry = k;
        if (entry < 0)
            throw Refusal{"form " + form_name(f) + " (" + std::to_string(f) + ") copy " + std::to_string(e.copy) +
                          " holds calculated values, but the calculation takes that form out of the return"};
        make_current(entry);
        const std::string at = place_text(f, e.copy, entry) + ", " + line_place(e.line);
        const LineDef& def = forms.line_defs[e.line];
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string given = utf8_from_cp437(e.value);
        const std::string calculated = held_text(e.line);
        if (!held_value(e.line, given, bytes, error) || std::memcmp(bytes.data(), def.value, bytes.size()) != 0)
            throw Refusal{at + ": the calculation gives \"" + calculated + "\", the file holds \"" + given +
                          "\"" +
                          (forms.line_links[e.line] & return_records::link_override ? std::string(" (the calculation does not keep an override there)")
                                                                                   : std::string(" (say \"overridden\": true to keep it)"))};
    }
}

// The return file an import writes: -o, or the JSON file's name with .NY1.
std::string import_target(const Common& common, const std::string& file)
{
    if (!common.output.empty()) return common.output;
    std::filesystem::path p(file);
    return (p.parent_path() / (p.stem().string() + ".NY1")).string();
}

// No return's JSON comes near this: 100 forms of 255 lines each.
constexpr std::uintmax_t max_json_size = 64u << 20;

std::string read_host_file(const std::string& path, bool& ok)
{
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in) && !failed && size <= max_json_size;
    if (!ok) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int import_command(const Common& common)
{
    if (!common.output.empty() && common.files.size() > 1) {
        std::fputs("re91 import: -o names one return file, so it takes one JSON file\n", stderr);
        return 2;
    }
    return run_files(
        common, [&](const std::string& file) { return import_file(common, file); }, "",
        [&](const std::string& file) { return file_identity(import_target(common, file)); });
}

FileResult import_file(const Common& common, const std::string& file)
{
    FileResult result;
    auto fail = [&](const std::string& why) {
        result.status = 1;
        result.err = file + ": " + why + "\n";
        return result;
    };
    bool readable = false;
    std::string text = read_host_file(file, readable);
    if (!readable) return fail("cannot be read, or is larger than any return");
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return fail(std::string("not JSON: ") + e.what());
    }
    const std::string target = import_target(common, file);
    Place place;
    std::string error;
    if (!place_output(target, ".NY1", place, error)) return fail(target + ": " + error);

    try {
        if (!doc.is_object() || !doc.contains("forms") || !doc["forms"].is_array() || doc["forms"].empty())
            throw Refusal{"a return needs a list of \"forms\", its main form first"};
        const json& list = doc["forms"];
        const int main_form = integer(list[0], "form", "entry 0");
        if (!is_main_form(main_form)) throw Refusal{"entry 0: the main form must be form 1, 11 or 15"};
        if (doc.contains("main_form") && integer(doc, "main_form", "the return") != main_form)
            throw Refusal{"\"main_form\" is not the form of entry 0"};
        if (list.size() > static_cast<std::size_t>(max_return_forms))
            throw Refusal{message_table[16] + 1};

        clear_last_message();
        if (!prepare_work_file('1')) throw Refusal{last_message("the work file cannot be made")};
        clear_return();
        if (!begin_new_return(main_form)) throw Refusal{"the main form's definition cannot be loaded"};
        set_editor_keys();
        put_padded(return_file.return_description, text_of(doc, "description", "the return"),
                   description_width, "the description");

        // The forms first, in the order given, so the list is the one
        // the return had; then the values, the main form first.
        std::vector<int> entry_of(list.size(), 0);
        std::vector<Expected> expected;
        for (std::size_t i = 1; i < list.size(); ++i) entry_of[i] = attach(list[i], i, entry_of);
        for (std::size_t i = 0; i < list.size(); ++i) {
            ReturnForm& entry = return_list.list[entry_of[i]];
            if (list[i].contains("description"))
                put_padded(entry.description, text_of(list[i], "description", "entry " + std::to_string(i)), 20,
                           "entry " + std::to_string(i) + " description");
            type_lines(list[i], entry_of[i], expected);
        }
        settle_return();
        compare_calculated(expected);
    } catch (const Refusal& refusal) {
        return fail(refusal.text);
    } catch (const json::exception& e) {
        return fail(std::string("not a return: ") + e.what());
    }
    if (!save_return_file(place, error)) return fail(target + ": " + error);
    if (!common.quiet) result.out = file + ": wrote " + saved_host_path(place) + "\n";
    return result;
}

}  // namespace batch
