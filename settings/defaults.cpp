// The settings a first run starts with: the defaults for a mono or colour
// display, the default directories, and the federal program's settings
// taken over from its "fed91.opt" when that file is found.
#include <cstdio>
#include <cstring>

#include "screen/screen.h"
#include "settings/options_text.h"
#include "settings/settings.h"

namespace {

constexpr int colour_count = 10;
constexpr int32_t large_program_disk = 2000000;

constexpr const char* federal_usual_directory = "TABUL91";
constexpr const char* federal_options_name = "fed91.opt";
constexpr const char* diskette_data_directory = "B:\\";

// Slot order is the one derive_colours reads: screen background, text, bright, entry, message,
// status, then window background, text, bright and frame. Each entry is two digits, which fills a
// three-byte setting with its terminator.
const char* const mono_colours[colour_count] = {"00", "07", "15", "07", "07",
                                                "15", "00", "07", "15", "15"};
// These give the same scheme as the ColourScheme initialisers: "01" and "07" make 1 * 16 + 7 =
// 0x17 for screen text, "03" and "15" make 0x3F for bright window text.
const char* const colour_colours[colour_count] = {"01", "07", "15", "07", "11",
                                                  "11", "03", "00", "15", "15"};

// N is deduced from the array and counts the terminator, so a char[4] setting gets three blanks.
template <std::size_t N>
void blank_text(char (&setting)[N]) {
    fill_text(setting, ' ', static_cast<int>(N - 1));
}

template <std::size_t N>
void set_text(char (&setting)[N], const char* text) {
    set_text_setting(setting, N, text);
}

// A program run from a diskette in A: keeps its data on B:.
void set_home_directories() {
    // Drive 0 is A:, as in default_paths, where the number is added to 'A'.
    const char* home = shell.current_drive == 0 ? diskette_data_directory : shell.program_directory;
    set_text(settings.data_directory, home);
    set_text(settings.work_directory, home);
    set_text(settings.laser_directory, home);
}

}  // namespace

// Every setting but the directories at its default value.
static void default_values() {
    settings.whole_dollars = 'N';
    settings.directory_sort = '2';
    settings.show_descriptions = 'Y';
    settings.auto_advance = 'Y';

    const bool mono = video.display_kind == 'M';
    for (int i = 0; i < colour_count; ++i)
        set_text(settings.colour_numbers[i], mono ? mono_colours[i] : colour_colours[i]);
    // Needs the colour numbers stored first, and sets attr_blank itself, so the monochrome
    // override has to follow it.
    derive_colours();
    // A monochrome screen is cleared to black, not to grey on black.
    if (mono) colours.attr_blank = 0x00;

    settings.print_selection = '1';
    settings.main_form_mode = '1';
    settings.pause_each_page = 'N';
    settings.spare_option_4 = 'N';
    settings.other_form_mode = '1';
    settings.spare_option_6 = 'Y';
    settings.rule_codes = 'N';
    settings.spare_option_8 = 'Y';
    settings.spare_option_9 = 'Y';
    settings.print_to_file = 'N';
    settings.forms_data_file = 'N';
    settings.copies = '1';
    settings.collate = 'Y';
    // The numeric twins of the two blank margin texts below; text_value reads blanks as 0 too, so
    // the pairs agree.
    settings.left_margin = 0;
    settings.top_offset = 0;

    blank_text(settings.setup_string);
    blank_text(settings.left_margin_text);
    blank_text(settings.top_offset_text);
    settings.p_mark = ' ';
    blank_text(settings.p_text_11a);
    blank_text(settings.p_text_30b);
    blank_text(settings.p_text_30c);
    blank_text(settings.p_text_20);
    blank_text(settings.p_text_10);
    blank_text(settings.p_text_11b);
    blank_text(settings.p_text_6);
    blank_text(settings.p_text_12);
    blank_text(settings.p_text_2);
    blank_text(settings.p_text_30a);
    std::memset(settings.manual_codes, 0, sizeof settings.manual_codes);

    settings.code_source = 'D';
    settings.printer_type = '1';
    settings.printer_port = '1';
}

// The defaults go in first because default_paths may read the federal options over them; the other
// order would wipe what was read.
void default_options() {
    default_values();
    default_paths();
}

void default_settings() {
    default_values();
    set_text(settings.federal_directory, shell.program_directory);
    set_text(settings.federal_program_directory, shell.program_directory);
    set_home_directories();
}

// The index is not checked and must be 0 to 9. The options writer compares this text with strcmp,
// so the leading zero matters.
const char* mono_colour_number(int index) { return mono_colours[index]; }

// Overwrites the colour numbers, so use_mono_for_this_run copies the file's own aside before
// calling it.
void apply_mono_colours() {
    for (int i = 0; i < colour_count; ++i)
        set_text(settings.colour_numbers[i], mono_colours[i]);
    derive_colours();
    colours.attr_blank = 0x00;
}

void default_paths() {
    const char drive_letter = static_cast<char>('A' + shell.current_drive);
    // Drive 2 gives "C:\TABUL91".
    std::snprintf(settings.federal_program_directory, sizeof settings.federal_program_directory,
                  "%c:\\%s", drive_letter, federal_usual_directory);

    char path[80];
    make_path(path, sizeof path, settings.federal_program_directory, federal_options_name, "");
    if (platform::dos::Stream* federal = platform::dos::open_stream(path, "r")) {
        // read_options closes and deletes the stream, so it must not be used or closed afterwards.
        read_options(federal);
        // The federal program knows print modes this one lacks.
        if (settings.main_form_mode > '3') settings.main_form_mode = '1';
        // Its return files are where priming looks.
        set_text(settings.federal_directory, settings.data_directory);
    } else {
        // Replaces the usual directory tried above, since no options file could be opened there.
        set_text(settings.federal_directory, shell.program_directory);
        set_text(settings.federal_program_directory, shell.program_directory);
    }

    // Comes after the branch above has used the federal data directory, because this overwrites
    // the data and work directories just read.
    set_home_directories();
    // Overrides the mode read_options may have chosen; exactly 2,000,000 bytes already counts as
    // large.
    shell.work_file_mode = disk_capacity(drive_letter) >= large_program_disk ? '2' : '1';
}
