// Fuzz target: the data compiler's sources. The same text is read as a
// definition source, a catalogue, a print source (against the shipped forms)
// and a driver source; whatever it holds, the compiler refuses it with its
// messages or turns it into records without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/re91c.h"

namespace {

std::string scratch;
// The shipped forms, which print sources refer to; read once.
std::vector<re91c::Definition> shipped_forms;
// Holds pointers into shipped_forms, so that vector must not grow, shrink or be reordered once
// this list is filled.
std::vector<const re91c::Definition*> shipped;

// Truncating on open matters because each input reuses the same paths: a 3-byte input after a
// 10-byte one must not keep the last 7 bytes.
void write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void remove_scratch()
{
    // The error_code overload reports a failed removal here instead of throwing, which would end
    // the process during exit.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string
    // and not a literal.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/re91-fuzz-compiler-XXXXXX"
                                                                     : "/tmp/re91-fuzz-compiler-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    scratch = made;
    // Registered after scratch was constructed, so at exit this runs before the string is
    // destroyed and still sees the path.
    std::atexit(remove_scratch);
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(std::string(RE91_SOURCE_DIR) + "/data/forms"))
        if (e.path().extension() == ".src") paths.push_back(e.path().string());
    // Sized in full before the loop takes addresses; growing the vector one element at a time
    // could move the definitions and leave dangling pointers in shipped. A source that fails to
    // read keeps its slot but is not listed.
    shipped_forms.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (re91c::read_definition(paths[i], shipped_forms[i])) shipped.push_back(&shipped_forms[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace re91c;
    const std::string source = scratch + "/fuzz.src";
    write(source, data, size);
    // Diagnostics are shared by all four readings, so each starts by clearing them; otherwise an
    // error from one would keep the next from reaching its output stage.
    reset_diagnostics();
    Definition definition;
    if (read_definition(source, definition) && diagnostics.errors.empty()) {
        check_definition(definition);
        if (diagnostics.errors.empty()) {
            // The later stages take a list, so the single definition is passed as a list of one
            // that points to the local object.
            std::vector<const Definition*> one{&definition};
            record_stream(definition);
            if (definition.is_form) {
                check_forms_together(one);
                definition_file(one);
                layout_table(one);
                line_names_header(one);
            } else {
                screen_layout_table(one);
            }
        }
    }

    const std::string catalogue_path = scratch + "/fuzz.cat";
    write(catalogue_path, data, size);
    reset_diagnostics();
    Catalogue catalogue;
    if (read_catalogue(catalogue_path, catalogue) && diagnostics.errors.empty()) catalogue_file(catalogue);

    const std::string print_path = scratch + "/fuzz.print";
    write(print_path, data, size);
    reset_diagnostics();
    PrintSource print;
    // Field references are resolved against the shipped forms, not the definition read above, so
    // this reading does not depend on whether that one succeeded.
    if (read_print_source(print_path, shipped, print) && diagnostics.errors.empty()) {
        print_file(print);
        for (const Sheet& sheet : print.sheets) form_image(sheet);
    }

    const std::string driver_path = scratch + "/fuzz.driver";
    write(driver_path, data, size);
    reset_diagnostics();
    DriverSource driver;
    if (read_driver(driver_path, driver) && diagnostics.errors.empty()) driver_file(driver);
    return 0;
}
