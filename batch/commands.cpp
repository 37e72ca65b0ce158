// re91 check, recalc and show: a return file loaded as the return menu
// loads it, settled as the editor settles it before it saves, saved as F2
// saves it with the old file kept as the backup.
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/calc.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "batch/batch.h"
#include "settings/settings.h"

namespace batch {

namespace {

std::string amount_text(Money value)
{
    if (value == 0) return "0.00";
    char buffer[24];
    format_fixed(value, buffer, 0, 2);
    return buffer;
}

std::string trimmed(const char* text, std::size_t width)
{
    std::string out(text, strnlen(text, width));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The taxpayer's name as the main form holds it, and the spouse's on a
// joint return (the taxpayer's last name when the spouse's is blank).
std::string taxpayer_names()
{
    auto field = [](int line) { return trimmed(text(1, line), 40); };
    auto joined = [](const std::string& first, const std::string& last) {
        return first.empty() ? last : last.empty() ? first : first + " " + last;
    };
    std::string names = joined(field(0), field(1));
    if (main_char(mv::filing_status) == '2') {
        const std::string spouse = joined(field(3), field(4).empty() ? field(1) : field(4));
        if (!field(3).empty()) names += " & " + spouse;
    }
    return utf8_from_cp437(names);
}

}  // namespace

std::string form_name(int form)
{
    if (form < 0 || form >= form_count || !forms.form_table[form].short_name) return std::to_string(form);
    return trimmed(forms.form_table[form].short_name, 40);
}

int check_command(const Common& common)
{
    return run_files(common, [&](const std::string& file) {
        FileResult result;
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error)) {
            result.status = 1;
            result.out = file + ": " + error + "\n";
            return result;
        }
        if (!common.quiet) result.out = file + ": OK\n";
        return result;
    }, "", file_identity);
}

int recalc_command(const Common& common)
{
    return run_files(common, [&](const std::string& file) {
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error))
            return failure(file, error);
        settle_return();
        bool pending = false;
        if (!save_return_or_stage(place, error, pending)) return failure(file, error);
        FileResult result;
        result.save_pending = pending;
        if (!common.quiet) result.out = file + ": recalculated\n";
        return result;
    }, "", file_identity, true);
}

int show_command(const Common& common)
{
    return run_files(common, [&](const std::string& file) {
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error))
            return failure(file, error);
        // The figures every road gives: those recalc would save.
        settle_return();
        // The tax summary's three amounts, read where the editor reads them.
        std::string line = file + "\t" +
                           utf8_from_cp437(trimmed(return_file.return_description, description_width)) +
                           "\t" + form_name(return_list.list[0].form) + "\t" + taxpayer_names() + "\tTAX = " +
                           amount_text(main_money(mv::total_tax));
        if (main_money(mv::overpaid) > 0) line += "\tOVERPAID = " + amount_text(main_money(mv::overpaid));
        else line += "\tBALANCE DUE = " + amount_text(main_money(mv::balance_due));
        FileResult result;
        result.out = line + "\n";
        return result;
    }, "", file_identity);
}

}  // namespace batch
