// The state shared by the DOS services, the critical-error handler and the
// fault plan that tests use to make a disk fail on cue.
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace platform::dos {

DosState& state() {
    static DosState dos_state;
    return dos_state;
}

void keep_directory_listings(bool keep) { state().keep_listings = keep; }

void set_critical_error_handler(CriticalErrorHandler handler) { state().critical_handler = handler; }

void record_critical(int code) {
    if (state().critical_handler != nullptr) state().critical_handler(code & 0x0F);
}

void record_host_error(int error, bool writing) {
    switch (error) {
    // Failures DOS reports as ordinary errors of the call, without the
    // critical-error handler. A full disk is one: DOS writes what fits and
    // returns the shorter count.
    case ENOENT: case ENOTDIR: case EACCES: case EPERM: case EEXIST: case EISDIR:
    case ENAMETOOLONG: case EINVAL: case EBADF: case EMFILE: case ENFILE: case ENOSPC:
    case ENOTEMPTY: case EXDEV: case ELOOP: case EBUSY: case ETXTBSY: case EDQUOT:
        return;
    case EROFS:
        record_critical(critical_write_protect);
        return;
    case ENXIO: case ENODEV: case ENOMEDIUM:
        record_critical(critical_not_ready);
        return;
    case EIO:
        record_critical(writing ? critical_write_fault : critical_read_fault);
        return;
    default:
        record_critical(critical_general_failure);
        return;
    }
}

void set_fault_plan(const FaultPlan& plan) {
    state().fault_armed = true;
    state().fault = plan;
    state().fault_calls = 0;
}

void clear_fault_plan() {
    state().fault_armed = false;
    state().fault_calls = 0;
}

void set_kill_plan(int nth) {
    state().kill_at = nth;
    state().kill_calls = 0;
}

bool fault_hits(FaultOp op) {
    DosState& s = state();
    // The kill plan counts the calls that change what is on the disk.
    if (s.kill_at > 0 && op != FaultOp::open && op != FaultOp::read && ++s.kill_calls >= s.kill_at)
        ::kill(::getpid(), SIGKILL);
    if (!s.fault_armed || s.fault.op != op) return false;
    ++s.fault_calls;
    if (s.fault_calls == s.fault.nth || (s.fault.every_after && s.fault_calls > s.fault.nth)) {
        errno = s.fault.error;
        return true;
    }
    return false;
}

void reset() {
    close_all_streams();
    DosState& s = state();
    for (OpenFile& file : s.files) {
        if (file.fd >= 0) ::close(file.fd);
        file = OpenFile{};
    }
    for (int d = 0; d < drive_count; ++d) {
        s.drive_host[d].clear();
        s.directory[d].clear();
    }
    s.current_drive = 2;
    s.critical_handler = nullptr;
    s.fault_armed = false;
    s.fault = FaultPlan{};
    s.fault_calls = 0;
    s.kill_at = 0;
    s.kill_calls = 0;
    for (auto& sizes : s.disk_size_override) sizes[0] = sizes[1] = 0;
    s.scans.clear();
    s.scan_clock = 0;
    s.keep_listings = false;
    s.stamp_kinds.clear();
}

}  // namespace platform::dos
