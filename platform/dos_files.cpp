// DOS file handles on host file descriptors: create, open, read, write,
// seek, close, flush, delete and rename.
//
// Handles are small numbers from 5 up, as DOS gives them after its five
// standard handles; at most max_open_files are open at a time.
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_internal.h"

namespace platform::dos {

// Serves DOS file calls with host descriptors kept in the shared table state().files. A handle is
// first_handle plus a slot number, and a negative fd marks a free slot, so the lookup here turns
// both stale and out-of-range handles into null. Calls that take a path first have resolve fill a
// Resolved, whose empty host_leaf means that no such entry exists on the host. Failures come back
// as -1 or false, and host errors are mostly passed to record_host_error too. Where fault_hits is
// asked and answers true, the code treats it as a failed host call and reads errno for the reason.
static OpenFile* file_of(int handle) {
    int slot = handle - first_handle;
    if (slot < 0 || slot >= max_open_files) return nullptr;
    OpenFile& file = state().files[slot];
    return file.fd < 0 ? nullptr : &file;
}

// Takes over fd and puts it in the lowest free slot: with slots 0 and 1 in use the handle is
// first_handle + 2. If the table is full, fd is closed so that it does not leak.
static int take_handle(int fd, int mode) {
    for (int slot = 0; slot < max_open_files; ++slot) {
        OpenFile& file = state().files[slot];
        if (file.fd < 0) {
            file.fd = fd;
            file.mode = mode;
            return first_handle + slot;
        }
    }
    ::close(fd);
    return -1;
}

// Asked before the host open, so that a full table fails without creating or emptying a file.
static bool handle_free() {
    for (const OpenFile& file : state().files)
        if (file.fd < 0) return true;
    return false;
}

// An unknown mode gives -1 and not 0, because O_RDONLY is itself 0 on common hosts.
static int open_flags(int mode) {
    switch (mode) {
    case open_read: return O_RDONLY;
    case open_write: return O_WRONLY;
    case open_read_write: return O_RDWR;
    default: return -1;
    }
}

// Opens an existing regular file on the host.
static int open_existing(const Resolved& where, int mode) {
    int flags = open_flags(mode);
    if (flags < 0 || !where.leaf_is_file()) return -1;
    if (!handle_free()) return -1;
    int fd = fault_hits(FaultOp::open) ? -1 : ::open(where.host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        record_host_error(errno, mode != open_read);
        return -1;
    }
    return take_handle(fd, mode);
}

int open_file(const char* dos_path, int mode) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return -1;
    return open_existing(where, mode);
}

// Creates (or with truncate, empties) the leaf. A new file gets the
// upper-case DOS name; an existing one keeps its host name. Never through
// a symbolic link: a new file must not exist under that name (a link
// planted there, even one leading outside the drive, makes the create
// fail), and an existing one must not be a link.
static int create_leaf(const Resolved& where, bool truncate) {
    if (where.leaf.empty() || !valid_dos_name(where.leaf)) return -1;
    if (!where.host_leaf.empty() && !where.leaf_is_file()) return -1;  // a directory
    if (!handle_free()) return -1;
    if (fault_hits(FaultOp::create)) {
        record_host_error(errno, true);
        return -1;
    }
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    bool is_new = where.host_leaf.empty();
    // A file with other names (a backup made by a link) is not emptied in
    // place: this name gets a new file, and the others keep their bytes.
    if (!is_new && truncate && where.host_links > 1) {
        if (::unlink(where.host.c_str()) != 0) {
            record_host_error(errno, true);
            return -1;
        }
        is_new = true;
    }
    if (is_new) flags |= O_EXCL;
    else if (truncate) flags |= O_TRUNC;
    int fd = ::open(where.host.c_str(), flags, 0666);
    if (fd < 0) {
        record_host_error(errno, true);
        return -1;
    }
    return take_handle(fd, open_read_write);
}

// An existing file is emptied; the handle can read and write in either case.
int create_file(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return -1;
    return create_leaf(where, true);
}

// An existing file keeps its contents and is opened for reading and writing. Only a missing one
// reaches create_leaf, so nothing is truncated on this path.
int open_or_create(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return -1;
    if (!where.host_leaf.empty()) return open_existing(where, open_read_write);
    return create_leaf(where, false);
}

int read_file(int handle, void* buffer, int count) {
    OpenFile* file = file_of(handle);
    // The stored mode is checked here, so reading a write-only handle fails without a recorded
    // host error.
    if (file == nullptr || buffer == nullptr || count < 0 || file->mode == open_write) return -1;
    if (fault_hits(FaultOp::read)) {
        record_host_error(errno, false);
        return -1;
    }
    int total = 0;
    char* out = static_cast<char*>(buffer);
    // The host may deliver less than asked, so the loop goes on until count is reached or the file
    // ends. A result below count therefore means end of file: asking for 100 bytes with 60 left
    // returns 60.
    while (total < count) {
        ssize_t got = ::read(file->fd, out + total, static_cast<std::size_t>(count - total));
        if (got < 0) {
            // A signal interrupted the call before any data moved, so it is simply repeated.
            if (errno == EINTR) continue;
            record_host_error(errno, false);
            return -1;
        }
        if (got == 0) break;
        total += static_cast<int>(got);
    }
    return total;
}

namespace {

// Writes at offset, or at the file's position when offset is negative. A
// full disk gives a short write, as DOS reports it.
int write_bytes(OpenFile* file, long offset, const void* buffer, int count) {
    // Returns before fault_hits is asked, so an empty write never meets a simulated fault.
    if (count == 0) return 0;
    if (fault_hits(FaultOp::write)) {
        // A simulated full disk acts like a real one that takes nothing: a short write of 0, with
        // no error recorded.
        if (errno == ENOSPC) return 0;
        record_host_error(errno, true);
        return -1;
    }
    int total = 0;
    const char* in = static_cast<const char*>(buffer);
    while (total < count) {
        const std::size_t left = static_cast<std::size_t>(count - total);
        // pwrite leaves the file position alone; write moves it. Both continue after the bytes
        // already written.
        ssize_t put = offset < 0 ? ::write(file->fd, in + total, left)
                                 : ::pwrite(file->fd, in + total, left, static_cast<off_t>(offset) + total);
        if (put < 0) {
            if (errno == EINTR) continue;
            // With room for 600 of 1000 bytes, the first pass writes 600, the next one fails here
            // and 600 is returned. Callers must compare the result with count to notice a full
            // disk or quota.
            if (errno == ENOSPC || errno == EDQUOT) break;
            record_host_error(errno, true);
            return -1;
        }
        if (put == 0) break;
        total += static_cast<int>(put);
    }
    return total;
}

}  // namespace

// A write of zero bytes writes nothing (DOS would cut the file there; no
// caller here wants that).
int write_file(int handle, const void* buffer, int count) {
    OpenFile* file = file_of(handle);
    if (file == nullptr || buffer == nullptr || count < 0 || file->mode == open_read) return -1;
    // Any negative offset selects the file's current position.
    return write_bytes(file, -1, buffer, count);
}

// whence follows DOS: 0 from the start, 1 from the current position, 2 from the end. The result is
// the new position from the start of the file.
long seek_file(int handle, long offset, int whence) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return -1;
    int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (how < 0) return -1;
    off_t at = ::lseek(file->fd, static_cast<off_t>(offset), how);
    // off_t can be wider than long, so a position that would not fit is refused before the cast.
    if (at < 0 || at > LONG_MAX) return -1;
    return static_cast<long>(at);
}

// Reads like read_file but with pread, so the position used by read_file and write_file does not
// move. It does not ask fault_hits.
int read_at(int handle, long offset, void* buffer, int count) {
    OpenFile* file = file_of(handle);
    if (file == nullptr || buffer == nullptr || count < 0 || offset < 0 || file->mode == open_write)
        return -1;
    int total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t got = ::pread(file->fd, out + total, static_cast<std::size_t>(count - total),
                              static_cast<off_t>(offset) + total);
        if (got < 0) {
            if (errno == EINTR) continue;
            record_host_error(errno, false);
            return -1;
        }
        if (got == 0) break;
        total += static_cast<int>(got);
    }
    return total;
}

int write_at(int handle, long offset, const void* buffer, int count) {
    OpenFile* file = file_of(handle);
    // A negative offset must be stopped here, because write_bytes would take it to mean the
    // current position.
    if (file == nullptr || buffer == nullptr || count < 0 || offset < 0 || file->mode == open_read)
        return -1;
    return write_bytes(file, offset, buffer, count);
}

// Asks the descriptor and not the path, so the file position stays where it is.
long file_size(int handle) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return -1;
    struct stat info;
    if (::fstat(file->fd, &info) != 0 || info.st_size < 0 || info.st_size > LONG_MAX) return -1;
    return static_cast<long>(info.st_size);
}

bool close_file(int handle) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return false;
    // The slot is freed before the host close, so the handle is gone even when this function
    // returns false; a second call with it finds nothing.
    int fd = file->fd;
    *file = OpenFile{};
    if (fault_hits(FaultOp::close)) {
        // errno is saved because the real close may change it. The descriptor is closed even for a
        // simulated failure, so none leaks.
        int error = errno;
        ::close(fd);
        record_host_error(error, true);
        return false;
    }
    // Not repeated on EINTR: on Linux the descriptor is already released, and its number may by
    // then belong to another file.
    if (::close(fd) != 0) {
        record_host_error(errno, true);
        return false;
    }
    return true;
}

// Covers the file's own data. A new or renamed directory entry needs flush_directory as well.
bool flush_file(int handle) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return false;
    if (fault_hits(FaultOp::flush)) {
        record_host_error(errno, true);
        return false;
    }
    if (::fsync(file->fd) != 0 && errno != EINVAL && errno != EROFS) {
        // EINVAL and EROFS: the host cannot sync this file; nothing is owed.
        record_host_error(errno, true);
        return false;
    }
    return true;
}

bool delete_file(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return false;
    if (!where.leaf_is_file()) return false;
    if (fault_hits(FaultOp::remove)) {
        record_host_error(errno, true);
        return false;
    }
    if (::unlink(where.host.c_str()) != 0) {
        record_host_error(errno, true);
        return false;
    }
    return true;
}

// Moves a file within one drive; over an existing file only when asked to
// (DOS rename never replaces one; replacing is our one-step save).
static bool move_file(const char* old_dos_path, const char* new_dos_path, bool replace) {
    Resolved from;
    Resolved to;
    if (resolve(old_dos_path, from, true, EntryKind::file) != ResolveError::none) return false;
    if (resolve(new_dos_path, to, true) != ResolveError::none) return false;
    if (from.drive != to.drive) return false;
    if (!from.leaf_is_file()) return false;
    if (to.leaf.empty() || !valid_dos_name(to.leaf)) return false;
    if (!to.host_leaf.empty() && (!replace || !to.leaf_is_file())) return false;
    if (fault_hits(FaultOp::rename)) {
        record_host_error(errno, true);
        return false;
    }
    if (::rename(from.host.c_str(), to.host.c_str()) != 0) {
        record_host_error(errno, true);
        return false;
    }
    return true;
}

bool rename_file(const char* old_dos_path, const char* new_dos_path) {
    return move_file(old_dos_path, new_dos_path, false);
}

// For a save that should survive a crash, write and flush the new file first, then call this, then
// flush_directory.
bool replace_file(const char* old_dos_path, const char* new_dos_path) {
    return move_file(old_dos_path, new_dos_path, true);
}

bool link_file(const char* existing_dos_path, const char* new_dos_path) {
    Resolved from;
    Resolved to;
    if (resolve(existing_dos_path, from, true, EntryKind::file) != ResolveError::none) return false;
    if (resolve(new_dos_path, to, true) != ResolveError::none) return false;
    if (from.drive != to.drive || !from.leaf_is_file()) return false;
    if (to.leaf.empty() || !valid_dos_name(to.leaf) || !to.host_leaf.empty()) return false;
    // A symbolic link is not given another name: the caller copies its file.
    struct stat info;
    if (::lstat(from.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (fault_hits(FaultOp::link)) {
        record_host_error(errno, true);
        return false;
    }
    if (::link(from.host.c_str(), to.host.c_str()) != 0) {
        // A host that keeps no second names is no fault of the drive.
        if (errno == EIO || errno == EROFS) record_host_error(errno, true);
        return false;
    }
    return true;
}

// Makes creations, renames and deletions in the directory lasting. The named file need not exist,
// since only its directory is used.
bool flush_directory(const char* dos_path_of_a_file_in_it) {
    Resolved where;
    if (resolve(dos_path_of_a_file_in_it, where, true) != ResolveError::none) return false;
    if (fault_hits(FaultOp::flush_directory)) {
        record_host_error(errno, true);
        return false;
    }
    int fd = ::open(where.host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        record_host_error(errno, false);
        return false;
    }
    bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    // Recorded before the close below, which could change errno.
    if (!synced) record_host_error(errno, true);
    ::close(fd);
    return synced;
}

// Compares device and inode numbers, so two names for one host file match, whether through hard
// links, symbolic links or different drives. A missing file gives false, even when both paths are
// equal.
bool same_file(const char* dos_path_a, const char* dos_path_b) {
    Resolved a;
    Resolved b;
    if (resolve(dos_path_a, a, false, EntryKind::file) != ResolveError::none) return false;
    if (resolve(dos_path_b, b, false, EntryKind::file) != ResolveError::none) return false;
    if (a.host_leaf.empty() || b.host_leaf.empty()) return false;
    struct stat info_a;
    struct stat info_b;
    if (::stat(a.host.c_str(), &info_a) != 0 || ::stat(b.host.c_str(), &info_b) != 0) return false;
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

// The DOS read-only attribute is the host's owner write permission.
bool file_read_only(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return false;
    return where.leaf_is_file() && (where.host_mode & S_IWUSR) == 0;
}

bool file_readable(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return false;
    if (!where.leaf_is_file()) return false;
    int fd = fault_hits(FaultOp::open) ? -1 : ::open(where.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        record_host_error(errno, false);
        return false;
    }
    ::close(fd);
    return true;
}

// True only if the file is exactly these size bytes. It takes no handle, records no host errors
// and asks for no faults, so a check leaves no trace in the error state.
bool file_holds(const char* dos_path, const void* bytes, std::size_t size) {
    Resolved where;
    if (resolve(dos_path, where, false, EntryKind::file) != ResolveError::none) return false;
    if (where.host_leaf.empty()) return false;
    int fd = ::open(where.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Comparing sizes first avoids reading a file that cannot match. With size 0 an empty file
    // matches at once and bytes is not touched.
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::size_t>(info.st_size) == size;
    if (same && size > 0) {
        std::vector<char> held(size);
        std::size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd, held.data() + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            // An error or an early end, as when the file shrinks meanwhile, leaves got below size,
            // and the comparison then fails.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        same = got == size && std::memcmp(held.data(), bytes, size) == 0;
    }
    ::close(fd);
    return same;
}

bool file_exists(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, true, EntryKind::file) != ResolveError::none) return false;
    return where.leaf_is_file();
}

}  // namespace platform::dos
