// Buffered streams over DOS handles, for the text files (options,
// catalogue, printer drivers) and the byte reads of the definition files.
//
// Reading passes every byte through; the line readers drop carriage
// returns. Writing in text mode sends each line feed as CR LF, the way DOS
// ends text lines, so the files we write read back anywhere.
#include <algorithm>
#include <cstring>

#include "platform/dos_internal.h"

namespace platform::dos {

// A stream wraps one DOS handle with one buffer, used for reading or for writing, never both.
// Opening ties the handle to a stream and enters it in the shared table, which is how
// close_all_streams reaches streams still open. Reads refill the buffer when it runs out; writes
// collect in it until it fills or until flush, seek, sync or close sends them on. A write failure
// sticks in failed_, so a caller may check only the result of close.
static bool register_stream(Stream* stream) {
    for (Stream*& slot : state().streams) {
        if (slot == nullptr) {
            slot = stream;
            return true;
        }
    }
    return false;
}

static void unregister_stream(Stream* stream) {
    for (Stream*& slot : state().streams)
        if (slot == stream) slot = nullptr;
}

Stream* open_stream(const char* dos_path, const char* mode) {
    if (mode == nullptr) return nullptr;
    bool writing;
    bool text;
    if (!std::strcmp(mode, "r") || !std::strcmp(mode, "rt") || !std::strcmp(mode, "rb")) {
        writing = false;
        // Reads do no translation even for "rt", so text_ matters to put alone.
        text = false;
    } else if (!std::strcmp(mode, "w") || !std::strcmp(mode, "wt")) {
        writing = true;
        text = true;
    } else if (!std::strcmp(mode, "wb")) {
        writing = true;
        text = false;
    } else {
        return nullptr;
    }
    int handle = writing ? create_file(dos_path) : open_file(dos_path, open_read);
    if (handle < 0) return nullptr;
    Stream* stream = new Stream;
    stream->handle_ = handle;
    stream->writing_ = writing;
    stream->text_ = text;
    if (!register_stream(stream)) {
        delete stream;  // closes the handle
        return nullptr;
    }
    return stream;
}

Stream::~Stream() {
    if (handle_ >= 0) close();
    unregister_stream(this);
}

int Stream::refill_and_get() {
    if (handle_ < 0 || writing_) return -1;
    if (position_ >= length_) {
        // A read gives fewer bytes than asked only at the end of the file,
        // so none is spent to find the end again.
        if (at_end_) return -1;
        int got = read_file(handle_, buffer_, static_cast<int>(sizeof buffer_));
        if (got <= 0) {
            if (got < 0) failed_ = true;
            length_ = position_ = 0;
            return -1;
        }
        at_end_ = got < static_cast<int>(sizeof buffer_);
        length_ = got;
        position_ = 0;
    }
    return buffer_[position_++];
}

int Stream::copy_until(unsigned char stop, char* out, int room) {
    int copied = 0;
    while (copied < room && !writing_) {
        if (position_ >= length_) {
            if (refill_and_get() < 0) break;
            --position_;  // looked at, not taken
        }
        const int available = std::min(length_ - position_, room - copied);
        const unsigned char* from = buffer_ + position_;
        const void* hit = std::memchr(from, stop, static_cast<std::size_t>(available));
        const int count = hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - from) : available;
        std::memcpy(out + copied, from, static_cast<std::size_t>(count));
        position_ += count;
        copied += count;
        if (hit) break;
    }
    return copied;
}

bool Stream::flush() {
    if (!writing_ || length_ == 0) return !failed_;
    int written = write_file(handle_, buffer_, length_);
    if (written != length_) failed_ = true;
    // The buffer is emptied even after a short write, so the unwritten bytes are dropped, not
    // retried.
    length_ = 0;
    return !failed_;
}

bool Stream::put(int ch) {
    if (handle_ < 0 || !writing_ || failed_) return false;
    // A line feed with one free byte left puts CR in that byte, then flushes before LF is stored.
    if (text_ && ch == '\n') {
        if (!put('\r')) return false;
    }
    if (length_ >= static_cast<int>(sizeof buffer_) && !flush()) return false;
    buffer_[length_++] = static_cast<unsigned char>(ch);
    return true;
}

bool Stream::write(const char* text) {
    if (text == nullptr) return false;
    for (; *text != '\0'; ++text)
        if (!put(static_cast<unsigned char>(*text))) return false;
    return true;
}

bool Stream::seek(long offset) {
    if (handle_ < 0 || offset < 0) return false;
    if (writing_ && !flush()) return false;
    length_ = position_ = 0;
    at_end_ = false;
    return seek_file(handle_, offset, 0) == offset;
}

bool Stream::sync() {
    if (handle_ < 0 || !writing_) return false;
    if (!flush()) return false;
    if (!flush_file(handle_)) failed_ = true;
    return !failed_;
}

bool Stream::close() {
    if (handle_ < 0) return false;
    bool ok = flush();
    if (!close_file(handle_)) ok = false;
    handle_ = -1;
    length_ = position_ = 0;  // nothing more to read
    unregister_stream(this);
    return ok && !failed_;
}

void close_all_streams() {
    // Closing clears the stream's slot but does not delete the object, which remains its holder's
    // to delete.
    for (Stream* stream : state().streams)
        if (stream != nullptr) stream->close();
}

}  // namespace platform::dos
