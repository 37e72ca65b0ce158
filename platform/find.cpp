// Directory search (find first, find next) over DOS wildcards, and the DOS
// date and time words of a file's last write.
//
// A pattern matches the name and the extension separately, as DOS does: a
// "*" matches the rest of its part, a "?" matches one character or nothing
// at the end of the part, so "*" alone finds only names without extension.
// Only normal files with valid 8.3 names are found; the host returns its
// entries in no useful order, so the list is sorted by name.
#include <algorithm>
#include <cstring>
#include <set>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/dos_internal.h"

namespace platform::dos {

uint16_t date_word(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t time_word(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void dos_stamp(std::time_t when, uint16_t& date, uint16_t& time) {
    struct tm local;
    if (::localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < 1980) {
        date = date_word(1980, 1, 1);
        time = 0;
        return;
    }
    if (local.tm_year + 1900 > 2107) {
        date = date_word(2107, 12, 31);
        time = time_word(23, 59, 58);
        return;
    }
    date = date_word(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    time = time_word(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
}

// The 11-character blank-padded form a DOS directory entry holds, with a
// "*" in the pattern spread into "?" over the rest of its part.
static void blank_padded(const std::string& name, char out[11]) {
    std::memset(out, ' ', 11);
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    auto fill = [](const std::string& part, char* field, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) field[j] = '?';
                return;
            }
            field[i] = dos_upper(part[i]);
        }
    };
    fill(base, out, max_name_length);
    fill(extension, out + max_name_length, max_extension_length);
}

static bool wildcard_match(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

// A pattern part is an 8.3 name that may hold "*" and "?".
static bool valid_pattern(const std::string& pattern) {
    std::string plain = pattern;
    for (char& ch : plain)
        if (ch == '*' || ch == '?') ch = 'X';
    return valid_dos_name(plain);
}

bool find_first(const char* dos_pattern, FindData& out, FindState& state_out) {
    state_out.found.clear();
    state_out.next = 0;
    Resolved where;
    if (resolve(dos_pattern, where, true, EntryKind::not_looked_up) != ResolveError::none) return false;
    if (where.leaf.empty() || !valid_pattern(where.leaf)) return false;
    char pattern[11];
    blank_padded(where.leaf, pattern);

    DIR* dir = ::opendir(where.host_directory.c_str());
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    const std::string& root = state().drive_host[where.drive];
    while (struct dirent* entry = ::readdir(dir)) {
        // A link that leads out of the drive is not listed.
        if (!inside_drive(root, where.host_directory + "/" + entry->d_name, entry->d_type)) continue;
        names.push_back(entry->d_name);
    }
    ::closedir(dir);
    // Byte-wise order puts the file the program opens first among files
    // whose names differ only in case; the later ones are skipped.
    std::sort(names.begin(), names.end());

    std::vector<std::pair<std::string, FindData>> hits;
    std::set<std::string> seen;
    for (const std::string& host_name : names) {
        if (!valid_dos_name(host_name)) continue;
        std::string upper = canonical_name(host_name);
        char padded[11];
        blank_padded(upper, padded);
        if (!wildcard_match(pattern, padded)) continue;
        struct stat info;
        if (::stat((where.host_directory + "/" + host_name).c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        if (!seen.insert(upper).second) continue;
        FindData data{};
        std::size_t length = std::min(upper.size(), sizeof data.name - 1);
        upper.copy(data.name, length);
        data.name[length] = '\0';
        dos_stamp(info.st_mtime, data.date, data.time);
        data.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        hits.emplace_back(upper, data);
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& hit : hits) state_out.found.push_back(hit.second);
    return find_next(out, state_out);
}

bool find_next(FindData& out, FindState& state_in) {
    if (state_in.next >= state_in.found.size()) return false;
    out = state_in.found[state_in.next++];
    return true;
}

}  // namespace platform::dos
