// Private to the DOS side of the platform layer: the shared state of drives,
// handles and streams, DOS path resolution onto host directories, and the
// mapping of host errors onto DOS critical-error codes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::dos {

constexpr int drive_count = 26;
constexpr int max_open_files = 20;
constexpr int first_handle = 5;           // 0 to 4 are the DOS standard handles
constexpr int max_directory_length = 63;  // DOS keeps 64 bytes with the NUL
constexpr int max_name_length = 8;
constexpr int max_extension_length = 3;

// DOS critical-error codes we produce.
constexpr int critical_write_protect = 0;
constexpr int critical_not_ready = 2;
constexpr int critical_write_fault = 10;
constexpr int critical_read_fault = 11;
constexpr int critical_general_failure = 12;

struct OpenFile {
    int fd = -1;  // -1: the slot is free
    int mode = open_read;
};

// The names of one host directory as last read, and the directory's
// stamp then; kept only for a directory that had settled (see dos_paths).
struct DirectoryScan {
    std::string host_directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::vector<std::pair<std::string, unsigned char>> entries;  // name, dirent type
    unsigned long last_used = 0;
};

struct DosState {
    std::string drive_host[drive_count];            // empty = unmapped
    std::vector<std::string> directory[drive_count];  // current directory, upper-case parts
    int current_drive = 2;                          // C:
    CriticalErrorHandler critical_handler = nullptr;
    OpenFile files[max_open_files];
    Stream* streams[max_open_files] = {};
    bool fault_armed = false;
    long disk_size_override[drive_count][2] = {};  // free, total; 0 = the host's
    FaultPlan fault;
    int fault_calls = 0;
    int kill_at = 0;  // the kill plan: 0 none, else the call that kills
    int kill_calls = 0;
    std::vector<DirectoryScan> scans;  // a few directories' names, for lookups that miss
    unsigned long scan_clock = 0;
    bool keep_listings = false;        // a directory is read once for the whole run
    std::vector<std::pair<dev_t, bool>> stamp_kinds;  // device, stamps to the nanosecond
};

DosState& state();

// Records a DOS critical-error code through the installed handler.
void record_critical(int code);
// Records the code a host errno stands for, if any. Ordinary failures (not
// found, access denied, a full disk, ...) record nothing.
void record_host_error(int error, bool writing);

// Counts a call of the operation; true (with errno set to the planned error)
// when the plan says this call fails.
bool fault_hits(FaultOp op);

// ---------------------------------------------------------------- names

char dos_upper(char ch);
bool same_name(const std::string& a, const std::string& b);  // ignoring ASCII case
// A valid 8.3 DOS name: 1 to 8 name characters, optionally "." and up to 3
// extension characters, no blanks, wildcards or reserved characters.
bool valid_dos_name(const std::string& name);
// Upper-case, with a trailing "." dropped ("HOME." is "HOME").
std::string canonical_name(const std::string& name);

// ---------------------------------------------------------------- paths

struct Resolved {
    int drive = 0;
    std::string host_directory;            // host path of the directory holding the leaf
    std::vector<std::string> dos_parts;    // DOS parts of that directory below the root
    std::string leaf;                      // last part as given, canonical; empty = the directory itself
    std::string host_leaf;                 // host name matching the leaf; empty when none
    std::string host;                      // full host path (existing, or the one to create)
    mode_t host_mode = 0;                  // what the lookup saw of host_leaf (a link followed)
    nlink_t host_links = 0;                // its number of names
    bool exists() const { return leaf.empty() || !host_leaf.empty(); }
    bool leaf_is_file() const { return !host_leaf.empty() && S_ISREG(host_mode); }
    bool leaf_is_directory() const { return !host_leaf.empty() && S_ISDIR(host_mode); }
};

// Why a resolution failed.
enum class ResolveError { none, bad_drive, not_ready, path_not_found };

// Which host entries a name may match: a file and a directory whose names
// differ only in case are each seen by the operations of their kind.
// not_looked_up: the leaf is a pattern, never a name on the host.
enum class EntryKind { any, directory, file, not_looked_up };

// Resolves a DOS path. With record set, a drive without a disk records
// critical error 2. The leaf is looked up among entries of leaf_kind but
// need not exist.
ResolveError resolve(const char* dos_path, Resolved& out, bool record,
                     EntryKind leaf_kind = EntryKind::any);
// The host entry of a directory, of the given kind, that matches a DOS name
// ignoring case. Empty when there is none. Links that lead out of the
// drive's root are passed over. *info (when given) gets what a stat of the
// entry gives, a link followed; *directory_there (when given) whether the
// directory itself was found.
std::string match_host_entry(const std::string& root, const std::string& host_directory,
                             const std::string& name, EntryKind kind, struct stat* info = nullptr,
                             bool* directory_there = nullptr);
// Those of names that the host directory holds only spelled otherwise
// (the same without regard to case), from one read of the directory (kept
// reads serve as for any lookup).
std::vector<std::string> names_in_other_case(const std::string& host_directory,
                                             const std::vector<std::string>& names);
// False when the host entry is a symbolic link whose target is not inside
// the drive's root (or does not exist). dirent_type is the type a directory
// read gave (DT_UNKNOWN when none).
bool inside_drive(const std::string& root, const std::string& host, unsigned char dirent_type);
bool host_is_directory(const std::string& host);
bool host_is_file(const std::string& host);

// ---------------------------------------------------------------- dates

uint16_t date_word(int year, int month, int day);
uint16_t time_word(int hour, int minute, int second);
// The DOS date and time words of a host time stamp, in local time, held to
// the range DOS can express (1980 to 2107).
void dos_stamp(std::time_t when, uint16_t& date, uint16_t& time);

}  // namespace platform::dos
