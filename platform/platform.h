// The platform layer: our stand-in for the PC BIOS and DOS.
//
// Everything above this header speaks in text cells, attribute bytes, DOS key
// codes and DOS paths. Only the files of platform/ touch the terminal, and
// only they, the virtual printer at the far end of a port and the batch
// commands over host files touch file descriptors and host paths. The screen is a virtual 80 x 25 text page;
// a backend (terminal or headless) shows it and supplies the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- video page

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

struct Cell {
    uint8_t ch = ' ';     // code page 437 character
    uint8_t attr = 0x07;  // foreground bits 0-3, background bits 4-6, blink bit 7
    bool operator==(const Cell&) const = default;
};

// The text page. Rows and columns here are 0-based; the BIOS-like calls of
// screen/ count from 1 and translate.
struct VideoPage {
    Cell cells[screen_rows][screen_columns];
    int cursor_row = 0;
    int cursor_column = 0;
    uint8_t cursor_start = 6;  // scan lines of the cursor shape
    uint8_t cursor_end = 7;
    bool cursor_hidden() const { return (cursor_start & 0x20) != 0; }
};

VideoPage& page();

// ------------------------------------------------------------------ keyboard

// The DOS console: a key is a character byte, or 0 followed by a PC scan code
// on the next read.
bool key_waiting();   // is a key byte waiting? (shows the frame; never blocks)
// The check a long piece of work (a print job) makes between its steps: is
// a key waiting? Never blocks. A headless script answers it only with its
// "<Esc-job>" tokens; every other key waits for the program's next wait.
bool key_waiting_while_busy();
int read_key_byte();  // the next key byte; blocks until there is one
// Brings the terminal up to date with the page before a wait that reads no
// keys (a printer command finishing its job); headless it does nothing.
void show_frame();
void idle();          // the program has nothing to do until a key comes
uint16_t shift_flags();  // BIOS shift flags (bit 5 Num Lock, bit 6 Caps Lock); 0 where unknown
void bell();

// ------------------------------------------------------------------- backend

// A backend shows the page and supplies key bytes. Terminal and headless
// backends share everything else.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool key_waiting(const VideoPage& page) = 0;
    virtual bool key_waiting_while_busy(const VideoPage& page) { return key_waiting(page); }
    virtual int read_key_byte(const VideoPage& page) = 0;
    virtual void idle(const VideoPage& page) = 0;
    virtual void show(const VideoPage& /*page*/) {}
    virtual uint16_t shift_flags() = 0;
    virtual void bell() = 0;
    // The program is ending: status 0 normal exit (the page shows the
    // farewell), anything else a fatal end. The backend restores whatever
    // it changed and writes what it still owes (a final dump).
    virtual void finish(const VideoPage& page, int status) = 0;
    // The process is about to be replaced (exec hand-off) or to stop
    // abruptly: restore the terminal, write nothing more.
    virtual void suspend_for_exec() = 0;
    virtual void resume_after_exec() = 0;
};

void set_backend(std::unique_ptr<Backend> backend);
Backend* backend();

// For tests of the program's screens: a headless backend on key script text
// (the --keys syntax). Dumps (<dump> and the final one) are appended to
// *dumps when given. When the script runs out while the program waits for a
// key it throws KeysExhausted. nullptr, with the reason in *error, when the
// script names an unknown key.
struct KeysExhausted {};
std::unique_ptr<Backend> make_script_backend(const std::string& script,
                                             std::string* dumps = nullptr,
                                             std::string* error = nullptr);

// Ends the process through the backend: finish(status) then exit(status).
[[noreturn]] void terminate(int status);

// Run once, outside the signal handler, when SIGTERM or SIGHUP asks the
// program to end (or the terminal goes away) while it waits for a key: the
// program keeps what it must, then the process ends as the signal ends it.
void set_termination_hook(void (*hook)());

// ------------------------------------------------------------------- options

struct DriveMapping {
    char letter;       // 'A' to 'Z'
    std::string host;  // host directory; empty = unmapped
};

struct PrinterMapping {
    int port;          // 0 to 3 for LPT1 to LPT4
    std::string sink;  // empty = unmapped
};

struct Options {
    std::vector<DriveMapping> drives;  // --drive X=DIR, applied over the defaults
    std::string dos_directory;         // --dir; empty = the default
    bool mono = false;                 // --mono
    std::string clock;                 // --clock "MM/DD/YY HH:MM"; empty = local time
    std::string keys_file;             // --keys FILE: headless
    std::string screen_file;           // --screen FILE; empty = standard output
    bool screen_attrs = false;         // --screen-attrs
    std::string first_key;             // the first non-option argument
    std::vector<PrinterMapping> printers;  // --printer LPTn=SINK, applied over the defaults
    bool no_screen = false;            // batch commands: nothing drawn, no key ever read
};

// Parses the command line. On --help or --version prints and returns 0 with
// exit_now set; on a usage error prints a message and returns 2 with
// exit_now set; otherwise returns 0.
int parse_command_line(int argc, char** argv, Options& out, bool& exit_now);

// Sets up drives, clock and the backend from the options (the headless
// backend when keys_file is set, the terminal otherwise). Returns false with
// a message on standard error when that cannot be done.
bool start(const Options& options);

// The default DOS directory the program runs from.
extern const char* const default_dos_directory;

// --------------------------------------------------------------------- clock

struct DosDate { int year; int month; int day; };       // year 1980..2107
struct DosTime { int hour; int minute; int second; };

void set_fixed_clock(bool fixed, DosDate date, DosTime time);
bool parse_clock(const std::string& text, DosDate& date, DosTime& time);  // "MM/DD/YY HH:MM"
DosDate get_date();
DosTime get_time();

// ----------------------------------------------------------------- CP437 text

// The Unicode character of a code page 437 byte, as UTF-8 (NUL as a blank,
// control-range bytes as their glyphs).
const char* cp437_utf8(uint8_t ch);
// The nearest plain ASCII character of a cell byte, for terminals without
// UTF-8: lines become "-", "=" and "|", corners "+", shades "#".
char cp437_ascii(uint8_t ch);
// The code page 437 byte of a Unicode code point, or -1 when it has none.
int cp437_from_unicode(uint32_t code_point);

// ---------------------------------------------------------------- DOS files

namespace dos {

// A failing disk access records its DOS critical-error code (0 to 15: 2 drive
// not ready, 0 write protected, 10 write fault, 11 read fault, ...) through
// this handler, as the DOS critical-error handler would. File-not-found and
// similar ordinary failures record nothing.
using CriticalErrorHandler = void (*)(int code);
void set_critical_error_handler(CriticalErrorHandler handler);

// Drive map: each letter A to Z is a host directory or unmapped.
void map_drive(char letter, const std::string& host_directory);  // empty unmaps
// For a batch: each host directory is read once, and its list of names
// serves the whole run. Names are matched without regard to case by
// looking first at the upper-case name (what the program creates), so the
// list is only asked for names in other cases; one such name that appears
// on the host while the run goes on is not seen by it.
void keep_directory_listings(bool keep);
void unmap_all_drives();
std::string drive_host(char letter);  // empty when unmapped

// Current drive (0 = A:) and the current directory of each drive (the path
// below the root, without leading backslash, as DOS reports it).
int get_drive();
bool set_drive(int drive);
bool get_current_directory(int drive_number_1_based, char* buffer, std::size_t size);
bool change_directory(const char* dos_path);
bool make_directory(const char* dos_path);
bool directory_exists(const char* dos_path);

// Handles. Modes: 0 read, 1 write, 2 read and write.
constexpr int open_read = 0;
constexpr int open_write = 1;
constexpr int open_read_write = 2;
int open_file(const char* dos_path, int mode);      // existing file; -1 on failure
int create_file(const char* dos_path);              // created or truncated, read-write; -1
int open_or_create(const char* dos_path);           // read-write, created when missing, kept; -1
int read_file(int handle, void* buffer, int count); // bytes read, 0 at end, -1 on error
int write_file(int handle, const void* buffer, int count);  // bytes written, -1 on error
long seek_file(int handle, long offset, int whence);  // whence 0 start, 1 current, 2 end; -1
long file_size(int handle);  // the open file's size in bytes; -1 on error
// Reads or writes at a position without moving the handle's position: as
// read_file and write_file otherwise (a write here is a write to the fault
// plan).
int read_at(int handle, long offset, void* buffer, int count);
int write_at(int handle, long offset, const void* buffer, int count);
bool close_file(int handle);
bool flush_file(int handle);  // to the disk (fsync)
bool delete_file(const char* dos_path);
bool rename_file(const char* old_dos_path, const char* new_dos_path);
// Moves a file within one drive over a file of the new name in one step
// (a fault plan counts it as a rename): whatever happens, the new name
// names either the file it named before or the moved one.
bool replace_file(const char* old_dos_path, const char* new_dos_path);
bool flush_directory(const char* dos_path_of_a_file_in_it);
// Gives an existing file a second name on the same drive (a hard link);
// the new name must not be taken. False when the host cannot (a file
// system without links, a symbolic link as the file) or the call failed;
// only a failing drive records a critical error, so a caller can copy
// instead. A file created over one of its names (create_file) is a new
// file: the other name keeps the bytes it had.
bool link_file(const char* existing_dos_path, const char* new_dos_path);
bool file_exists(const char* dos_path);
// True when the file exists and holds exactly these bytes. A comparison
// only reads, and a fault plan does not count it: what it cannot read
// simply does not compare equal.
bool file_holds(const char* dos_path, const void* bytes, std::size_t size);
// Do two paths name one file (the same host file, however it is reached:
// another spelling, another drive letter on the same folder)? False when
// either does not exist.
bool same_file(const char* dos_path_a, const char* dos_path_b);
// Does the file exist with the read-only attribute (no write permission
// for its owner on the host)?
bool file_read_only(const char* dos_path);
// Can the existing file be opened for reading? (Opened and closed at once.)
bool file_readable(const char* dos_path);

// Directory search over a wildcard with DOS "*" and "?" semantics on name and
// extension; normal files only.
struct FindData {
    char name[13];      // upper-case 8.3 name, NUL-terminated
    uint16_t date;      // DOS date word of the last write
    uint16_t time;      // DOS time word of the last write
    uint32_t size;
};
struct FindState {
    std::vector<FindData> found;
    std::size_t next = 0;
};
bool find_first(const char* dos_pattern, FindData& out, FindState& state);
bool find_next(FindData& out, FindState& state);

// Disk allocation data, clamped below 2^31; -1 when the drive has no disk.
long disk_free(int drive_number_1_based);
long disk_capacity(int drive_number_1_based);

// Streams for the text-mode reads and writes of the options and catalogue
// files, and buffered byte reads of the definition files. A carriage return
// before a line feed is not translated here; readers drop it themselves.
class Stream {
public:
    ~Stream();
    // next byte, or -1 at end of file or on error
    int get() { return !writing_ && position_ < length_ ? buffer_[position_++] : refill_and_get(); }
    // Up to room bytes into out, stopping before the first byte stop (which
    // stays unread) or at the end of the file; the number copied.
    int copy_until(unsigned char stop, char* out, int room);
    bool put(int ch);
    bool write(const char* text);
    bool seek(long offset);    // from the start
    bool sync();               // what was written, to the disk (flush_file)
    bool close();              // false when a write or the close failed
    bool failed() const { return failed_; }  // a read or write error so far
private:
    friend Stream* open_stream(const char*, const char*);
    int handle_ = -1;
    bool writing_ = false;
    bool text_ = false;     // "w": each line feed goes out as CR LF
    bool failed_ = false;
    bool at_end_ = false;   // a read came back short: the file ends there
    unsigned char buffer_[4096];
    int length_ = 0;
    int position_ = 0;
    bool flush();
    int refill_and_get();
};
// mode "r" (read) or "w" (write, created or truncated). nullptr on failure.
// "w" is DOS text mode: a line feed is written as carriage return and line
// feed. "rb", "rt", "wt" and "wb" (no translation) are accepted too.
// close() does not free the stream: delete it afterwards (deleting a stream
// still open closes it first).
Stream* open_stream(const char* dos_path, const char* mode);
void close_all_streams();  // closes (does not free) every open stream

// The host path a DOS path resolves to (for diagnostics and tests); empty
// when the drive is unmapped or the path leads nowhere.
std::string host_path(const char* dos_path);

// Back to the state at program start: every handle and stream closed, all
// drives unmapped, drive C: current with every current directory at the
// root, no critical-error handler, no fault plan. For tests.
void reset();

// Fault injection for tests: the nth call (counting from 1 after the plan is
// set) of the chosen operation fails with the host error ENOSPC or EIO, as
// would a full or failing disk; with every_after, every later call fails too.
// A failed write with ENOSPC is a short write (nothing written, 0 returned,
// nothing recorded); EIO records the write or read fault as a real one would.
// A failed close still releases the handle.
// open: opening an existing file (EACCES: one the host will not let us read).
enum class FaultOp { create, write, flush, close, rename, remove, flush_directory, open, read, link };
struct FaultPlan {
    FaultOp op = FaultOp::write;
    int nth = 1;
    int error = 0;  // ENOSPC or EIO
    bool every_after = false;
};
void set_fault_plan(const FaultPlan& plan);
// For tests: a drive that reports these free and total bytes (0 = what the
// host file system says) — a small diskette, a nearly full disk.
void set_disk_size(char letter, long free_bytes, long total_bytes);
void clear_fault_plan();

}  // namespace dos

// ----------------------------------------------------------- durable files

// The one way the program makes a file: written under a temporary name in
// the destination's folder that is created exclusively and never through a
// link, flushed to the disk, renamed over the destination, and the folder
// flushed. The old file stays whole under its name until the new one takes
// its place; a kill at any moment leaves the one or the other.
//
// The stages are separate calls (begin, write, sync, commit) so that a
// caller writing several files can order the syncs as it needs.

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
    // passed over, and so is the temporary another program is writing (it
    // holds a lock on it till it is done); a plain file under one of
    // temporary_names that nobody holds is what an earlier run left there
    // and is removed to make way.
    bool begin(const std::string& destination, const std::vector<std::string>& temporary_names = {});
    // Every byte, or false (a full disk is ENOSPC in error_number()).
    bool write(const void* bytes, std::size_t count);
    // Stage 2: what was written reaches the disk; the writing descriptor is
    // closed (the temporary stays claimed until the commit). data_on_disk:
    // sync_together has flushed it already, only the close is left.
    bool sync(bool data_on_disk = false);
    // For a batch of files: one flush of the disk for the written files of
    // all of them (one per file system), in place of a flush of each. True
    // when all is on the disk; false when anything may not be (their own
    // sync then flushes each).
    static bool sync_together(const std::vector<DurableFile*>& files);
    // Stage 3: the temporary takes the destination's name in one step (a
    // link at the destination is replaced, never followed; a folder or
    // device there is not touched), then the folder is flushed. With
    // keep_existing a file already under the name is kept and the commit
    // fails with EEXIST. Without flush_folder the folder is left for
    // flush_folder_of, once for all the files of a batch in that folder.
    bool commit(bool keep_existing = false, bool flush_folder = true);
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
    void release_claim();

    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    int claim_fd_ = -1;  // holds the lock that says the temporary is in use
    bool created_ = false;
    bool placed_ = false;
    bool dos_errors_ = false;
    int errno_ = 0;
};

// Flushes the folder holding path (the names given in it reach the disk);
// false with errno set.
bool flush_folder_of(const std::string& path);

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
    bool sync(bool data_on_disk = false) { return file_.sync(data_on_disk); }
    bool commit(bool keep_existing = false, bool flush_folder = true) {
        return file_.commit(keep_existing, flush_folder);
    }
    platform::DurableFile& host_file() { return file_; }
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

// The mark a running program puts on the return file it has open, so that
// another program opening it can say so. It goes with the process whatever
// way that ends. One mark at a time: taking one drops the last.
// 0 when the mark is this program's now (or the folder takes none);
// otherwise the process id of the program holding it (-1 when unknown).
long take_open_mark(const char* dos_path);
void drop_open_mark();

// The mark now held, moved out of the program's one place so that a batch
// saving several returns together holds the mark of each until its file is
// in place: taking the next mark leaves it. It goes with the object.
class HeldOpenMark {
public:
    HeldOpenMark() = default;
    HeldOpenMark(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    HeldOpenMark(HeldOpenMark&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    HeldOpenMark& operator=(HeldOpenMark&& other) noexcept;
    HeldOpenMark(const HeldOpenMark&) = delete;
    HeldOpenMark& operator=(const HeldOpenMark&) = delete;
    ~HeldOpenMark() { drop(); }
    void drop();

private:
    int fd_ = -1;
    std::string path_;
};
HeldOpenMark hand_over_open_mark();

// For tests: the nth file call of any kind from now on (a create, write,
// flush, close, rename, remove or folder flush, through a handle or the
// durable routine) kills the process with SIGKILL before it is made.
// 0 disarms.
void set_kill_plan(int nth);

}  // namespace dos

// ------------------------------------------------------------ printer ports

// The parallel ports LPT1 to LPT4 (port 0 to 3). Each port is mapped to a
// sink on the host, as a drive letter is mapped to a folder; an unmapped port
// is a printer that is not ready.
//
// A print job talks to a port in three steps: open_job, write_job (any
// number of times), close_job. A job opens its sink once, so a pipe gets one
// whole job and a file holds the last job only. Nothing here waits for ever:
// a sink that takes no bytes for write_timeout_ms fails the write, and a
// job's command that has not finished write_timeout_ms after its input closed
// is left to finish on its own (and reported as failed).
//
// Sink kinds are recognised from the text of a mapping ("--printer LPTn=TEXT"):
// first the registered prefixes, in the order they were registered (the
// virtual printer registers "pdf:"), then the built-in kinds:
//   "|COMMAND"          each job piped to "sh -c COMMAND"
//   a character device  (e.g. /dev/usb/lp0) written as it is
//   anything else       a host file; each job replaces it
namespace printer {

constexpr int port_count = 4;
constexpr int write_timeout_ms = 20000;

// What the BIOS printer status service would report: 0x90 (not busy,
// selected) for a ready printer; a printer that is not ready reports an I/O
// error and time-out (0x09).
constexpr uint8_t status_ready = 0x90;
constexpr uint8_t status_not_ready = 0x09;

// One port's sink. open() starts a job, write() takes every byte or fails,
// close() ends the job and reports whether all of it arrived. ready() tells,
// without losing anything, whether open() would succeed now.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool ready() = 0;
    virtual bool open() = 0;
    virtual bool write(const uint8_t* bytes, std::size_t count) = 0;
    virtual bool close() = 0;
    virtual std::string describe() const = 0;  // for messages and --help
    // Why the last job failed, in words for the user ("the command lp
    // ended with status 1"); empty when the sink has nothing to add.
    virtual std::string problem() const { return std::string(); }
    // A job of several returns (a batch printed from the main menu) says
    // where each return begins, before the return's first byte. A sink that
    // keeps a job as one stream (a file, a command, a device) takes no
    // notice: it gets the batch's bytes unchanged. The virtual printer makes
    // one file of each return.
    virtual void start_document(const std::string& return_name) { (void)return_name; }
};

// Makes a sink from the text after a kind's prefix; nullptr with a reason in
// error when the text is unusable.
using SinkFactory = std::unique_ptr<Sink> (*)(const std::string& text, std::string& error);
void register_sink_kind(const char* prefix, SinkFactory factory);

// A sink from the text of a mapping, by kind; nullptr with a reason.
std::unique_ptr<Sink> make_sink(const std::string& text, std::string& error);

// Maps a port (0 to 3) to a sink; an empty text unmaps it. false with a
// reason when the text names no usable sink (the old mapping stays).
bool map_port(int port, const std::string& sink_text, std::string& error);
void map_port(int port, std::unique_ptr<Sink> sink);  // for tests and other kinds
void unmap_all_ports();
bool port_mapped(int port);
std::string port_description(int port);  // "unmapped" or the sink's own words

// The default mapping of each port, applied by start() to the ports the
// command line leaves alone; empty = unmapped.
extern const char* const default_port_sinks[port_count];

uint8_t port_status(int port);   // status_ready or status_not_ready
bool open_job(int port);         // false: not ready (nothing opened)
bool write_job(int port, const uint8_t* bytes, std::size_t count);  // false: the job failed
bool close_job(int port);        // false: the job failed somewhere; the port is free again
bool job_open(int port);
// Why the last job that failed failed, as its sink says it; taking it
// clears it. Empty when the sink said nothing (the printer is not ready).
std::string take_job_problem();
// Passes a return's start to the sink of an open job (see Sink).
void start_document(int port, const std::string& return_name);

// What a print job tells the printer at the end of the port before it opens
// it: the printer type (the language of its bytes) and the return's name. A
// sink that lays jobs out into files (the virtual printer) takes them at
// open() and leaves the name of the file it wrote, for the job's message.
struct JobDetails {
    bool given = false;
    char printer_type = '1';
    std::string return_name;
};
void set_job_details(char printer_type, const std::string& return_name);
// The details given since the last job took them; taking them clears them.
JobDetails take_job_details();
// Where the last job went, as the user is told it; empty when no sink said.
void set_job_file(const std::string& file);
std::string take_job_file();
void reset_job_details();  // for tests

}  // namespace printer

// ------------------------------------------------------------------ process

// Replaces the process with a host program named by a DOS path, passing the
// path as argument 0. Returns only on failure: 2 file not found, 11 not a
// valid program (not executable), 8 not enough memory, other values other
// failures.
int exec_program(const char* dos_path);

}  // namespace platform
