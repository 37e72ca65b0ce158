// What the fuzz targets share: the program's start-up state on a scratch
// drive C: with the compiled data files on B:, and writing an input as a
// file of drive C:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: the scratch drive, the data drive and the settings,
// form table and far memory the program sets up at start-up.
void start_program();
// The host folder of drive C:.
const std::string& drive_c();
// Writes the bytes as the host file of C:\NAME.
void write_file(const char* name, const uint8_t* data, std::size_t size);
std::string read_file(const char* name);

}  // namespace fuzz
