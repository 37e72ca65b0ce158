// A return in memory with the real form definitions, plus what the tests of
// return files need: filling every line with values, a snapshot of the
// whole return (list, values, link bytes, carried values) to compare after
// a load, and saving and loading without the screens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/screen/key_queue_backend.h"
#include "tests/support/return_fixture.h"

namespace returns_test {

struct EntrySnapshot {
    std::array<uint8_t, return_form_record_size> entry;  // work_file_pos left out
    std::vector<uint8_t> values;  // every line's field bytes, in line order
    std::vector<uint8_t> links;
    bool operator==(const EntrySnapshot&) const = default;
};

struct Snapshot {
    std::vector<EntrySnapshot> entries;
    std::array<uint8_t, carried_values_size> carried{};
    std::string description;
    bool operator==(const Snapshot&) const = default;
};

class ReturnFileTest : public fixture::ReturnFixture {
protected:
    KeyQueueBackend* keys_in = nullptr;
    void SetUp() override;

    // Main form 1 with one copy of every form that attaches to it, two
    // copies of the forms that allow two, and `statements` statements.
    void build_full_return(int statements = 2);
    // Gives every line of the entry a value of its type derived from seed,
    // and an override mark on a few unlinked lines.
    void fill_entry(int entry, int seed);
    void fill_all(int seed);
    // Sets one line of an entry (the entry becomes current).
    void set_amount(int entry, int line, int32_t value);
    void set_text(int entry, int line, const char* text);
    Snapshot snapshot();

    // Saves to C:\NAME.NY1 with write_return_file (the answer to the
    // replace question queued when the file exists); 1 saved.
    int save_as(const char* name, int replace_answer = '2');
    // Clears the return as the return menu does and reads C:\NAME.NY1.
    int load(const char* name);
    std::string file_bytes(const std::string& dos_name) const;
    void put_file(const std::string& dos_name, const std::string& bytes) const;
    bool exists(const std::string& dos_name) const;
    std::string message_line() const;  // row 24, columns 3 to 53
};

// The first entry line of the main form's definition whose class is the
// letter (-1 when none).
int first_line_of_class(char letter);

}  // namespace returns_test
