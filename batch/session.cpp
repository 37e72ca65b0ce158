// The program without its screens: started as the screens' program starts
// (the same start-up, options file and data files), on a virtual page that
// nobody sees. Host files are reached by mapping each file's folder as a
// drive of its own; the work file lives in a private folder of the process,
// so that parallel workers never share one and the user's folders only
// change where a command writes a return.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "forms/forms.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "batch/batch.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "vprinter/vprinter.h"

namespace batch {

namespace {

struct SessionState {
    std::string work_host;  // the private work folder
    char input_drive = 0;
    char output_drive = 0;
    char options_drive = 0;
    char work_drive = 0;
};
SessionState session;

// Drive letters the command line left free, from Z: down.
char free_drive(const Common& common, const std::string& taken)
{
    for (char letter = 'Z'; letter > 'C'; --letter) {
        bool used = taken.find(letter) != std::string::npos;
        for (const platform::DriveMapping& mapping : common.platform.drives)
            if (mapping.letter == letter) used = true;
        if (!used) return letter;
    }
    return 0;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A base name DOS can hold: one to eight characters of the kinds DOS
// allows in file names.
bool dos_base_name(const std::string& base)
{
    if (base.empty() || base.size() > 8) return false;
    for (char c : base) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::strchr("_-$~!#%&@^{}'()", c) != nullptr;
        if (!ok) return false;
    }
    return true;
}

bool place_file(char drive, const std::string& host_path, const char* extension, bool must_exist,
                Place& place, std::string& error)
{
    namespace fs = std::filesystem;
    fs::path path(host_path);
    std::string file = path.filename().string();
    std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    std::string upper_file = upper(file);
    std::string ext = extension;  // ".NY1"
    if (upper_file.size() <= ext.size() ||
        upper_file.compare(upper_file.size() - ext.size(), ext.size(), ext) != 0) {
        error = "not a " + ext + " file name";
        return false;
    }
    std::string base = upper_file.substr(0, upper_file.size() - ext.size());
    if (!dos_base_name(base)) {
        error = "the name must be one to eight letters or digits before " + ext;
        return false;
    }
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) {
        error = "no such folder";
        return false;
    }
    // The program matches names without regard to case, and so does this.
    if (must_exist) {
        bool found = fs::is_regular_file(path, failed);  // the name as given, before a look at them all
        if (!found)
            for (const fs::directory_entry& e : fs::directory_iterator(folder, failed))
                if (upper(e.path().filename().string()) == upper_file && e.is_regular_file(failed)) found = true;
        if (!found) {
            error = "no such file";
            return false;
        }
    }
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        error = "no such folder";
        return false;
    }
    // The folder becomes a drive, and a drive does not show a link out of
    // its folder: say so rather than fail on a file the program cannot see.
    if (must_exist && fs::is_symlink(path, failed)) {
        const fs::path target = fs::weakly_canonical(path, failed);
        if (failed || target.parent_path() != fs::path(resolved)) {
            error = "a link to a file outside its folder: name the file itself";
            return false;
        }
    }
    platform::dos::map_drive(drive, resolved);
    place.directory = std::string(1, drive) + ":\\";
    place.name = base + std::string(8 - base.size(), ' ');
    place.host = host_path;
    return true;
}

}  // namespace

bool start_session(const Common& common)
{
    platform::Options options = common.platform;
    options.no_screen = true;
    vprinter::register_sink_kind();
    if (!platform::start(options)) return false;
    // A batch works through folders of many returns: each is read once,
    // not at every file (see keep_directory_listings).
    platform::dos::keep_directory_listings(true);

    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    const char* directory =
        options.dos_directory.empty() ? platform::default_dos_directory : options.dos_directory.c_str();
    if (!platform::dos::directory_exists(directory)) platform::dos::make_directory(directory);
    std::string program_path = directory;
    if (program_path.back() != '\\') program_path += '\\';
    program_path += "RE91.EXE";
    program_startup(program_path.c_str());

    session.input_drive = free_drive(common, "");
    session.output_drive = free_drive(common, std::string(1, session.input_drive));
    session.work_drive =
        free_drive(common, std::string(1, session.input_drive) + session.output_drive);
    session.options_drive = free_drive(
        common, std::string(1, session.input_drive) + session.output_drive + session.work_drive);
    if (!session.options_drive) {
        std::fputs("re91: too many drives mapped: the batch commands need four free letters\n", stderr);
        return false;
    }

    if (!common.options_file.empty()) {
        Place place;
        std::string error;
        if (!place_file(session.options_drive, common.options_file, ".OPT", true, place, error)) {
            std::fprintf(stderr, "re91: %s: %s\n", common.options_file.c_str(), error.c_str());
            return false;
        }
        char path[80];
        make_path(path, sizeof path, place.directory.c_str(), place.name.c_str(), ".OPT");
        platform::dos::Stream* stream = platform::dos::open_stream(path, "r");
        if (!stream) {
            std::fprintf(stderr, "re91: %s: cannot be read\n", common.options_file.c_str());
            return false;
        }
        read_options(stream);  // closes and frees the stream, as at start-up
        load_driver();  // the printer type the file ends with
    }
    if (common.whole_dollars) settings.whole_dollars = common.whole_dollars;

    // The work file goes to a folder of this process alone.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/re91-batch-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr) {
        std::fputs("re91: cannot make a folder for the work file\n", stderr);
        return false;
    }
    session.work_host = buffer.data();
    platform::dos::map_drive(session.work_drive, session.work_host);
    char work[4] = {session.work_drive, ':', '\\', 0};
    copy_bounded(settings.work_directory, work, sizeof settings.work_directory - 1);
    make_path(shell.work_file_name, sizeof shell.work_file_name, settings.work_directory, "TEMP!",
              ".S91");
    choose_work_file_mode();
    return true;
}

void end_session()
{
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    platform::dos::close_all_streams();
    if (!session.work_host.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(session.work_host, ignored);
        session.work_host.clear();
    }
}

std::string file_identity(const std::string& host_path)
{
    std::filesystem::path path(host_path);
    std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return std::string();
    return std::string(resolved) + "/" + upper(path.filename().string());
}

bool place_input(const std::string& host_path, const char* extension, Place& place,
                 std::string& error)
{
    return place_file(session.input_drive, host_path, extension, true, place, error);
}

bool place_output(const std::string& host_path, const char* extension, Place& place,
                  std::string& error)
{
    return place_file(session.output_drive, host_path, extension, false, place, error);
}

std::string last_message(const char* fallback)
{
    const platform::VideoPage& page = platform::page();
    std::string text;
    for (int column = 2; column < 53; ++column) text += static_cast<char>(page.cells[23][column].ch);
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    std::size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? std::string() : text.substr(start);
    return text.empty() ? fallback : utf8_from_cp437(text);
}

void clear_last_message() { clear_message_line(); }

bool load_return_file(const Place& place, std::string& error)
{
    clear_last_message();
    copy_bounded(settings.data_directory, place.directory.c_str(), sizeof settings.data_directory - 1);
    if (!prepare_work_file('2')) {
        error = last_message("the work file cannot be made");
        return false;
    }
    clear_return();
    copy_bounded(return_file.return_file_name, place.name.c_str(), 8);
    if (!read_return_file()) {
        // The screens' message, and what was wrong where.
        error = last_message("Error loading tax return");
        if (load_problem()[0]) error += ": " + utf8_from_cp437(load_problem());
        return false;
    }
    return true;
}

std::string saved_host_path(const Place& place)
{
    char path[80];
    make_path(path, sizeof path, place.directory.c_str(), place.name.c_str(), ".NY1");
    std::string host = platform::dos::host_path(path);
    if (host.empty()) return place.host;
    // The name as the program made it, in the folder as the user gave it.
    std::filesystem::path given(place.host);
    return (given.parent_path() / std::filesystem::path(host).filename()).string();
}

bool work_file_sound(std::string& error)
{
    if (!work_file_copy_lost()) return true;
    error = "Error with temp storage file";
    return false;
}

namespace {

// A save staged, with the mark of its return held till it is in place.
struct PendingSave {
    StagedReturn staged;
    platform::dos::HeldOpenMark mark;
};
std::vector<std::unique_ptr<PendingSave>> pending_saves;
bool sharing_syncs = false;

// The save of save_return_file, or with staged its first half.
bool save_or_stage(const Place& place, std::string& error, PendingSave* staged)
{
    clear_last_message();
    if (!work_file_sound(error)) return false;
    // A return the screens of another running program have open is not
    // saved over behind their back.
    char path[80];
    std::string name = place.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    make_path(path, sizeof path, place.directory.c_str(), name.c_str(), ".NY1");
    if (const long holder = platform::dos::take_open_mark(path); holder != 0) {
        error = name + ".NY1 is open in another re91 (process " + std::to_string(holder) + ")";
        return false;
    }
    copy_bounded(return_file.save_directory, place.directory.c_str(), save_directory_size - 1);
    copy_bounded(return_file.return_file_name, place.name.c_str(), 8);
    const int saved = staged ? stage_return_file('1', staged->staged) : write_return_file('1');
    if (staged && saved) staged->mark = platform::dos::hand_over_open_mark();
    platform::dos::drop_open_mark();  // held only while the file is written
    if (!saved) {
        error = last_message("Can't write tax return to disk");
        return false;
    }
    shell.return_saved = 1;
    return true;
}

}  // namespace

bool save_return_file(const Place& place, std::string& error) { return save_or_stage(place, error, nullptr); }

void share_syncs_here(bool share) { sharing_syncs = share; }

bool save_return_or_stage(const Place& place, std::string& error, bool& pending)
{
    pending = false;
    if (!sharing_syncs) return save_return_file(place, error);
    auto save = std::make_unique<PendingSave>();
    if (!save_or_stage(place, error, save.get())) return false;
    pending_saves.push_back(std::move(save));
    pending = true;
    return true;
}

std::vector<std::string> finish_staged_saves()
{
    std::vector<StagedReturn*> group;
    for (const auto& save : pending_saves) group.push_back(&save->staged);
    finish_staged_returns(group);
    std::vector<std::string> errors;
    for (const auto& save : pending_saves) {
        if (save->staged.message == 0) {
            errors.emplace_back();
            continue;
        }
        // The message a save of its own would show.
        clear_last_message();
        show_message(save->staged.message);
        errors.push_back(last_message("Can't write tax return to disk"));
    }
    // The temporaries not put in place go, and the marks with them.
    pending_saves.clear();
    clear_last_message();
    return errors;
}

}  // namespace batch
