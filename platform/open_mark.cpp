// The mark a running program puts on the return it has open: a lock on a
// hidden file beside the return. The system drops the lock with the
// process, however it ends, so a mark never outlives its program; another
// program asking for it learns the holder's process id.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_internal.h"

namespace platform::dos {

namespace {

struct Mark {
    int fd = -1;
    std::string path;  // the host path of the lock file
};

Mark& held() {
    static Mark mark;
    return mark;
}

// The hidden file that stands for the return: the drive never shows it.
std::string mark_path(const char* dos_path) {
    Resolved where;
    if (resolve(dos_path, where, false, EntryKind::file) != ResolveError::none || where.leaf.empty()) return {};
    return where.host_directory + "/." + where.leaf + ".re91-open";
}

bool same_inode(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

long take_open_mark(const char* dos_path) {
    const std::string path = mark_path(dos_path);
    Mark& mark = held();
    if (!path.empty() && mark.fd >= 0 && path == mark.path) return 0;  // ours already
    drop_open_mark();
    if (path.empty()) return 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return 0;  // a folder that takes no marks: nobody can hold one there
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &lock) != 0) {
            struct flock other {};
            other.l_type = F_WRLCK;
            other.l_whence = SEEK_SET;
            long holder = -1;
            if (::fcntl(fd, F_GETLK, &other) == 0) {
                if (other.l_type == F_UNLCK) {  // let go meanwhile: try again
                    ::close(fd);
                    continue;
                }
                holder = other.l_pid;
            }
            ::close(fd);
            return holder;
        }
        // A holder that let go removes the file; a lock on a file no longer
        // under the name marks nothing.
        if (!same_inode(fd, path)) {
            ::close(fd);
            continue;
        }
        mark.fd = fd;
        mark.path = path;
        return 0;
    }
    return 0;
}

void drop_open_mark() {
    Mark& mark = held();
    HeldOpenMark(mark.fd, mark.path).drop();
    mark.fd = -1;
    mark.path.clear();
}

HeldOpenMark hand_over_open_mark() {
    Mark& mark = held();
    HeldOpenMark out(mark.fd, mark.path);
    mark.fd = -1;
    mark.path.clear();
    return out;
}

void HeldOpenMark::drop() {
    if (fd_ < 0) return;
    // Removed while still locked, so nobody takes a lock on a file that is
    // about to go.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

HeldOpenMark& HeldOpenMark::operator=(HeldOpenMark&& other) noexcept {
    if (this != &other) {
        drop();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

}  // namespace platform::dos
