// Fuzz target: the JSON that re91 import reads. Whatever its bytes, the
// import ends (written or refused with a reason), a refused file writes
// nothing, and a written return loads back.
#include <filesystem>
#include <fstream>

#include "batch/batch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

batch::Common common;
std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The session of a batch command, on a scratch drive C: (whose folder
    // also holds the input) and the compiled data files on B:.
    fuzz::start_program();
    folder = fuzz::drive_c();
    common.command = "import";
    common.quiet = true;
    common.platform.drives = {{'C', folder}, {'B', RE91_DATA_DIR}};
    if (!batch::start_session(common)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = folder + "/IN.json";
    const std::string output = folder + "/IN.NY1";
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const batch::FileResult result = batch::import_file(common, input);
    const bool written = std::filesystem::exists(output);
    if (result.status != 0) {
        if (written || result.err.empty()) __builtin_trap();
        return 0;
    }
    if (!written) __builtin_trap();
    batch::Place place;
    std::string error;
    if (!batch::place_input(output, ".NY1", place, error) || !batch::load_return_file(place, error))
        __builtin_trap();
    return 0;
}
