// The batch commands (re91 check|recalc|show|export|import|print): the
// program without its screens, over host files, on the same floors the
// screens use. main reaches them through batch_command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"

// re91 check|recalc|show|export|import|print: the exit status, or -1 when
// the first argument names no batch command.
int batch_command(int argc, char** argv);

namespace batch {

// What every batch command is given on its command line.
struct Common {
    std::string command;
    std::vector<std::string> files;
    int jobs = 1;
    bool quiet = false;
    platform::Options platform;     // drives, the program's DOS directory, the clock
    char whole_dollars = 0;         // 'Y' or 'N' over the options file; 0 keeps it
    std::string options_file;       // a host RE91.OPT read instead of the program's own
    // export
    std::string format = "json";
    std::string output;             // -o
    // print
    std::string printer;            // the sink of the settings' port; "{name}" the return's name
    char main_mode = 0;             // print modes over the options file; 0 keeps them
    char other_mode = 0;
    char copies = 0;                // '1' to '9'; 0 keeps the options file's
};

// One file's outcome: status 0 done, 1 failed; out goes to standard output
// and err to standard error, in the order of the files given.
struct FileResult {
    int status = 0;
    std::string out;
    std::string err;
    bool save_pending = false;  // its save is staged: done or failed with the group's
};
// A file that failed: status 1 and "FILE: why" on standard error.
FileResult failure(const std::string& file, const std::string& why);
using FileWork = std::function<FileResult(const std::string& file)>;
// The return file a command writes for a file given, as one name for the
// same file however it is spelled; empty when it writes none.
using WrittenFile = std::function<std::string(const std::string& file)>;

// Runs work on every file, in worker processes when there are several
// files (-j N of them at once), and writes the results in the order of
// the files. prologue is written to standard output first. Returns the
// exit status: 0 when every file went well, 1 otherwise.
// A file whose written file an earlier file of the list writes too fails
// without being worked on, so that no two workers write one file.
// SIGINT, SIGTERM and SIGHUP let the files at work finish and give no new
// ones out. With share_syncs, each worker is given its files in groups and
// the saves of a group share one flush of the disk (save_return_or_stage);
// a group's results are sent once its saves are finished.
int run_files(const Common& common, const FileWork& work, const std::string& prologue = "",
              const WrittenFile& written = nullptr, bool share_syncs = false);

// ------------------------------------------------------------- the session

// Starts the program without screens in this process: drives, start-up
// with the options file, the settings given on the command line, a private
// folder for the work file. False (with a message on standard error) when
// that cannot be done.
bool start_session(const Common& common);
void end_session();

// A host file of the given DOS extension, its folder mapped as a drive for
// the program: the drive's root ("X:\") and the eight-place base name.
struct Place {
    std::string directory;  // "X:\"
    std::string name;       // base name, upper case, blank-padded to 8
    std::string host;       // the host path as given
};
// The folder of a file that is read; false with a message in error.
bool place_input(const std::string& host_path, const char* extension, Place& place,
                 std::string& error);
// The folder of a file that is written (a second drive letter).
bool place_output(const std::string& host_path, const char* extension, Place& place,
                  std::string& error);

// The folder's real path and the name in capitals: one name for a file
// whatever case and path spell it (the program matches names without
// regard to case); empty when the folder does not exist.
std::string file_identity(const std::string& host_path);

// The message the program last showed on its message line, or the
// fallback when it showed none.
std::string last_message(const char* fallback);
void clear_last_message();

// Loads a return file as the return menu does: the work file prepared, the
// return cleared and read. False with the program's message in error.
bool load_return_file(const Place& place, std::string& error);
// False, with the program's message in error, when the work file lost
// the values of a copy while the return was in memory: the return is then
// neither written, exported nor printed.
bool work_file_sound(std::string& error);
// Saves the return in memory to the place, the old file kept as the
// backup. False with the program's message in error.
bool save_return_file(const Place& place, std::string& error);
// In a worker of a run that shares its syncs, the save as
// save_return_file makes it but staged (pending set): finish_staged_saves
// then puts it in place with the others of its group. Elsewhere
// save_return_file itself. False with the program's message in error.
bool save_return_or_stage(const Place& place, std::string& error, bool& pending);
void share_syncs_here(bool share);
// The saves staged since the last call finished together, in the order
// staged: for each, empty when it is in place, else the message.
std::vector<std::string> finish_staged_saves();
// The host path of the return file at the place.
std::string saved_host_path(const Place& place);

// ------------------------------------------------------------- the commands

int check_command(const Common& common);
int recalc_command(const Common& common);
int show_command(const Common& common);
int export_command(const Common& common);
int import_command(const Common& common);
int print_command(const Common& common);
// One JSON file imported in the running session.
FileResult import_file(const Common& common, const std::string& file);

// The text of a line of the active form as the program prints it, without
// the blanks that align it in its field.
std::string value_text(int line);
// The fixed text left of a line's field on its row, up to the field before
// it: what the form calls the line ("1 Wages, salaries, tips, etc.").
std::string line_caption(int form, int line);
// CP437 text to UTF-8 and back (false when a character has no CP437 form).
std::string utf8_from_cp437(const std::string& text);
bool cp437_from_utf8(const std::string& text, std::string& out);
// A form's short name, trimmed.
std::string form_name(int form);

// The printed line number of a line, where its code is one, and "line 23
// (printed 1)" for messages.
std::string printed_line(const LineDef& line);
std::string line_place(int line_index);
// A line's value exactly as its field holds it: amounts with their cents
// whatever the display settings, a character the keyboard would not type as
// it is. held_value turns such a text back into the field's bytes (false
// with why in error).
std::string held_text(int line_index);
bool held_value(int line_index, const std::string& text, std::vector<uint8_t>& bytes, std::string& error);
// The keys that type a value text into a line of the type letter.
std::string keys_for(char letter, const std::string& text);
// Whether typing the line's value and leaving the line would give its
// field back byte for byte; the field is left as it was.
bool types_back(int form, int line_index);

}  // namespace batch
