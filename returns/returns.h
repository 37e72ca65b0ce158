// Return files: the identity of the return in memory and the state of the
// return directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"

constexpr int save_directory_size = 28;

struct ReturnFileState {
    char return_file_name[9] = "        ";
    char return_description[26] = "                         ";
    uint8_t directory_stale = 1;
    // The directory field of the save screen, filled from the data
    // directory each time the screen opens; room for the appended ":\".
    char save_directory[save_directory_size] = "";
};

extern ReturnFileState return_file;
void reset_return_file_state();

// ------------------------------------------------------- a new return

// The temporary work file made empty (kind "1" wants 20,000 free bytes, "2"
// 12,000); 0 when it cannot be (a message has been shown).
int prepare_work_file(char kind);
// The return in memory emptied: no copies of any form, no carried values,
// no name; it counts as saved.
void clear_return();
// The return in memory becomes a new return on its main form (values
// cleared); 0 when the main form's definition cannot be loaded.
int begin_new_return(int main_form);

// ------------------------------------------------------- saving and loading

// The save screen (F2 in the editor): 1 when the return was saved, 0 when
// the user left it.
int save_return();
// Writes the return to save_directory\return_file_name.NY1 through a
// ".$$$" file; 1 saved, 0 not saved (a message has been shown). An
// existing file is dealt with as replace_choice says ("1" kept as the
// backup, "2" replaced), or as the user answers when it is 0.
int write_return_file(int replace_choice = 0);
// A save in two halves, so that a batch of returns flushes the disk once
// for all of them: stage_return_file does what write_return_file does up
// to the flush (the backup made, the records written under the temporary
// name), finish_staged_returns flushes the temporaries of a group together,
// puts each in place and flushes each folder once. The order is a single
// save's, so a kill at any moment leaves each file its old or its new
// bytes, and the backup whole.
struct StagedReturn {
    std::unique_ptr<platform::dos::DurableFile> file;  // a file not put in place is removed
    int message = 0;  // after the finish: 0 saved, else the message to show
};
// 1 staged, 0 not saved (a message has been shown).
int stage_return_file(int replace_choice, StagedReturn& staged);
void finish_staged_returns(const std::vector<StagedReturn*>& group);
// The file exists: "1" keep it as a backup, "2" replace it, "3" or Esc
// (27) do not save.
int ask_replace_existing();
// Writes every record of the return as the file at path, whole or not at
// all: under a temporary name beside it, flushed to the disk, then put in
// place of any old file (with keep_existing an old file is kept and the
// write fails). 1 written, 0 failed (a message has been shown).
int write_return_records(const char* path, bool keep_existing = false);
// The records of the return into the record writer's buffer; 255 or the
// message to show.
int compose_return_records();
// Reads data_directory\return_file_name.NY1 into memory (the caller has
// cleared the return); 1 read, 0 failed (a message has been shown).
int read_return_file();
// Marks the return named by data_directory and return_file_name as open
// in this program. When another running program has it open, asks whether
// to go on all the same: true to go on, false to leave.
bool return_open_here_or_not_at_all();
// What was wrong with the file the last read_return_file refused, and
// where ("cut short in record 12 (form IT201 line 40)"); "" when it read
// well. The screens show only the message; the batch commands say this.
const char* load_problem();
// The return menu's load: 1 loaded, 0 no return files, 27 cancelled or the
// file could not be read.
int load_return();

// ------------------------------------------------ the directory and pick list

constexpr int max_directory_entries = 500;
constexpr int pick_rows_per_page = 16;
constexpr int description_width = 25;

// One return file found in a directory: its base name and the DOS date and
// time words of its last write.
struct ReturnDirEntry {
    char name[10];
    uint16_t date;
    uint16_t time;
};

// What one visible row of the pick list shows besides the name.
struct PickRow {
    char description[description_width + 1];
    char date[9];  // MM-DD-YY
    char time[6];  // HH:MM
};

// The one directory list every caller shares (loading, the file manager,
// printing saved returns, priming), and the one text of pick marks: blank
// = not chosen, "+" = chosen, one per entry.
struct ReturnDirectoryState {
    ReturnDirEntry return_dir[max_directory_entries];
    int16_t return_dir_count;
    char pick_marks[max_directory_entries + 1];
    PickRow pick_rows[pick_rows_per_page];
};
extern ReturnDirectoryState return_directory;
void reset_return_directory();

// Reads (or reuses) the list of directory\*extension; returns the count.
int read_return_directory(const char* directory, const char* extension);
// The description of a listed file into pick row `row` (blanks when the
// file has no header record).
void read_return_description(int entry, int row, char mode);
// "MM-DD-YY" and "HH:MM" from DOS date and time words.
void format_entry_date(uint16_t date, char* out, std::size_t size);
void format_entry_time(uint16_t time, char* out, std::size_t size);
// The pick list in mode C (load), D (delete), O (copy), R (restore), M
// (priming) or P (print); marks holds max_directory_entries + 1 bytes.
// Returns 0 accepted, 27 Esc, 190 F10, 183 F3 (read the directory again).
int return_pick_list(int count, char mode, char* marks);
// 1 accepted (some mark is "+"), 27 cancelled, 0 no files found.
int pick_return_files(const char* directory, const char* extension, char mode, char* marks);

// ------------------------------------------------------ the file manager

// Main menu "5" and the editor's Alt-F: copy, delete and restore returns.
void file_manager();
// Each returns what pick_return_files returned.
int copy_returns();
int delete_returns();
int restore_backups();
void reset_file_manager();

// ------------------------------------------------------- the return's forms

// The list of the return's forms in display order, with the user's marks.

constexpr int form_list_rows = 14;  // rows of a page of the return's forms

struct FormListState {
    uint8_t form_list[max_return_forms];  // list indexes, or form numbers (all forms)
    int form_list_count = 0;
    char row_marks[max_return_forms];     // blank or "+"
};
extern FormListState form_lists;
void reset_form_lists();
// The key bar of the form lists: F1 help, F10 back.
void form_list_key_bar();

// The return's forms with program screen page drawn over them: Enter, Esc
// or F10.
int return_forms_list(int page);

// ---------------------------------------------- what a return file holds

namespace return_records {
// Link bytes: the list index of an attached form, and the override mark.
constexpr uint8_t link_index_mask = 0x7F;
constexpr uint8_t link_override = 0x80;
// The number of entry lines of form n's resident definition.
int line_total(int n);
// The value class letter of a type byte (its low four bits), and the bytes
// a line of the class keeps in its value field (a text: width + 1); inline,
// as they are asked for every line a file holds.
inline char value_class(uint8_t type_byte)
{
    constexpr char letters[] = "ABYIN$%Z@";
    const int code = type_byte & 0x0F;
    return code <= 8 ? letters[code] : 'X';
}
inline int value_field_size(char value_class, int width)
{
    switch (value_class) {
    case 'A': return width + 1;
    case 'B':
    case 'Y': return 1;
    case 'I': return 2;
    default: return 4;
    }
}
// 1 when a line of the active form would be left out of the file.
bool line_is_empty(int line_index);
}  // namespace return_records
