// DOS paths on host directories: drive letters, backslashes and 8.3 names
// turned into host paths.
//
// A lookup looks first at the name the case rule would pick; only when that
// is not there does it read the host directory, and a directory's names are
// kept only while its stamp shows it unchanged, so a file added on the host
// side is seen at once. Names match without regard to letter case. When a
// host directory holds several names that differ only in case, the program
// sees the byte-wise smallest of them (an all upper-case name, being the
// smallest, always wins), counting only entries of the kind the operation
// wants: a directory on the way down, a file to open. "." and ".." never
// climb above a drive's root.
//
// The program reads and writes only inside its mapped folders: a symbolic
// link whose target lies outside its drive's folder (or nowhere) is not
// seen at all, so no lookup, listing, open or rename goes through it; a link
// that stays inside is followed. Creating never goes through a link (see
// the file handles).
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include "platform/dos_internal.h"

namespace platform::dos {

char dos_upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (dos_upper(a[i]) != dos_upper(b[i])) return false;
    return true;
}

static bool valid_name_char(unsigned char ch) {
    if (ch <= ' ' || ch >= 0x7F) return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", ch) == nullptr;
}

bool valid_dos_name(const std::string& name) {
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > max_name_length) return false;
    if (extension.size() > max_extension_length) return false;
    for (char ch : base)
        if (!valid_name_char(static_cast<unsigned char>(ch))) return false;
    for (char ch : extension)
        if (!valid_name_char(static_cast<unsigned char>(ch))) return false;
    return true;
}

std::string canonical_name(const std::string& name) {
    std::string out;
    for (char ch : name) out += dos_upper(ch);
    if (out.size() > 1 && out.back() == '.' && out != "..") out.pop_back();
    return out;
}

bool host_is_directory(const std::string& host) {
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool host_is_file(const std::string& host) {
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

static std::string real_path(const std::string& host) {
    char resolved[PATH_MAX];
    if (::realpath(host.c_str(), resolved) == nullptr) return {};
    return resolved;
}

bool inside_drive(const std::string& root, const std::string& host, unsigned char dirent_type) {
    if (dirent_type != DT_LNK && dirent_type != DT_UNKNOWN) return true;
    struct stat info;
    if (::lstat(host.c_str(), &info) != 0) return false;
    if (!S_ISLNK(info.st_mode)) return true;
    // Every directory above was checked on the way down, so only this
    // link's whole target counts.
    std::string target = real_path(host);
    std::string top = real_path(root);
    if (target.empty() || top.empty()) return false;
    if (top == "/") return true;
    return target == top || (target.size() > top.size() && target.compare(0, top.size(), top) == 0 &&
                             target[top.size()] == '/');
}

// Whether the host entry of exactly this name is there, inside the drive,
// and of the kind wanted; what a stat of it gives (a link followed) in *out.
static bool entry_fits(const std::string& root, const std::string& host, EntryKind kind, struct stat* out) {
    struct stat info;
    if (::lstat(host.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        if (!inside_drive(root, host, DT_LNK) || ::stat(host.c_str(), &info) != 0) return false;
    }
    if (kind == EntryKind::directory && !S_ISDIR(info.st_mode)) return false;
    if (kind == EntryKind::file && !S_ISREG(info.st_mode)) return false;
    *out = info;
    return true;
}

// A directory's names are kept from one read to the next while its stamp
// shows it unchanged, and only when a change after the read is sure to
// give it another stamp: when it was last changed before the tick of the
// clock the read began in, on a file system whose stamps are that clock to
// the nanosecond, or else when it has been left alone this long, however
// coarse the file system's clock (two seconds on FAT).
constexpr long settle_seconds = 3;
constexpr std::size_t kept_directories = 8;

static bool same_stamp(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the file system stamps changes with the kernel's coarse clock to
// the nanosecond (asked once per device).
static bool stamps_to_the_nanosecond(const std::string& host_directory, const struct stat& info) {
    if (info.st_mtim.tv_nsec == 0) return false;  // whole seconds: a coarser clock
    DosState& s = state();
    for (const auto& [device, fine] : s.stamp_kinds)
        if (device == info.st_dev) return fine;
    struct statfs system;
    bool fine = false;
    if (::statfs(host_directory.c_str(), &system) == 0) {
        switch (static_cast<unsigned long>(system.f_type)) {
        case 0xEF53:      // ext4 (and ext2, ext3: with whole seconds they stop above)
        case 0x01021994:  // tmpfs
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
            fine = true;
            break;
        default: break;
        }
    }
    s.stamp_kinds.emplace_back(info.st_dev, fine);
    return fine;
}

// The names of a host directory: the kept list when the directory has not
// changed since it was read, else read afresh. nullptr when it cannot be
// read. When listings are kept for the whole run (a batch), a directory is
// read once and its list serves every later lookup: it is only asked for
// names in another case than the program's own, and every name it gives is
// looked at on the host before it is used.
static const std::vector<std::pair<std::string, unsigned char>>* directory_entries(
    const std::string& host_directory, DirectoryScan& fresh) {
    timespec before{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
    struct stat info;
    if (::stat(host_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    DosState& s = state();
    for (DirectoryScan& kept : s.scans) {
        if (kept.host_directory == host_directory && kept.device == info.st_dev &&
            kept.inode == info.st_ino && (s.keep_listings || same_stamp(kept.modified, info.st_mtim))) {
            kept.last_used = ++s.scan_clock;
            return &kept.entries;
        }
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = ::opendir(host_directory.c_str());
    if (dir == nullptr) return nullptr;
    fresh = DirectoryScan{};
    fresh.host_directory = host_directory;
    fresh.device = info.st_dev;
    fresh.inode = info.st_ino;
    fresh.modified = info.st_mtim;
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        fresh.entries.emplace_back(entry->d_name, entry->d_type);
    }
    ::closedir(dir);
    const bool settled = now.tv_sec - info.st_mtim.tv_sec > settle_seconds ||
                         (earlier(info.st_mtim, before) && stamps_to_the_nanosecond(host_directory, info));
    if (!settled && !s.keep_listings) return &fresh.entries;
    // Kept in place of the directory read longest ago.
    fresh.last_used = ++s.scan_clock;
    for (auto it = s.scans.begin(); it != s.scans.end(); ++it) {
        if (it->host_directory == host_directory) {
            s.scans.erase(it);
            break;
        }
    }
    if (s.scans.size() >= kept_directories) {
        auto oldest = s.scans.begin();
        for (auto it = s.scans.begin(); it != s.scans.end(); ++it)
            if (it->last_used < oldest->last_used) oldest = it;
        s.scans.erase(oldest);
    }
    s.scans.push_back(std::move(fresh));
    return &s.scans.back().entries;
}

std::string match_host_entry(const std::string& root, const std::string& host_directory,
                             const std::string& name, EntryKind kind, struct stat* info_out,
                             bool* directory_there) {
    struct stat found{};
    if (directory_there) *directory_there = false;
    // The name the case rule would pick is looked at first: an upper-case
    // name is the smallest of all the names that differ from it only in
    // case, so when it is there (and of the kind wanted) no other can win.
    if (!name.empty() && canonical_name(name) == name &&
        entry_fits(root, host_directory + "/" + name, kind, &found)) {
        if (info_out) *info_out = found;
        if (directory_there) *directory_there = true;
        return name;
    }
    DirectoryScan fresh;
    const auto* entries = directory_entries(host_directory, fresh);
    if (entries == nullptr) return {};
    if (directory_there) *directory_there = true;
    std::string best;
    for (const auto& [candidate, type] : *entries) {
        if (!same_name(candidate, name)) continue;
        std::string host = host_directory + "/" + candidate;
        if (!inside_drive(root, host, type)) continue;
        struct stat info;
        if (::stat(host.c_str(), &info) != 0) continue;
        if (kind == EntryKind::directory && !S_ISDIR(info.st_mode)) continue;
        if (kind == EntryKind::file && !S_ISREG(info.st_mode)) continue;
        if (best.empty() || candidate < best) {
            best = candidate;
            found = info;
        }
    }
    if (info_out) *info_out = found;
    return best;
}

std::vector<std::string> names_in_other_case(const std::string& host_directory,
                                             const std::vector<std::string>& names) {
    std::vector<std::string> found;
    DirectoryScan fresh;
    const auto* entries = directory_entries(host_directory, fresh);
    if (entries == nullptr) return found;
    for (const std::string& name : names) {
        // The name itself, spelled as given, wins over any other spelling.
        bool exact = false;
        bool other = false;
        for (const auto& [candidate, type] : *entries) {
            if (candidate == name) exact = true;
            else if (same_name(candidate, name)) other = true;
        }
        if (other && !exact) found.push_back(name);
    }
    return found;
}

static std::vector<std::string> split_parts(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : text) {
        if (ch == '\\' || ch == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

ResolveError resolve(const char* dos_path, Resolved& out, bool record, EntryKind leaf_kind) {
    out = Resolved{};
    if (dos_path == nullptr) return ResolveError::path_not_found;
    std::string path = dos_path;
    DosState& s = state();
    int drive = s.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = dos_upper(path[0]);
        if (letter < 'A' || letter > 'Z') return ResolveError::bad_drive;
        drive = letter - 'A';
        path.erase(0, 2);
    }
    out.drive = drive;
    const std::string& root = s.drive_host[drive];
    // Whether the drive has its disk is asked only when a lookup on it
    // found nothing: any entry found shows the root is there.
    auto drive_missing = [&] {
        if (!root.empty() && host_is_directory(root)) return false;
        if (record) record_critical(critical_not_ready);
        return true;
    };
    if (root.empty()) {
        drive_missing();
        return ResolveError::not_ready;
    }

    std::vector<std::string> parts;
    bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    // "C:", "C:\TAX\" and the like name a directory, never a file in it.
    bool names_directory = path.empty() || path.back() == '\\' || path.back() == '/';
    if (!absolute) parts = s.directory[drive];
    for (const std::string& part : split_parts(path)) parts.push_back(part);

    // Walk the directories one part at a time, each looked up on the host,
    // so that a missing directory fails even when ".." follows it.
    std::vector<std::string> dos_parts;
    std::vector<std::string> host_parts;
    std::string leaf;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = !names_directory && i + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (!dos_parts.empty()) {
                dos_parts.pop_back();
                host_parts.pop_back();
            }
            continue;
        }
        if (last) {
            leaf = canonical_name(part);
            break;
        }
        std::string directory = root;
        for (const std::string& h : host_parts) directory += "/" + h;
        std::string match = match_host_entry(root, directory, canonical_name(part), EntryKind::directory);
        if (match.empty()) return drive_missing() ? ResolveError::not_ready : ResolveError::path_not_found;
        dos_parts.push_back(canonical_name(part));
        host_parts.push_back(match);
    }

    out.host_directory = root;
    for (const std::string& h : host_parts) out.host_directory += "/" + h;
    out.dos_parts = dos_parts;
    out.leaf = leaf;
    if (leaf.empty()) {
        if (host_parts.empty() && drive_missing()) return ResolveError::not_ready;
        out.host = out.host_directory;
        return ResolveError::none;
    }
    struct stat info{};
    bool directory_there = false;  // then the drive's root is there too
    if (leaf_kind != EntryKind::not_looked_up)
        out.host_leaf = match_host_entry(root, out.host_directory, leaf, leaf_kind, &info, &directory_there);
    if (!out.host_leaf.empty()) {
        out.host_mode = info.st_mode;
        out.host_links = info.st_nlink;
    }
    if (out.host_leaf.empty() && host_parts.empty() && !directory_there && drive_missing())
        return ResolveError::not_ready;
    out.host = out.host_directory + "/" + (out.host_leaf.empty() ? leaf : out.host_leaf);
    return ResolveError::none;
}

std::string host_path(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, false) != ResolveError::none) return {};
    return where.host;
}

}  // namespace platform::dos
