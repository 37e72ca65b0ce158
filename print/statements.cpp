// The attaching statements: every selected copy of the statement form
// printed together as plain pages of 80 columns, headed with the taxpayers'
// names, a description and amount per row, and a TOTAL line.
#include <cstring>

#include "print/print.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int description_column = 5;
constexpr int amount_column = 46;
constexpr int statement_width = 80;
constexpr int header_due = 55;   // a statement starts on a new page past this
constexpr int page_full = 57;    // a pair starts a new page past this
constexpr int ssn_column = 64;
constexpr int ssn_width = 11;
constexpr int wide_line = 199;
constexpr int year_column = 70;

PrintState& s = print_state;

bool forms_program_output() { return settings.forms_data_file == 'Y'; }

void place_at(int column, const char* text)
{
    for (int i = 0; text[i] != '\0' && column + i < print_line_size; ++i)
        s.print_line[column + i] = text[i];
}

// The first width characters of the print line as one line.
void send_width(int width)
{
    char line[print_line_size + 1];
    std::memcpy(line, s.print_line, static_cast<std::size_t>(width));
    line[width] = '\0';
    send_print_line(line);
}

void send_blank_line(int width)
{
    clear_print_line();
    send_width(width);
}

void statement_rule()
{
    send_blank_line(statement_width);
    clear_print_line();
    std::memset(s.print_line, '=', statement_width);
    send_width(statement_width);
    clear_print_line();
}

void statement_header()
{
    if (forms_program_output()) {
        end_print_line();
        send_print_line("\\\\N91STMT1");
        for (int i = 0; i < 4; ++i) end_print_line();
        clear_print_line();
        place_at(year_column, "1991");
        send_width(wide_line);
        end_print_line();
        s.page_line_count = 6;
    } else {
        if (s.page_line_count != no_statement_page) send_print_byte(12);
        end_print_line();
        send_print_line("(1991)  Other Supporting Detail");
        s.page_line_count = 2;
    }
    end_print_line();
    clear_print_line();
    place_at(description_column, s.joint_name);
    // The main form's social security number.
    char ssn[ssn_width + 1] = "";
    copy_bounded(ssn, named_print_field("SSN", 0), ssn_width);
    place_at(ssn_column, ssn);
    send_width(statement_width);
    clear_print_line();
    statement_rule();
}

// A text line of the statement as its own print line.
void send_value_line(int line)
{
    clear_print_line();
    char text[field_text_size + 1];
    copy_bounded(text, format_print_value(line), field_text_size);
    send_print_line(text);
}

void title_lines()
{
    end_print_line();
    send_value_line(2);
    send_value_line(0);
}

bool pair_filled(int description, int amount)
{
    char text[field_text_size + 1];
    copy_bounded(text, format_print_value(description), field_text_size);
    trim_trailing_blanks(text);
    if (text[0] != '\0') return true;
    const LineDef& def = forms.line_defs[amount];
    if (def.value == nullptr) return false;
    int32_t v;
    std::memcpy(&v, def.value, sizeof v);
    return v != 0;
}

void print_pair(int description, int amount)
{
    clear_print_line();
    char text[field_text_size + 1];
    copy_bounded(text, format_print_value(description), field_text_size);
    place_at(description_column, text);
    copy_bounded(text, format_print_value(amount), field_text_size);
    place_at(amount_column, text);
    send_width(statement_width);
    clear_print_line();
}

void print_statement(int entry)
{
    activate_form(statement_form);
    select_copy(statement_form, entry);
    if (s.page_line_count > header_due) statement_header();
    end_print_line();
    title_lines();
    s.entry_printed[entry] = 1;
    const FormEntry& form = forms.form_table[statement_form];
    const int pages = form.page_count <= max_page_number ? form.page_count : max_page_number;
    // The count of lines, not last_line: that wraps round on an empty definition.
    const int last = form.page_first_line[pages + 1] - 1;
    for (int d = 3; d < last; d += 2) {
        // Each page of the form repeats its first three lines.
        if (d == 33) d = 36;
        if (d == 66) d = 69;
        if (d >= last) break;
        if (s.page_line_count > page_full) {
            statement_header();
            title_lines();
        }
        if (pair_filled(d, d + 1)) print_pair(d, d + 1);
    }
    send_blank_line(statement_width);
    clear_print_line();
    place_at(description_column, "TOTAL");
    char total[field_text_size + 1];
    copy_bounded(total, format_print_value(1), field_text_size);
    place_at(amount_column, total);
    send_width(statement_width);
    clear_print_line();
    statement_rule();
}

}  // namespace

int print_statements()
{
    video.current_attribute = colours.attr_blank;
    clear_window(0, 11, 1, 11, 80);
    video.current_attribute = colours.attr_screen_text;
    put_text(11, 26, "Printing Attaching Statements");
    if (s.output == PrintOutput::none) return 1;
    s.page_line_count = no_statement_page;
    bool printed = false;
    for (int k = 0; k <= return_list.last_form_index && k < max_return_forms; ++k) {
        if (return_list.list[k].form != statement_form) continue;
        if (s.entry_selected[k] != '+' || s.entry_printed[k]) continue;
        print_statement(k);
        printed = true;
        if (print_output_failed()) return 1;
    }
    if (printed && settings.forms_data_file != 'Y') send_print_byte(12);
    return 1;
}
