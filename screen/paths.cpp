// Paths and drives: the composer of every file path the program opens,
// the current directory of a drive, and the size and free space of a disk.
#include <cstring>

#include "screen/screen.h"

namespace {

constexpr std::size_t bare_drive_length = 3;  // "A:\": no separator after a root
constexpr std::size_t dos_path_size = 65;

// Appends text without its blanks, never beyond the buffer's size.
void append_without_blanks(char* buffer, std::size_t size, std::size_t& length,
                           const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) {
        if (*text == ' ') continue;
        if (length + 1 >= size) break;
        buffer[length++] = *text;
    }
    buffer[length] = '\0';
}

int drive_number(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return letter - 'A' + 1;
}

int32_t disk_answer(long bytes) {
    if (bytes < 0) return -1;
    if (bytes > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(bytes);
}

}  // namespace

char* make_path(char* buffer, std::size_t size, const char* directory, const char* name,
                const char* extension) {
    if (size == 0) return buffer;
    std::size_t length = 0;
    buffer[0] = '\0';
    append_without_blanks(buffer, size, length, directory);
    // The length counts the directory's blanks too, as it was passed in.
    if (directory != nullptr && std::strlen(directory) > bare_drive_length)
        append_without_blanks(buffer, size, length, "\\");
    append_without_blanks(buffer, size, length, name);
    append_without_blanks(buffer, size, length, extension);
    return buffer;
}

char* current_directory(int drive, char* buffer, std::size_t size) {
    if (size == 0) return buffer;
    buffer[0] = '\0';
    if (drive < 1 || drive > 26) return buffer;
    char path[dos_path_size] = "";
    if (!platform::dos::get_current_directory(drive, path, sizeof path)) path[0] = '\0';
    path[sizeof path - 1] = '\0';
    const char root[4] = {static_cast<char>('A' + drive - 1), ':', '\\', '\0'};
    std::size_t length = 0;
    for (const char* parts[2] = {root, path}; const char* part : parts) {
        for (; *part != '\0' && length + 1 < size; ++part) buffer[length++] = *part;
    }
    buffer[length] = '\0';
    return buffer;
}

int32_t disk_capacity(char letter) {
    const int drive = drive_number(letter);
    if (drive == 0) return -1;
    return disk_answer(platform::dos::disk_capacity(drive));
}

int32_t disk_free(char letter) {
    const int drive = drive_number(letter);
    if (drive == 0) return -1;
    return disk_answer(platform::dos::disk_free(drive));
}
