// Reading the form catalogue "NYFORMS.S91" and the offset table of
// "RE91.S91" into the form table at start-up.
#include <cstdlib>
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

using platform::dos::Stream;

// Opens a program data file in the program directory, else on drive B:.
static Stream* open_program_file(const char* name)
{
    // The caller owns the returned stream and must close and delete it; null means that neither
    // place had the file.
    Stream* stream = platform::dos::open_stream(name, "r");
    if (stream) return stream;
    char path[40];
    make_path(path, sizeof path, "B:", name, "");
    return platform::dos::open_stream(path, "r");
}

// Copies a catalogue field into a pool; a full pool gives the empty text.
static const char* pool_text(char* pool, int size, int& used, const char* text, int length)
{
    static const char empty[] = "";
    // The extra 1 is for the closing zero: with size 10 and 6 used, a 3-character text just fits.
    // A refused text leaves the used count alone, so a shorter one may still fit later.
    if (used + length + 1 > size) return empty;
    char* start = pool + used;
    std::memcpy(start, text, static_cast<std::size_t>(length));
    start[length] = 0;
    used += length + 1;
    return start;
}

// The line's position in the file is its form number. A field counts only when a comma ends it,
// the fourth included: "A,B,C,3," gives max_copies 3, but "A,B,C,3" gives 0.
static void read_catalogue_line(int i, const char* line, int& names_used, int& titles_used)
{
    FormEntry& entry = forms.form_table[i];
    const char* fields[4] = {"", "", "", ""};
    int lengths[4] = {0, 0, 0, 0};
    const char* p = line;
    for (int f = 0; f < 4; ++f) {
        const char* comma = std::strchr(p, ',');
        if (!comma) break;  // a missing field stays empty
        fields[f] = p;
        lengths[f] = static_cast<int>(comma - p);
        p = comma + 1;
    }
    entry.short_name = pool_text(forms.short_name_pool, short_name_pool_size, names_used,
                                 fields[0], lengths[0]);
    entry.title = pool_text(forms.title_pool, title_pool_size, titles_used, fields[1], lengths[1]);
    entry.kind_letter = lengths[2] > 0 ? fields[2][0] : 0;
    char number[16];
    // At most 15 characters are taken, which leaves room for the closing zero in the 16-byte
    // buffer.
    copy_bounded(number, fields[3], lengths[3] < 15 ? lengths[3] : 15);
    entry.max_copies = static_cast<uint8_t>(std::atoi(number));
    entry.copy_count = entry.first_copy = entry.last_copy = entry.current_copy = 0;
    entry.page_count = entry.last_line = entry.last_text = 0;
    entry.park_texts = entry.park_text_items = entry.park_line_defs = ParkPlace{};
    // Stays null until allocate_form_memory hands out the save blocks, which it does for forms 2
    // to 17.
    entry.save_block = nullptr;
    entry.value_size = 0;
    entry.code_pool_start = nullptr;
    entry.parked_text_size = 0;
    entry.def_offset = 0;
}

int read_form_catalogue()
{
    static const char empty[] = "";
    // Entries without a catalogue line must still have valid text pointers, so all of them start
    // with the empty text.
    for (FormEntry& entry : forms.form_table) {
        entry.short_name = empty;
        entry.title = empty;
    }
    Stream* stream = open_program_file("NYFORMS.S91");
    if (!stream) fatal_error(0);
    char line[256];
    int names_used = 0, titles_used = 0;
    // Lines beyond the last form are read but ignored.
    for (int i = 0; read_text_line(line, sizeof line, stream); ++i)
        if (i < form_count) read_catalogue_line(i, line, names_used, titles_used);
    stream->close();
    delete stream;

    stream = open_program_file("RE91.S91");
    if (!stream) fatal_error(0);
    // The table is 18 four-byte offsets, low byte first: 34 12 00 00 gives 0x1234. It is read
    // after the catalogue because read_catalogue_line sets def_offset to 0.
    for (int n = 1; n <= 18; ++n) {
        uint32_t offset = 0;
        for (int b = 0; b < 4; ++b) {
            int c = stream->get();
            if (c < 0) c = 0;  // a table cut short leaves the rest unavailable
            offset |= static_cast<uint32_t>(c) << (8 * b);
        }
        forms.form_table[n].def_offset = static_cast<int32_t>(offset);
    }
    stream->close();
    delete stream;
    // This has to follow the catalogue lines, which zero value_size, and come before
    // allocate_form_memory, which adds the sizes up.
    set_value_sizes();
    return 1;
}
