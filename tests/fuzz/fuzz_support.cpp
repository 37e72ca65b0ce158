// The shared start-up of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace fuzz {

namespace {
// Empty until start_program has made the folder, and the host path behind drive C: from then on,
// with no slash at its end.
std::string scratch;

void remove_scratch()
{
    // The error_code overload reports a failure instead of throwing; an exception leaving an
    // atexit handler would end the process through std::terminate.
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}
}  // namespace

const std::string& drive_c() { return scratch; }

void start_program()
{
    // In memory where the host has it: saving flushes every file to the disk.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/re91-fuzz-XXXXXX"
                                                                     : "/tmp/re91-fuzz-XXXXXX";
    // mkdtemp replaces the six X's inside pattern's own buffer, so the string must be writable and
    // each process gets a folder of its own.
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    scratch = made;
    std::atexit(remove_scratch);
    platform::dos::reset();
    platform::dos::map_drive('C', scratch);
    platform::dos::map_drive('B', RE91_DATA_DIR);
    // Drives count from 0 for A, so 2 is C: and a name without a drive, such as RE91.OPT, is found
    // in the scratch folder.
    platform::dos::set_drive(2);
    platform::dos::set_critical_error_handler(critical_error_handler);
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    reset_video_state();
    reset_key_state();
    video.display_kind = 'C';
    default_options();
    std::strcpy(settings.work_directory, "C:\\");
    std::strcpy(settings.data_directory, "C:\\");
    std::strcpy(shell.program_directory, "C:\\");
    shell.work_file_mode = '2';
    read_form_catalogue();
    allocate_form_memory();
    // Built from settings.work_directory, so it has to follow the copy that sets it.
    make_path(shell.work_file_name, sizeof shell.work_file_name, settings.work_directory, "TEMP!", ".S91");
}

void write_file(const char* name, const uint8_t* data, std::size_t size)
{
    // Truncating keeps the tail of a longer earlier input out of a shorter one; the stream closes
    // on return, so the bytes are written out before the program opens the file.
    std::ofstream out(scratch + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_file(const char* name)
{
    // A file that does not exist reads as an empty string.
    std::ifstream in(scratch + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
