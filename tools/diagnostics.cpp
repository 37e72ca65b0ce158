// The compiler's errors and warnings, each naming its source file and line;
// nothing is written while there is an error.
#include "tools/re91c.h"

namespace re91c {

Diagnostics diagnostics;

void reset_diagnostics() { diagnostics = Diagnostics{}; }

void report_error(const std::string& path, int line, const std::string& message) {
    diagnostics.errors.push_back(path + ":" + std::to_string(line) + ": " + message);
}

void report_warning(const std::string& path, int line, const std::string& message) {
    diagnostics.warnings.push_back(path + ":" + std::to_string(line) + ": warning: " + message);
}

}  // namespace re91c
