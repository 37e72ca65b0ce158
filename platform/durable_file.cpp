// The durable routine every created file goes through: an exclusive
// temporary beside the destination, written, flushed, renamed over the
// destination, the folder flushed. Host paths here; the DOS face below
// resolves a DOS path first and names the temporary as DOS would see it.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "platform/dos_internal.h"

namespace platform {

namespace {

constexpr int hidden_name_tries = 100;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name nobody can guess ahead: the destination's, hidden, with random
// letters after it.
std::string hidden_name(const std::string& leaf) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + leaf.substr(0, 64) + ".";
    for (int i = 0; i < 10; ++i) name += letters[random() % (sizeof letters - 1)];
    return name;
}

// Creates path exclusively, never through a link; the descriptor or -1
// with errno set.
int create_exclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A lock of the open file itself (not of the process), so that it lasts
// while its descriptor is open whatever else is closed, and goes with the
// process however that ends.
bool lock_exclusively(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The claim on a temporary being written: a second descriptor on it that
// holds the lock until the file has its name or is given up.
int claim(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !lock_exclusively(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A plain file under a temporary name that no program holds: what a run
// that was killed left. Removed; false when it is in use or not such a file.
bool remove_leftover(const std::string& path) {
    struct stat held {};
    if (::lstat(path.c_str(), &held) != 0) return true;  // nothing there
    if (!S_ISREG(held.st_mode) || held.st_nlink != 1) return false;
    const int fd = claim(path);
    if (fd < 0) return false;  // another program is writing it
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == held.st_dev && opened.st_ino == held.st_ino;
    if (same) ::unlink(path.c_str());
    ::close(fd);
    return same;
}

}  // namespace

DurableFile::~DurableFile() { abandon(); }

bool DurableFile::fail(int error, bool writing) {
    errno_ = error;
    if (dos_errors_) dos::record_host_error(error, writing);
    return false;
}

std::string DurableFile::error() const {
    if (errno_ == EEXIST) return "a file of that name is in the way";
    return errno_ != 0 ? std::strerror(errno_) : "failed";
}

bool DurableFile::begin(const std::string& destination, const std::vector<std::string>& temporary_names) {
    abandon();
    destination_ = destination;
    temporary_.clear();
    placed_ = false;
    errno_ = 0;
    if (dos::fault_hits(dos::FaultOp::create)) return fail(errno, true);
    const std::string folder = folder_of(destination);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    const int tries = temporary_names.empty() ? hidden_name_tries : static_cast<int>(temporary_names.size());
    for (int i = 0; i < tries; ++i) {
        const std::string name = temporary_names.empty() ? hidden_name(leaf_of(destination)) : temporary_names[i];
        const std::string path = prefix + name;
        if (!temporary_names.empty() && !remove_leftover(path)) continue;
        const int fd = create_exclusive(path);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = path;
            created_ = true;
            claim_fd_ = claim(path);
            // A file that replaces another keeps its permissions.
            struct stat old {};
            if (::stat(destination.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(fd_, old.st_mode & 07777);
            return true;
        }
        // Anything under the name (a link too, one leading nowhere) is
        // passed over for the next name.
        if (errno != EEXIST && errno != ELOOP) return fail(errno, true);
    }
    return fail(EEXIST, true);
}

bool DurableFile::write(const void* bytes, std::size_t count) {
    if (fd_ < 0) return fail(errno_ != 0 ? errno_ : EBADF, true);
    if (count == 0) return true;
    if (dos::fault_hits(dos::FaultOp::write)) return fail(errno, true);
    const char* in = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t put = ::write(fd_, in, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(errno, true);
        }
        if (put == 0) return fail(ENOSPC, true);
        in += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool DurableFile::sync(bool data_on_disk) {
    if (fd_ < 0) return fail(errno_ != 0 ? errno_ : EBADF, true);
    bool synced = true;
    int error = 0;
    if (dos::fault_hits(dos::FaultOp::flush)) {
        synced = false;
        error = errno;
    } else if (!data_on_disk && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        // EINVAL and EROFS: the host cannot sync this file; nothing is owed.
        synced = false;
        error = errno;
    }
    const int fd = fd_;
    fd_ = -1;
    if (dos::fault_hits(dos::FaultOp::close)) {
        const int close_error = errno;
        ::close(fd);
        return fail(synced ? close_error : error, true);
    }
    if (::close(fd) != 0 && synced) {
        synced = false;
        error = errno;
    }
    return synced || fail(error, true);
}

bool DurableFile::sync_together(const std::vector<DurableFile*>& files) {
    // One descriptor per file system. The first opened of each is the one
    // flushed: a write error of any file there since it was opened is
    // reported through it.
    std::vector<std::pair<dev_t, int>> systems;
    for (const DurableFile* file : files) {
        struct stat held {};
        if (file->fd_ < 0 || ::fstat(file->fd_, &held) != 0) return false;
        bool known = false;
        for (const auto& system : systems) known = known || system.first == held.st_dev;
        if (!known) systems.emplace_back(held.st_dev, file->fd_);
    }
    bool all = true;
    for (const auto& system : systems)
        if (::syncfs(system.second) != 0) all = false;
    return all;
}

bool flush_folder_of(const std::string& path) {
    if (dos::fault_hits(dos::FaultOp::flush_directory)) return false;
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    ::close(folder);
    errno = error;
    return synced;
}

bool DurableFile::commit(bool keep_existing, bool flush_folder) {
    if (!created_ || fd_ >= 0 || placed_) return fail(errno_ != 0 ? errno_ : EBADF, true);
    struct stat there {};
    if (::lstat(destination_.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))
        return fail(EISDIR, true);  // a folder or a device keeps its name
    if (dos::fault_hits(dos::FaultOp::rename)) return fail(errno, true);
    if (keep_existing) {
        // link() never replaces anything under the name.
        if (::link(temporary_.c_str(), destination_.c_str()) != 0) return fail(errno, true);
        ::unlink(temporary_.c_str());
    } else if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        return fail(errno, true);
    }
    placed_ = true;
    created_ = false;
    release_claim();
    return !flush_folder || flush_folder_of(destination_) || fail(errno, true);
}

void DurableFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (created_) {
        ::unlink(temporary_.c_str());
        created_ = false;
    }
    release_claim();
}

void DurableFile::release_claim() {
    if (claim_fd_ >= 0) ::close(claim_fd_);
    claim_fd_ = -1;
}

bool write_file_durably(const std::string& destination, const std::string& bytes, std::string& error) {
    DurableFile file;
    if (file.begin(destination) && file.write(bytes.data(), bytes.size()) && file.sync() && file.commit())
        return true;
    error = file.error();
    return false;
}

namespace dos {

bool DurableFile::begin(const char* dos_destination, const char* temporary_extension) {
    names_taken_ = false;
    temporary_dos_.clear();
    Resolved where;
    if (resolve(dos_destination, where, true, EntryKind::file) != ResolveError::none || where.leaf.empty() ||
        !valid_dos_name(where.leaf))
        return false;
    // The temporary's DOS name: the destination's name part and the
    // temporary extension, then the same with 1 to 9 in its last place.
    const std::string leaf = where.leaf;
    const std::size_t dot = leaf.find('.');
    const std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    const std::string extension = temporary_extension;
    std::vector<std::string> candidates;
    for (int n = 0; n <= 9; ++n) {
        std::string name = base + extension;
        if (n > 0) name.back() = static_cast<char>('0' + n);
        candidates.push_back(name);
    }
    // A name the drive shows in another letter case is not ours: one read
    // of the folder tells for all of them.
    const std::vector<std::string> taken = names_in_other_case(where.host_directory, candidates);
    std::vector<std::string> names;
    for (const std::string& name : candidates) {
        bool other_case = false;
        for (const std::string& t : taken) other_case = other_case || t == name;
        if (!other_case) names.push_back(name);
    }
    if (names.empty()) {
        names_taken_ = true;
        return false;
    }
    file_.record_dos_errors();
    const std::string host = where.host_directory + "/" + (where.host_leaf.empty() ? where.leaf : where.host_leaf);
    if (!file_.begin(host, names)) {
        names_taken_ = file_.error_number() == EEXIST;
        return false;
    }
    // The DOS path of the temporary: the destination's folder and its name.
    const std::string given = dos_destination;
    const std::size_t cut = given.find_last_of("\\:");
    const std::string leaf_name = file_.temporary().substr(file_.temporary().find_last_of('/') + 1);
    temporary_dos_ = (cut == std::string::npos ? std::string() : given.substr(0, cut + 1)) + leaf_name;
    return true;
}

bool DurableFile::disk_full() const {
    const int e = file_.error_number();
    return e == ENOSPC || e == EDQUOT;
}

}  // namespace dos

}  // namespace platform
