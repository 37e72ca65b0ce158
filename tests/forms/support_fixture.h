// A return in memory with a key queue, for the tests of supporting forms,
// copies, deleting and the form lists: the program's data files on B:, a
// scratch C: with the work file, and helpers to find lines and copies.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "calc/calc.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/screen/key_queue_backend.h"
#include "tests/support/return_fixture.h"

class SupportFixture : public fixture::ReturnFixture {
protected:
    KeyQueueBackend* queue = nullptr;

    void SetUp() override
    {
        reset_screen_for_test();
        fixture::ReturnFixture::SetUp();
        reset_form_lists();
        reset_carried_values();
        queue = &install_key_queue();
    }

    // The message line as the user sees it (row 24, columns 3 to 53).
    static std::string message_line()
    {
        std::string text = screen_text(24, 3, 53);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    static std::string message(int index) { return message_table[index] + 1; }

    // The n-th line (from 0) of a form's definition that opens supporting
    // form c with F6.
    static int support_line(int form, int c, int n = 0)
    {
        activate_form(form);
        const FormEntry& entry = forms.form_table[form];
        for (int line = 0; line <= entry.last_line; ++line)
            if (forms.line_defs[line].support_form == c && n-- == 0) return line;
        return -1;
    }

    // Makes an entry current with its definition resident, as the editor
    // does: a form with no copy loaded yet starts blank.
    static void current(int entry)
    {
        int n = return_list.list[entry].form;
        activate_form(n);
        if (entry != 0 && forms.form_table[n].current_copy == 0) clear_form_values(n);
        select_copy(n, entry);
    }

    // A statement attached through F6 to the n-th statement line of the
    // main form; its first amount line holds value.
    int statement_on_main(int n, Money value)
    {
        int line = support_line(return_list.list[0].form, statement_form, n);
        EXPECT_GE(line, 0);
        current(0);
        int k = open_support(0, line);
        EXPECT_GE(k, 1);
        current(k);
        set_amount(statement_form, statement_amount_line, value);
        return k;
    }

    static constexpr int statement_amount_line = 4;
};
