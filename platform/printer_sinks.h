// The built-in sinks of the printer ports: a host file, a shell command fed
// through a pipe, a character device. Inside platform/ only.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::printer {

std::unique_ptr<Sink> make_file_sink(const std::string& path, std::string& error);
std::unique_ptr<Sink> make_pipe_sink(const std::string& command, std::string& error);
std::unique_ptr<Sink> make_device_sink(const std::string& path, std::string& error);
bool is_character_device(const std::string& path);

}  // namespace platform::printer
