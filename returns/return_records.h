// The records of a return file, shared by the writer and the reader: their
// sizes, the value classes of lines, and the byte layout of a form entry.
//
// A file is a header record, then per list entry a form record and its line
// records, then the carried-values record. Every record starts with its
// length (2 bytes, little-endian, counting themselves) and a type letter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"

namespace return_records {

constexpr int length_field_size = 2;
constexpr int min_record_length = 3;
constexpr int max_record_length = 258;
constexpr int header_length = 41;
constexpr int header_date_size = 8;
constexpr int header_time_size = 5;
constexpr int header_description_size = 25;
constexpr int header_date_offset = 3;
constexpr int header_time_offset = 11;
constexpr int header_description_offset = 16;
constexpr int form_record_length = 3 + return_form_record_size;
constexpr int line_record_overhead = 7;  // length, type letter, line index, type byte, link
constexpr int carried_record_length = 3; // the block after it is not counted
constexpr int old_layout_skip = 3960;    // bytes after an "I" or "B" record

// Messages of saving and loading.
constexpr int msg_disk_full = 5;
constexpr int msg_invalid_filename = 6;
constexpr int msg_drive_error = 10;
constexpr int msg_cannot_write = 11;
constexpr int msg_temp_storage = 19;
constexpr int msg_load_error = 28;
constexpr int writer_ok = 255;

// The 38 bytes of a form entry, field by field.
void encode_return_form(const ReturnForm& entry, uint8_t* out);
void decode_return_form(const uint8_t* in, ReturnForm& entry);

inline void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t get_u16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline void put_u32(uint8_t* at, uint32_t value)
{
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>((value >> (8 * k)) & 0xFF);
}
inline uint32_t get_u32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The file being saved: the record writers put their records into one
// buffer of fixed size, which goes to the file whenever the next record
// would not fit and when the file is complete. A write that wrote fewer
// bytes than it was given is a full disk; nothing more is written then.
// The buffer is the one the reader reads files in: a return file is never
// read while one is written, and one buffer touches half the memory.
constexpr int file_buffer_size = 32 * 1024;
extern uint8_t file_buffer[file_buffer_size];
struct WriterState {
    bool open = false;
    platform::dos::DurableFile* file = nullptr;
    int used = 0;                  // bytes in the buffer
    int failure = writer_ok;       // the message of a failed write, else 255
    uint8_t* bytes = file_buffer;
};
extern WriterState writer;

// Starts a file begun; finish_writing sends what is still in the buffer
// (unless the file is given up) and gives 255 or the message of a failed
// write.
void start_writing(platform::dos::DurableFile* file);
int finish_writing(bool send);
// Record writers: 255 when the record is in the file's bytes, else the
// message to show.
int write_header_record();
int write_form_record(int list_index);
// A line of the active form; lines that are empty and unlinked are left
// out (255 without writing).
int write_line_record(int line_index);
int write_carried_record();

}  // namespace return_records
