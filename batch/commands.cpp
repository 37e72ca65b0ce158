// re91 check, recalc and show: a return file loaded as the return menu
// loads it, recalculated as the editor recalculates after deleting forms,
// saved as F2 saves it with the old file kept as the backup.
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

FileResult failure(const std::string& file, const std::string& why)
{
    FileResult result;
    result.status = 1;
    result.err = file + ": " + why + "\n";
    return result;
}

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
    });
}

int recalc_command(const Common& common)
{
    return run_files(common, [&](const std::string& file) {
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error))
            return failure(file, error);
        recalculate_return();
        if (!save_return_file(place, error)) return failure(file, error);
        FileResult result;
        if (!common.quiet) result.out = file + ": recalculated\n";
        return result;
    }, "", file_identity);
}

int show_command(const Common& common)
{
    return run_files(common, [&](const std::string& file) {
        Place place;
        std::string error;
        if (!place_input(file, ".NY1", place, error) || !load_return_file(place, error))
            return failure(file, error);
        // The tax summary's three amounts, read where the editor reads them.
        std::string line = file + "\t" +
                           utf8_from_cp437(trimmed(return_file.return_description, description_width)) +
                           "\t" + form_name(return_list.list[0].form) + "\tTAX = " +
                           amount_text(main_money(mv::total_tax));
        if (main_money(mv::overpaid) > 0) line += "\tOVERPAID = " + amount_text(main_money(mv::overpaid));
        else line += "\tBALANCE DUE = " + amount_text(main_money(mv::balance_due));
        FileResult result;
        result.out = line + "\n";
        return result;
    });
}

}  // namespace batch
