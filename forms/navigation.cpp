// Moving between the entry lines of a form or program screen: the lines the
// cursor may stop on (those not protected), page by page. Every search is
// bounded by the definition's lines, so a page or a whole definition
// without an enterable line gives a line index and never loops.
#include "forms/forms.h"

namespace {

int last_line_of(int form) { return forms.form_table[form].last_line; }

bool enterable(int line) { return !line_protected(forms.line_defs[line]); }

int page_start(int form, int page)
{
    if (page < 0) page = 0;
    if (page > max_page_number) page = max_page_number;
    return forms.form_table[form].page_first_line[page];
}

int page_end(int form, int page)
{
    if (page < 0) page = 0;
    if (page > max_page_number) page = max_page_number;
    return forms.form_table[form].page_first_line[page + 1];
}

}  // namespace

bool line_on_page(int form, int page, int line)
{
    return line >= page_start(form, page) && line < page_end(form, page);
}

int first_entry_line(int form, int page)
{
    const int start = page_start(form, page);
    const int last = last_line_of(form);
    for (int line = start; line <= last; ++line)
        if (enterable(line)) return line;
    // Nothing enterable from the page on: the search goes round from line 0.
    for (int line = 0; line < start && line <= last; ++line)
        if (enterable(line)) return line;
    return start <= last ? start : last;
}

int last_entry_line(int form, int page)
{
    const int last = last_line_of(form);
    int from = page_end(form, page) - 1;
    if (from > last) from = last;
    for (int line = from; line >= 0; --line)
        if (enterable(line)) return line;
    for (int line = last; line > from; --line)
        if (enterable(line)) return line;
    return from >= 0 ? from : 0;
}

int next_line(int form, int page, int line)
{
    const int last = last_line_of(form);
    int next = line;
    for (int steps = 0; steps <= last; ++steps) {
        next = next >= last ? 0 : next + 1;
        if (enterable(next)) break;
    }
    if (!enterable(next) || !line_on_page(form, page, next)) return first_entry_line(form, page);
    return next;
}

int next_row_line(int form, int page, int line)
{
    const int last = last_line_of(form);
    const int row = forms.line_defs[line].row;
    for (int next = line + 1; next <= last; ++next) {
        if (!enterable(next) || forms.line_defs[next].row == row) continue;
        if (!line_on_page(form, page, next)) break;
        return next;
    }
    return first_entry_line(form, page);
}

int previous_line(int form, int page, int line)
{
    int previous = line - 1;
    while (previous >= 0 && !enterable(previous)) --previous;
    if (previous < 0 || !line_on_page(form, page, previous)) return last_entry_line(form, page);
    return previous;
}

int next_page_line(int form, int page)
{
    const int pages = forms.form_table[form].page_count;
    return first_entry_line(form, page >= pages ? 1 : page + 1);
}

int previous_page_line(int form, int page)
{
    const int pages = forms.form_table[form].page_count;
    return first_entry_line(form, page <= 1 ? pages : page - 1);
}

int page_of_line(int form, int line)
{
    const int pages = forms.form_table[form].page_count;
    for (int page = 1; page < pages; ++page)
        if (line_on_page(form, page, line)) return page;
    return pages;
}
