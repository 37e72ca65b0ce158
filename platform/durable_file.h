// The one way the program makes a file: written under a temporary name in
// the destination's folder that is created exclusively and never through a
// link, flushed to the disk, renamed over the destination, and the folder
// flushed. The old file stays whole under its name until the new one takes
// its place; a kill at any moment leaves the one or the other.
//
// The stages are separate calls (begin, write, sync, commit) so that a
// caller writing several files can order the syncs as it needs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A file on its way to a host path. Every system call it makes is a call
// of the DOS fault plan (create, write, flush, close, rename,
// flush_directory), so tests can fail or kill it at any step.
class DurableFile {
public:
    DurableFile() = default;
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;
    ~DurableFile();  // a file not committed is removed

    // Stage 1: creates the temporary in the destination's folder: the first
    // of temporary_names (plain names in that folder) that nothing holds,
    // or without them a hidden name nobody can predict. A name held by
    // anything else (a link, even one that leads nowhere, a folder) is
    // passed over; a plain file under one of temporary_names is what an
    // earlier run left there and is removed to make way.
    bool begin(const std::string& destination, const std::vector<std::string>& temporary_names = {});
    // Every byte, or false (a full disk is ENOSPC in error_number()).
    bool write(const void* bytes, std::size_t count);
    // Stage 2: what was written reaches the disk; the descriptor is closed.
    bool sync();
    // Stage 3: the temporary takes the destination's name in one step (a
    // link at the destination is replaced, never followed; a folder or
    // device there is not touched), then the folder is flushed. With
    // keep_existing a file already under the name is kept and the commit
    // fails with EEXIST.
    bool commit(bool keep_existing = false);
    // Another name for the destination, in the same folder, before the
    // commit (a commit that found the name taken can try the next).
    void set_destination(const std::string& destination) { destination_ = destination; }
    // Removes the temporary (only ever the one this file created).
    void abandon();

    // The open descriptor between begin and sync, for writers that want
    // one (-1 otherwise).
    int descriptor() const { return fd_; }
    // True once the new file has its name, even when flushing the folder
    // then failed.
    bool placed() const { return placed_; }
    const std::string& destination() const { return destination_; }
    const std::string& temporary() const { return temporary_; }
    int error_number() const { return errno_; }
    std::string error() const;  // the reason, for a message
    // With this set, host errors are recorded as DOS critical errors.
    void record_dos_errors() { dos_errors_ = true; }

private:
    bool fail(int error, bool writing);

    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    bool created_ = false;
    bool placed_ = false;
    bool dos_errors_ = false;
    int errno_ = 0;
};

// A whole file in one call; false with the reason in error.
bool write_file_durably(const std::string& destination, const std::string& bytes, std::string& error);

namespace dos {

// The durable routine for a file named by a DOS path. The temporary is
// the destination's name with the extension temporary_extension (".$$$"),
// or, when anything holds that name, the same with its last character
// "1" to "9": a name the user can see, and never one written through.
class DurableFile {
public:
    // false when the path leads nowhere, no temporary name is free
    // (names_taken()), or the create fails (a DOS critical error is then
    // recorded as for any create).
    bool begin(const char* dos_destination, const char* temporary_extension = ".$$$");
    bool write(const void* bytes, std::size_t count) { return file_.write(bytes, count); }
    bool sync() { return file_.sync(); }
    bool commit(bool keep_existing = false) { return file_.commit(keep_existing); }
    void abandon() { file_.abandon(); }

    bool names_taken() const { return names_taken_; }
    bool placed() const { return file_.placed(); }
    int error_number() const { return file_.error_number(); }
    bool disk_full() const;  // the last failure was a full disk
    const std::string& temporary() const { return temporary_dos_; }  // its DOS path

private:
    platform::DurableFile file_;
    std::string temporary_dos_;
    bool names_taken_ = false;
};

// For tests: the nth file call of any kind from now on (a create, write,
// flush, close, rename, remove or folder flush, through a handle or the
// durable routine) kills the process with SIGKILL before it is made.
// 0 disarms.
void set_kill_plan(int nth);

}  // namespace dos

}  // namespace platform
