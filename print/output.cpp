// The one output channel of a print job: the ".LDT" print file in the data
// directory, or the printer port of the setup. Bytes are gathered in a
// buffer; a write that fails shows its message once and ends the job.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

PrintState print_state;

void reset_print_state()
{
    std::memset(&print_state, 0, sizeof print_state);
    for (int16_t& start : print_state.code_start) start = -1;
    print_state.output = PrintOutput::none;
    print_state.output_handle = -1;
    std::memset(print_state.print_line, ' ', print_line_size);
    print_state.section = '1';
    print_state.print_mode = '1';
    print_state.print_class = 'N';
    print_state.page_line_count = no_statement_page;
}

namespace {

constexpr int msg_printer_not_ready = 14;
constexpr int msg_disk_full = 5;    // a print file that cannot be written
constexpr int msg_bad_path = 24;    // a print file that cannot be created
constexpr uint8_t not_ready_bits = 0x69;

// The print file being written: under a temporary name until the job
// ends, when it takes the place of the last job's file whole.
platform::dos::DurableFile print_file;

void fail_output(int message)
{
    PrintState& s = print_state;
    s.output_failed = true;
    if (!s.failure_shown) {
        s.failure_shown = true;
        show_message(message);
    }
}

void write_file_buffer()
{
    PrintState& s = print_state;
    if (s.file_buffered == 0) return;
    if (!s.output_failed && !print_file.write(s.file_buffer, static_cast<std::size_t>(s.file_buffered)))
        fail_output(msg_disk_full);
    s.file_buffered = 0;
}

}  // namespace

bool print_output_failed() { return print_state.output_failed; }

int open_print_output()
{
    PrintState& s = print_state;
    if (s.output != PrintOutput::none) return 1;
    s.output_failed = false;
    s.failure_shown = false;
    s.file_buffered = 0;
    if (settings.print_to_file == 'Y') {
        char name[sizeof return_file.return_file_name];
        copy_bounded(name, return_file.return_file_name, static_cast<int>(sizeof name) - 1);
        trim_trailing_blanks(name);
        char path[80];
        make_path(path, sizeof path, settings.data_directory, name, ".LDT");
        if (!print_file.begin(path)) {
            show_message(msg_bad_path);
            return 0;
        }
        s.output = PrintOutput::file;
        return 1;
    }
    s.output_port = printer_port_number();
    {
        // A port on the virtual printer lays the job out in this printer's
        // language and names its file after the return.
        char name[sizeof return_file.return_file_name];
        copy_bounded(name, return_file.return_file_name, static_cast<int>(sizeof name) - 1);
        trim_trailing_blanks(name);
        platform::printer::set_job_details(settings.printer_type, name);
    }
    if (!platform::printer::open_job(s.output_port)) {
        show_message(msg_printer_not_ready);
        return 0;
    }
    s.output = PrintOutput::port;
    return 1;
}

void start_return_output()
{
    // The port's sink hears where each return of a batch begins (the
    // virtual printer makes a file of each); the bytes do not change.
    if (print_state.output != PrintOutput::port) return;
    char name[sizeof return_file.return_file_name];
    copy_bounded(name, return_file.return_file_name, static_cast<int>(sizeof name) - 1);
    trim_trailing_blanks(name);
    platform::printer::start_document(print_state.output_port, name);
}

void flush_print_output()
{
    if (print_state.output == PrintOutput::file) write_file_buffer();
}

namespace {
std::string job_file_said;
std::string job_problem_said;
}  // namespace

const std::string& last_job_file() { return job_file_said; }
const std::string& last_job_problem() { return job_problem_said; }

int close_print_output()
{
    job_file_said.clear();
    job_problem_said.clear();
    PrintState& s = print_state;
    int whole = 1;
    if (s.output == PrintOutput::file) {
        write_file_buffer();
        if (s.output_failed || !print_file.sync() || !print_file.commit()) {
            // A failed folder flush leaves the whole file in place.
            if (!print_file.placed()) fail_output(msg_disk_full);
            print_file.abandon();
        }
    } else if (s.output == PrintOutput::port) {
        // A command or the virtual printer may take a while over the end of
        // the job: the job's screen shows meanwhile, not the menu before it.
        platform::show_frame();
        if (!platform::printer::close_job(s.output_port)) {
            // A command that failed says how; other sinks are not ready.
            const std::string problem = platform::printer::take_job_problem();
            job_problem_said = problem;
            if (problem.empty()) {
                fail_output(msg_printer_not_ready);
            } else {
                s.output_failed = true;
                s.failure_shown = true;
                char text[80];
                std::snprintf(text, sizeof text, "%s", problem.c_str());
                show_text_message(text);
            }
        }
        // Where the virtual printer put the job: one line the user can read.
        const std::string file = platform::printer::take_job_file();
        if (!s.output_failed) job_file_said = file;
        if (!file.empty() && !s.output_failed) {
            char text[80];
            std::snprintf(text, sizeof text, "Printed to %s", file.c_str());
            show_text_message(text);
        }
    }
    if (s.output_failed) whole = 0;
    s.output = PrintOutput::none;
    return whole;
}

void send_print_byte(uint8_t b)
{
    PrintState& s = print_state;
    if (s.output_failed) return;
    if (s.output == PrintOutput::file) {
        s.file_buffer[s.file_buffered++] = b;
        if (s.file_buffered == static_cast<int>(sizeof s.file_buffer)) write_file_buffer();
    } else if (s.output == PrintOutput::port) {
        if (!platform::printer::write_job(s.output_port, &b, 1)) fail_output(msg_printer_not_ready);
    }
}

void end_print_line()
{
    send_print_byte(13);
    ++print_state.page_line_count;
    if (hp_printer() && print_state.section == '4') {
        static const uint8_t down[] = {27, '&', 'a', '+', '6', '0', 'V'};
        for (uint8_t b : down) send_print_byte(b);
    } else {
        send_print_byte(10);
    }
}

void send_print_line(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) send_print_byte(static_cast<uint8_t>(*p));
    end_print_line();
}

void clear_print_line() { std::memset(print_state.print_line, ' ', print_line_size); }

int check_printer_ready()
{
    if (settings.print_to_file == 'Y' || settings.forms_data_file == 'Y') return 1;
    // Any key but Esc means "try again": the port is looked at anew, and
    // the job starts only once the printer is ready.
    for (;;) {
        const uint8_t status = platform::printer::port_status(printer_port_number());
        if ((status & not_ready_bits) == 0) return 1;
        show_message(msg_printer_not_ready);
        wait_key();
        if (read_key(false) == key::esc) return 0;
    }
}
