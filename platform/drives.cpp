// The drive map and what DOS keeps per drive: the current drive, a current
// directory for each drive, directories, and disk allocation data.
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/dos_internal.h"

namespace platform::dos {

// A DOS program adds up 32-bit signed byte counts.
constexpr uint64_t max_disk_bytes = 2147483647;

// Zero-based index of a drive letter in either case ('c' gives 2), or -1 for any other character,
// which callers must test before indexing the drive arrays.
static int drive_index(char letter) {
    char upper = dos_upper(letter);
    if (upper < 'A' || upper > 'Z') return -1;
    return upper - 'A';
}

// The folder is stored without a check, since drive_ready and resolve test it at each access. The
// current directory goes back to the root because its parts were looked up in the previous folder.
void map_drive(char letter, const std::string& host_directory) {
    int drive = drive_index(letter);
    if (drive < 0) return;
    state().drive_host[drive] = host_directory;
    state().directory[drive].clear();
}

// The current drive and the disk size overrides stay as they are; reset puts those back too.
void unmap_all_drives() {
    for (int d = 0; d < drive_count; ++d) {
        state().drive_host[d].clear();
        state().directory[d].clear();
    }
}

std::string drive_host(char letter) {
    int drive = drive_index(letter);
    return drive < 0 ? std::string() : state().drive_host[drive];
}

int get_drive() { return state().current_drive; }

// As DOS select-disk, any drive letter may be made current; a drive without
// a disk fails at its first access.
bool set_drive(int drive) {
    if (drive < 0 || drive >= drive_count) return false;
    state().current_drive = drive;
    return true;
}

// Drive number 0 is the current drive, 1 is A:.
static int drive_from_number(int drive_number_1_based) {
    // 3 gives index 2 (C:) and 26 gives 25 (Z:); a number outside 0 to 26 gives -1.
    if (drive_number_1_based == 0) return state().current_drive;
    if (drive_number_1_based < 1 || drive_number_1_based > drive_count) return -1;
    return drive_number_1_based - 1;
}

static bool drive_ready(int drive) {
    // Looked up on the host at every call, so a folder removed after mapping turns the drive not
    // ready.
    const std::string& root = state().drive_host[drive];
    if (root.empty() || !host_is_directory(root)) {
        record_critical(critical_not_ready);
        return false;
    }
    return true;
}

// The text has no drive letter or leading backslash: parts TAX and 1990 give "TAX\1990", and the
// root gives an empty string. On failure the buffer is left untouched.
bool get_current_directory(int drive_number_1_based, char* buffer, std::size_t size) {
    int drive = drive_from_number(drive_number_1_based);
    if (drive < 0 || buffer == nullptr || size == 0) return false;
    if (!drive_ready(drive)) return false;
    std::string text;
    for (const std::string& part : state().directory[drive]) {
        if (!text.empty()) text += '\\';
        text += part;
    }
    if (text.size() + 1 > size) return false;
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return true;
}

// Joins the DOS parts of a directory below its root.
static std::size_t directory_length(const std::vector<std::string>& parts) {
    std::size_t length = 0;
    // Counts one separator between parts, as get_current_directory writes them: TAX and 1990 make
    // 3 + 4 + 1 = 8.
    for (const std::string& part : parts) length += part.size() + (length == 0 ? 0 : 1);
    return length;
}

// The new directory is stored only after every check, so a failure keeps the old one. A path
// naming another drive changes that drive's directory, not the current drive.
bool change_directory(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::directory) != ResolveError::none) return false;
    std::vector<std::string> parts = where.dos_parts;
    if (!where.leaf.empty()) {
        if (where.host_leaf.empty() || !host_is_directory(where.host)) return false;
        parts.push_back(where.leaf);
    }
    if (directory_length(parts) > max_directory_length) return false;
    state().directory[where.drive] = parts;
    return true;
}

bool make_directory(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true) != ResolveError::none) return false;
    // The lookup took entries of any kind, so a file of this name also blocks the new directory.
    if (where.leaf.empty() || !where.host_leaf.empty()) return false;  // the root, or already there
    if (!valid_dos_name(where.leaf)) return false;
    std::vector<std::string> parts = where.dos_parts;
    parts.push_back(where.leaf);
    if (directory_length(parts) > max_directory_length) return false;
    if (::mkdir(where.host.c_str(), 0777) != 0) {
        record_host_error(errno, true);
        return false;
    }
    return true;
}

bool directory_exists(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::directory) != ResolveError::none) return false;
    return where.exists() && host_is_directory(where.host);
}

static long disk_bytes(int drive_number_1_based, bool free_space) {
    int drive = drive_from_number(drive_number_1_based);
    if (drive < 0) return -1;
    if (!drive_ready(drive)) return -1;
    // Comes after the readiness test, so an override cannot make an unmapped drive answer. An
    // override of 0 or less falls through to the host's figure.
    if (long size = state().disk_size_override[drive][free_space ? 0 : 1]; size > 0) return size;
    struct statvfs info;
    if (::statvfs(state().drive_host[drive].c_str(), &info) != 0) {
        record_host_error(errno, false);
        return -1;
    }
    uint64_t blocks = free_space ? info.f_bavail : info.f_blocks;
    uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    if (unit == 0) unit = 1;
    // Dividing the limit avoids overflow in the product. With 4096-byte units the quotient is
    // 524287, so 524288 blocks are held to 2147483647.
    uint64_t bytes = blocks > max_disk_bytes / unit ? max_disk_bytes : blocks * unit;
    return static_cast<long>(bytes);
}

long disk_free(int drive_number_1_based) { return disk_bytes(drive_number_1_based, true); }

// Kept by drive letter whether or not it is mapped, and map_drive leaves it in place.
void set_disk_size(char letter, long free_bytes, long total_bytes) {
    int drive = dos_upper(letter) - 'A';
    if (drive < 0 || drive >= drive_count) return;
    state().disk_size_override[drive][0] = free_bytes;
    state().disk_size_override[drive][1] = total_bytes;
}
long disk_capacity(int drive_number_1_based) { return disk_bytes(drive_number_1_based, false); }

}  // namespace platform::dos
