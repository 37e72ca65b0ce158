// Loading a form's definition on demand: parsing a record stream into the
// resident tables, and parking a replaced tax form's tables in far memory so
// that coming back to it costs a copy, not a parse.
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"

using platform::dos::Stream;

namespace {

char letter_of_type_number(int number)
{
    static const char letters[] = "ABYIN$%Z@XTM";
    return number < 12 ? letters[number] : 'A';
}

// Reads one record stream. Damage of any kind (a record cut short, a page
// number above 25, a table or pool overflow) ends the definition where it
// is; what was read stays.
struct StreamParser {
    Stream* stream;
    int n;
    DefinitionSet* set;
    FormEntry* entry;
    char* pool;
    int pool_used = 0;
    char* codes;        // where this form's codes go
    char* codes_limit;  // one past the last byte they may use
    int lines = 0;
    int texts = 0;
    int page = 0;
    int last_page = 0;

    // Copies bytes up to 0xFF into [out, limit); false when the stream ended
    // or the room ran out (the copy is terminated either way).
    bool copy_until_ff(char* out, char* limit, char*& end)
    {
        // The byte after what fits is read either way: the 0xFF, the end of
        // the file, or one that finds no room (a damaged definition).
        const long room = limit - out - 1;
        char* p = out + stream->copy_until(0xFF, out, room > 0 ? static_cast<int>(room) : 0);
        const int c = stream->get();
        *p = 0;
        end = p + 1;
        return c == 0xFF;
    }

    bool text_record(int row, int column, int type)
    {
        if (texts >= max_table_records || pool_used + 1 >= set->text_pool_size) return false;
        int h = type >> 4;
        TextItem& item = set->text_items[texts];
        uint8_t row_byte = static_cast<uint8_t>(row);
        if ((type & 0x0F) == 11) row_byte = static_cast<uint8_t>(row_byte + 0x20);
        if (h >= 1 && h <= 3) row_byte = static_cast<uint8_t>(row_byte + h * 64);
        item.row_byte = row_byte;
        item.column = static_cast<uint8_t>(column);
        item.text = pool + pool_used;
        char* end = nullptr;
        bool whole = copy_until_ff(pool + pool_used, pool + set->text_pool_size, end);
        pool_used = static_cast<int>(end - pool);
        ++texts;
        entry->page_first_text[page + 1] = static_cast<uint8_t>(texts);
        return whole;
    }

    bool line_record(int row, int column, int type)
    {
        if (lines >= max_table_records) return false;
        int width_byte = stream->get();
        if (width_byte < 0) return false;
        LineDef& line = set->line_defs[lines];
        line.row = static_cast<uint8_t>(row);
        line.column = static_cast<uint8_t>(column);
        line.width = static_cast<uint8_t>(width_byte & 0x7F);
        line.type_byte = encode_type_byte(width_byte & 0x80, type >> 4,
                                          letter_of_type_number(type & 0x0F));
        line.support_form = 0;
        line.code = nullptr;
        bool whole = true;
        int support = stream->get();
        if (support < 0) {
            whole = false;
        } else if (support != 0xFF) {
            line.support_form = static_cast<uint8_t>(support);
            int first = stream->get();
            if (first < 0) {
                whole = false;
            } else if (first != 0xFF) {
                if (codes + 2 <= codes_limit) {
                    line.code = codes;
                    *codes++ = static_cast<char>(first);
                    char* end = nullptr;
                    whole = copy_until_ff(codes, codes_limit, end);
                    codes = end;
                } else {
                    whole = false;  // no room for the code: the definition ends here
                }
            }
        }
        ++lines;
        entry->page_first_line[page + 1] = static_cast<uint8_t>(lines);
        return whole;
    }

    void run()
    {
        for (;;) {
            int c = stream->get();
            if (c < 0 || c == '~') return;
            if (c == '-') {
                int p = stream->get();
                if (p < 0 || p > max_page_number) return;
                page = p;
                entry->page_first_line[p] = entry->page_first_line[p + 1] =
                    static_cast<uint8_t>(lines);
                entry->page_first_text[p] = entry->page_first_text[p + 1] =
                    static_cast<uint8_t>(texts);
                last_page = p;
                continue;
            }
            int column = stream->get();
            int type = stream->get();
            if (column < 0 || type < 0) return;
            int number = type & 0x0F;
            bool whole = (number == 10 || number == 11) ? text_record(c, column, type)
                                                         : line_record(c, column, type);
            if (!whole) return;
        }
    }
};

bool same_file_name(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// The screens' code binds their lines to values of fixed types, so a
// damaged screen file would have it read or write a value as the wrong type
// or past its field. The layout file beside the screen files lists every
// entry line ("NYSCRN1.S91 0 A 25"); a screen file that disagrees with it
// is refused. Without a layout file, or without rows for the file, the
// screen file is taken as it is.
// The index, type letter and width after a row's file name, as a scan of
// " %d %c %d" reads them; false when one is missing.
bool layout_row(const char* text, int& index, char& letter, int& width)
{
    char* end = nullptr;
    const long first = std::strtol(text, &end, 10);
    if (end == text) return false;
    const char* at = end;
    while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
    if (*at == 0) return false;
    letter = *at++;
    const long second = std::strtol(at, &end, 10);
    if (end == at) return false;
    index = static_cast<int>(first);
    width = static_cast<int>(second);
    return true;
}

bool screen_lines_as_expected(const char* path, const char* file, int lines)
{
    char layout_path[80];
    int dir_length = 0;
    for (int k = 0; path[k]; ++k)
        if (path[k] == ':' || path[k] == '\\') dir_length = k + 1;
    if (dir_length > 60) return true;
    std::memcpy(layout_path, path, static_cast<std::size_t>(dir_length));
    std::strcpy(layout_path + dir_length, "NYSCRN.LAY");
    Stream* layout = platform::dos::open_stream(layout_path, "r");
    if (!layout) return true;

    int expected = 0;
    bool agree = true;
    char text[80];
    for (bool more = true; more;) {
        int length = 0;
        int c;
        while ((c = layout->get()) >= 0 && c != '\n')
            if (length < static_cast<int>(sizeof text) - 1) text[length++] = static_cast<char>(c);
        text[length] = 0;
        more = c >= 0;
        // The rows of other screen files are passed over by their first
        // word, before the row is taken apart.
        char name[16];
        auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
        int at = 0;
        while (text[at] && blank(text[at])) ++at;
        int name_length = 0;
        while (text[at + name_length] && !blank(text[at + name_length]) && name_length < 15) {
            name[name_length] = text[at + name_length];
            ++name_length;
        }
        name[name_length] = 0;
        if (name_length == 0 || !same_file_name(name, file)) continue;
        int index = 0, width = 0;
        char letter = 0;
        if (!layout_row(text + at + name_length, index, letter, width)) continue;
        ++expected;
        if (index < 0 || index >= lines) {
            agree = false;
            continue;
        }
        const LineDef& line = forms.screen_set.line_defs[index];
        if (type_letter(line.type_byte) != letter || line.width != width) agree = false;
    }
    layout->close();
    delete layout;
    return agree && (expected == 0 || expected == lines);
}

// The tax forms' definition file stays open from one definition to the
// next: a return's forms are read one after another from the same file,
// and opening it for each cost a lookup and an open every time. It is
// opened again when another path is asked for, or when it was closed
// under us (every stream is closed when the program ends or is reset).
struct KeptDefinitions {
    Stream* stream = nullptr;
    char path[40] = {};
};
KeptDefinitions kept_definitions;

void drop_kept_definitions()
{
    delete kept_definitions.stream;
    kept_definitions.stream = nullptr;
    kept_definitions.path[0] = 0;
}

// The definition file at the offset, or nullptr.
Stream* definitions_at(int n, const char* path, long offset)
{
    KeptDefinitions& kept = kept_definitions;
    if (n > 0 && kept.stream && std::strncmp(kept.path, path, sizeof kept.path) == 0 &&
        kept.stream->seek(offset))
        return kept.stream;
    if (n > 0) drop_kept_definitions();
    Stream* stream = platform::dos::open_stream(path, "r");
    if (!stream) return nullptr;
    if (!stream->seek(offset)) {
        delete stream;
        return nullptr;
    }
    if (n > 0 && std::strlen(path) < sizeof kept.path) {
        kept.stream = stream;
        std::strcpy(kept.path, path);
    }
    return stream;
}

// Done with a definition file: a kept one stays open.
void done_with(Stream* stream)
{
    if (stream == kept_definitions.stream) return;
    stream->close();
    delete stream;
}

}  // namespace

int parse_definition(int n, const char* path)
{
    FormEntry& entry = forms.form_table[n];
    Stream* stream = definitions_at(n, path, entry.def_offset);
    if (!stream) return 0;
    show_status("Working. Please wait...");
    DefinitionSet* set = n == 0 ? &forms.screen_set : &forms.form_set;
    if (n > 0) {
        bind_values(n, set->line_defs);
    } else {
        // A new screen file's lines start at the shared blank: a pointer
        // left from the file before would be read as this file's kind of
        // line, which need not be the kind the variable was made for.
        for (LineDef& line : set->line_defs) line.value = blank_value;
    }

    StreamParser parser{stream, n, set, &entry, set->text_pool, 0, nullptr, nullptr};
    bool first_parse = false;
    if (n == 0) {
        parser.codes = forms.screen_code_pool;
        parser.codes_limit = forms.screen_code_pool + screen_code_pool_size;
    } else {
        if (!entry.code_pool_start) {
            entry.code_pool_start = forms.code_pool_next;
            first_parse = true;
        }
        parser.codes = entry.code_pool_start;
        parser.codes_limit = forms.code_pool + code_pool_size;
    }
    std::memset(entry.page_first_line, 0, sizeof entry.page_first_line);
    std::memset(entry.page_first_text, 0, sizeof entry.page_first_text);
    parser.run();
    if (first_parse) forms.code_pool_next = parser.codes;

    entry.last_line = static_cast<uint8_t>(parser.lines - 1);
    entry.last_text = static_cast<uint8_t>(parser.texts - 1);
    entry.page_count = static_cast<uint8_t>(parser.last_page);
    if (n > 0) check_binding(n);
    const bool read_failed = stream->failed();
    done_with(stream);
    if (read_failed && n > 0) drop_kept_definitions();
    clear_message_line();
    if (n == 0 && !screen_lines_as_expected(path, forms.screen_file_name, parser.lines)) {
        // A damaged screen file: nothing of it stays.
        std::memset(entry.page_first_line, 0, sizeof entry.page_first_line);
        std::memset(entry.page_first_text, 0, sizeof entry.page_first_text);
        entry.page_count = 0;
        entry.last_line = entry.last_text = 255;
        return 0;
    }
    return 1;
}

// Number of records of a resident definition (the counts survive an empty
// definition, where last_line and last_text wrap round).
static int line_total(const FormEntry& entry) { return entry.page_first_line[entry.page_count + 1]; }
static int text_total(const FormEntry& entry) { return entry.page_first_text[entry.page_count + 1]; }

void park_definition(int n)
{
    FormEntry& entry = forms.form_table[n];
    DefinitionSet& set = forms.form_set;
    std::size_t lines = static_cast<std::size_t>(line_total(entry)) * sizeof(LineDef);
    std::size_t items = static_cast<std::size_t>(text_total(entry)) * sizeof(TextItem);
    std::size_t texts = 0;
    if (text_total(entry) > 0) {
        const TextItem& last = set.text_items[text_total(entry) - 1];
        texts = static_cast<std::size_t>(last.text - set.text_pool) + std::strlen(last.text) + 1;
    }
    entry.parked_text_size = static_cast<uint16_t>(texts);
    std::size_t bytes = (texts + lines + items + 15) / 16 * 16;
    if (!entry.park_texts.used && bytes <= forms.park_free && forms.far_block) {
        entry.park_texts = {forms.park_next, true};
        entry.park_text_items = {forms.park_next + texts, true};
        entry.park_line_defs = {forms.park_next + texts + items, true};
        forms.park_next += bytes;
        forms.park_free -= bytes;
    }
    if (!entry.park_texts.used) return;
    uint8_t* base = forms.far_block;
    std::memcpy(base + entry.park_texts.offset, set.text_pool, texts);
    std::memcpy(base + entry.park_text_items.offset, set.text_items, items);
    std::memcpy(base + entry.park_line_defs.offset, set.line_defs, lines);
}

void restore_definition(int n)
{
    FormEntry& entry = forms.form_table[n];
    DefinitionSet& set = forms.form_set;
    const uint8_t* base = forms.far_block;
    std::memcpy(set.text_pool, base + entry.park_texts.offset, entry.parked_text_size);
    std::memcpy(set.text_items, base + entry.park_text_items.offset,
                static_cast<std::size_t>(text_total(entry)) * sizeof(TextItem));
    std::memcpy(set.line_defs, base + entry.park_line_defs.offset,
                static_cast<std::size_t>(line_total(entry)) * sizeof(LineDef));
}

int load_definition(int n)
{
    if (n < 0 || n >= form_count) return 0;
    char path[40];
    if (n == 0) {
        FormEntry& slot = forms.form_table[0];
        if (slot.copy_count) return 1;
        int result = parse_definition(0, forms.screen_file_name);
        if (result) {
            slot.copy_count = 1;
            return 1;
        }
        make_path(path, sizeof path, "B:", forms.screen_file_name, "");
        result = parse_definition(0, path);
        slot.copy_count = 1;
        forms.program_disk_flag = 'B';
        return result;
    }
    if (n == 1 || n == 11 || n == 15) forms.form_table[n].copy_count = 1;
    if (forms.resident_form == n) return 1;
    if (forms.resident_form > 0) park_definition(forms.resident_form);
    forms.resident_form = n;
    if (forms.form_table[n].def_offset == 0) {
        // Not in this version's definition file: nothing to parse, and an
        // empty definition rather than another form's records.
        FormEntry& entry = forms.form_table[n];
        std::memset(entry.page_first_line, 0, sizeof entry.page_first_line);
        std::memset(entry.page_first_text, 0, sizeof entry.page_first_text);
        entry.page_count = 0;
        entry.last_line = entry.last_text = 255;
        return 0;
    }
    if (forms.form_table[n].park_texts.used) {
        restore_definition(n);
        return 1;
    }
    make_path(path, sizeof path, "B:", "RE91.S91", "");
    int result = parse_definition(n, forms.program_disk_flag == 'B' ? path : "RE91.S91");
    if (!result) {
        result = parse_definition(n, path);
        forms.program_disk_flag = 'B';
    }
    return result;
}
