// The directory list of return files: reading a directory into the shared
// list (kept until it goes stale), its four sort orders, the description
// from a file's header record, and the date and time a row shows.
#include <cstring>

#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

// Fills one shared list with the names, dates and times of the files matching a directory and
// extension, sorts it by the order in settings, and turns its rows into display text.
// read_return_directory does the reading and returns the entry count, reusing the list when it
// can. read_return_description then takes an index into that list and opens the file itself, so
// the list must have been read for the matching directory first.
ReturnDirectoryState return_directory;

void reset_return_directory()
{
    return_directory = ReturnDirectoryState{};
    // Unmarked entries hold a blank and marked ones '+'; the extra last byte ends the marks as a
    // string.
    std::memset(return_directory.pick_marks, ' ', max_directory_entries);
    return_directory.pick_marks[max_directory_entries] = 0;
}

namespace {

constexpr int no_disk_error = 255;
constexpr int msg_disk_error = 10;
constexpr int msg_no_returns = 13;
constexpr int msg_max_returns = 26;
constexpr std::size_t pattern_length = 42;
constexpr std::size_t path_size = 80;
constexpr int max_base_name = 8;
// The description starts at byte 16, so these 41 bytes leave 25 for it; description_width must not
// exceed that.
constexpr int header_length = 41;
constexpr int header_type_offset = 2;
constexpr int header_description_offset = 16;

// Does entry j come before entry i in the chosen order?
bool comes_first(const ReturnDirEntry& j, const ReturnDirEntry& i, char order)
{
    switch (order) {
    case '2': return std::strcmp(j.name, i.name) < 0;
    case '3': return j.date < i.date || (j.date == i.date && j.time < i.time);
    case '4': return j.date > i.date || (j.date == i.date && j.time > i.time);
    // Any other order, '1' included, moves nothing.
    default: return false;
    }
}

// An exchange sort: short enough for 500 entries, and it puts equal keys
// exactly where the listing has always put them.
void sort_directory(ReturnDirEntry* list, int count, char order)
{
    // After each pass over j, slot i holds the entry that comes first among those left.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (comes_first(list[j], list[i], order)) {
                ReturnDirEntry kept = list[i];
                list[i] = list[j];
                list[j] = kept;
            }
}

// Two places, right-aligned, with a leading zero.
void two_digits(unsigned value, char* out)
{
    // Keeps a full year to two digits: 1992 gives "92".
    value %= 100;
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

// Unpacks a DOS date: years since 1980 in the top seven bits, then four bits of month and five of
// day. 0x188F gives "04-15-92". A buffer under nine bytes gets an empty string.
void format_entry_date(uint16_t date, char* out, std::size_t size)
{
    if (size < 9) {
        if (size > 0) out[0] = 0;
        return;
    }
    two_digits((date >> 5) & 0x0F, out);
    out[2] = '-';
    two_digits(date & 0x1F, out + 3);
    out[5] = '-';
    two_digits(1980u + (date >> 9), out + 6);
    out[8] = 0;
}

// Hours are the top five bits and minutes the next six; the seconds are dropped. 0x7460 gives
// "14:35".
void format_entry_time(uint16_t time, char* out, std::size_t size)
{
    if (size < 6) {
        if (size > 0) out[0] = 0;
        return;
    }
    two_digits(time >> 11, out);
    out[2] = ':';
    two_digits((time >> 5) & 0x3F, out + 3);
    out[5] = 0;
}

int read_return_directory(const char* directory, const char* extension)
{
    ReturnDirectoryState& list = return_directory;
    char path[path_size];
    // The old list serves again only if it is not stale, not empty, and its first entry still
    // exists under this directory and extension.
    if (return_file.directory_stale != 1 && list.return_dir_count > 0) {
        make_path(path, sizeof path, directory, list.return_dir[0].name, extension);
        if (platform::dos::file_exists(path)) return list.return_dir_count;
    }

    // Set before the search so that any other value afterwards means a disk error.
    shell.disk_error_code = no_disk_error;
    make_path(path, sizeof path, directory, "*", extension);
    if (std::strlen(path) > pattern_length) path[pattern_length] = 0;
    show_status("Reading directory...");
    int count = 0;

    platform::dos::FindData found;
    platform::dos::FindState search;
    for (bool more = platform::dos::find_first(path, found, search);
         more && count < max_directory_entries; more = platform::dos::find_next(found, search)) {
        ReturnDirEntry& entry = list.return_dir[count];
        int n = 0;
        // Keeps the base name only, so "SMITH.NY1" is stored as "SMITH"; callers add the extension
        // again.
        while (n < max_base_name && found.name[n] && found.name[n] != '.') {
            entry.name[n] = found.name[n];
            ++n;
        }
        entry.name[n] = 0;
        entry.date = found.date;
        entry.time = found.time;
        ++count;
    }
    list.return_dir_count = static_cast<int16_t>(count);

    if (settings.directory_sort != '1') {
        show_status("Sorting directory...");
        return_file.directory_stale = 0;
        sort_directory(list.return_dir, count, settings.directory_sort);
    }

    clear_message_line();
    // Only one message shows: a disk error outranks an empty list, and that a full one.
    if (shell.disk_error_code != no_disk_error) show_message(msg_disk_error);
    else if (count == 0) show_message(msg_no_returns);
    else if (count >= max_directory_entries) show_message(msg_max_returns);
    return count;
}

void read_return_description(int entry, int row, char mode)
{
    if (row < 0 || row >= pick_rows_per_page) return;
    char* description = return_directory.pick_rows[row].description;
    // Blanked before anything can fail, so a bad entry, an unopened file or an invalid header
    // leaves an empty-looking description.
    std::memset(description, ' ', description_width);
    description[description_width] = 0;
    if (entry < 0 || entry >= return_directory.return_dir_count) return;

    shell.disk_error_code = no_disk_error;
    char path[path_size];
    const char* name = return_directory.return_dir[entry].name;
    if (mode == 'M') make_path(path, sizeof path, settings.federal_directory, name, ".R91");
    else make_path(path, sizeof path, settings.data_directory, name, ".NY1");

    int handle = platform::dos::open_file(path, platform::dos::open_read);
    if (handle >= 0) {
        unsigned char header[header_length];
        int got = 0;
        // A read may return fewer bytes than asked, so it repeats until the header is complete or
        // the file ends or fails.
        while (got < header_length) {
            int n = platform::dos::read_file(handle, header + got, header_length - got);
            if (n <= 0) break;
            got += n;
        }
        if (got == header_length && header[header_type_offset] == 'H') {
            int k = 0;
            for (; k < description_width && header[header_description_offset + k]; ++k)
                description[k] = static_cast<char>(header[header_description_offset + k]);
            // A zero byte in the header ends the text early, replacing the blank padding.
            description[k] = 0;
        }
        platform::dos::close_file(handle);
    }
    if (shell.disk_error_code != no_disk_error) show_message(msg_disk_error);
}
