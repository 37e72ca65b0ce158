// Fuzz target: the pop-up calculator's steps. Each 11 bytes of the input
// are an operation key and the ten characters of the entry as typed; the
// running result stays within the calculator's limits whatever is typed,
// and no step converts a value that is no number (the sanitizers watch
// every conversion of a floating value to an integer).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char operations[] = "+-*/ =";
    int32_t result = 0;
    for (size_t at = 0; at + 1 + calculator_entry_width <= size; at += 1 + calculator_entry_width) {
        const char operation = operations[data[at] % (sizeof operations - 1)];
        char entry[calculator_entry_width + 1];
        for (int i = 0; i < calculator_entry_width; ++i) {
            const char c = static_cast<char>(data[at + 1 + i]);
            entry[i] = c == '\0' ? ' ' : c;
        }
        entry[calculator_entry_width] = '\0';
        apply_operation(operation, entry, result);
        if (result > calculator_result_high || result < calculator_result_low) {
            std::fprintf(stderr, "result %d out of the calculator's range\n", result);
            __builtin_trap();
        }
    }
    return 0;
}
