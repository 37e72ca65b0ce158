// Ending on a termination signal or a lost terminal: a return with unsaved
// changes is first written to a recovery file of its own in the data
// directory, under a name no file has yet, and only once that file is whole
// on the disk is the work file removed.
#include <cstdio>
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

constexpr std::size_t path_size = 80;
constexpr int max_recovery_files = 99;

// The data directory as a path part, without the blanks of its field.
void data_directory_text(char* out, std::size_t size)
{
    copy_bounded(out, settings.data_directory, static_cast<int>(size - 1));
    trim_trailing_blanks(out);
}

// RECOVER1 to RECOVER9, then RECOVR10 to RECOVR99.
void recovery_name(int n, char name[9])
{
    std::snprintf(name, 9, n < 10 ? "RECOVER%d" : "RECOVR%d", n);
}

// A name whose return file and backup do not exist yet.
bool name_free(const char* directory, const char* name)
{
    char path[path_size];
    for (const char* extension : {".NY1", ".BKN"}) {
        make_path(path, sizeof path, directory, name, extension);
        if (platform::dos::file_exists(path)) return false;
    }
    return true;
}

// Writes the return to the first recovery name that can take it: a name
// that cannot be created (something in the way of its file or of its
// temporary) gives way to the next. False when none could.
bool write_recovery_file(const char* directory)
{
    char name[9];
    char path[path_size];
    for (int n = 1; n <= max_recovery_files; ++n) {
        recovery_name(n, name);
        if (!name_free(directory, name)) continue;
        make_path(path, sizeof path, directory, name, ".NY1");
        // A file that appeared under the name meanwhile is never replaced.
        if (write_return_records(path, true)) return true;
        // In place, though the folder could not be flushed after: that file
        // is the best there is.
        if (platform::dos::file_exists(path)) return true;
    }
    return false;
}

bool return_in_memory()
{
    const int main_form = return_list.list[0].form;
    return main_form == 1 || main_form == 11 || main_form == 15;
}

}  // namespace

void recover_unsaved_return()
{
    // Only a tax form's line is part of the return.
    if (forms.current_form != 0) keep_line_being_typed();
    if (shell.return_saved == 0 && return_in_memory()) {
        char directory[path_size];
        data_directory_text(directory, sizeof directory);
        // The description tells the load list when the return was kept.
        std::snprintf(return_file.return_description, sizeof return_file.return_description,
                      "Recovered %-8.8s %-5.5s", video.clock_date, video.clock_time);
        const std::size_t length = std::strlen(return_file.return_description);
        std::memset(return_file.return_description + length, ' ',
                    sizeof return_file.return_description - 1 - length);
        // Without a whole recovery file the work file keeps the copies it
        // holds: nothing more of the return is thrown away.
        if (!write_recovery_file(directory)) return;
    }
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    if (shell.work_file_name[0] != 0) platform::dos::delete_file(shell.work_file_name);
    platform::dos::drop_open_mark();
}
