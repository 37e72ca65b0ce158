// The record writers of a return file: header, form entry, line value and
// carried values. Each record is assembled in place in the writer's buffer,
// its length filled in last; the buffer goes to the file whenever the next
// record would not fit, so a file of any size is written in a few large
// writes through the same small buffer.
#include <cstring>
#include <span>

#include "calc/calc.h"
#include "platform/platform.h"
#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"

namespace return_records {

uint8_t file_buffer[file_buffer_size];
WriterState writer;

namespace {

// The buffer to the file; false (and the failure kept) when the write
// came up short.
bool send_buffer()
{
    if (writer.used == 0 || writer.failure != writer_ok) return writer.failure == writer_ok;
    const int size = writer.used;
    writer.used = 0;
    if (!writer.file->write(writer.bytes, static_cast<std::size_t>(size))) writer.failure = msg_disk_full;
    return writer.failure == writer_ok;
}

// Room for count more bytes at the end of the buffer; nullptr when the file
// is not open or a write failed.
uint8_t* room_for(int count)
{
    if (!writer.open || writer.failure != writer_ok) return nullptr;
    if (writer.used + count > file_buffer_size && !send_buffer()) return nullptr;
    uint8_t* at = writer.bytes + writer.used;
    writer.used += count;
    return at;
}

int put_bytes(const uint8_t* bytes, int count)
{
    uint8_t* at = room_for(count);
    if (!at) return writer.open ? writer.failure : msg_cannot_write;
    std::memcpy(at, bytes, static_cast<std::size_t>(count));
    return writer_ok;
}

void two_digits(char* at, int value)
{
    if (value < 0) value = 0;
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// The clock's texts as last shown; before the clock was first drawn, the
// time of day itself.
void save_date_and_time(char* date, char* time)
{
    if (video.clock_date[0] != 0 && video.clock_time[0] != 0) {
        std::memset(date, ' ', header_date_size);
        std::memset(time, ' ', header_time_size);
        for (int k = 0; k < header_date_size && video.clock_date[k]; ++k) date[k] = video.clock_date[k];
        for (int k = 0; k < header_time_size && video.clock_time[k]; ++k) time[k] = video.clock_time[k];
        return;
    }
    platform::DosDate today = platform::get_date();
    platform::DosTime now = platform::get_time();
    two_digits(date, today.month);
    date[2] = '/';
    two_digits(date + 3, today.day);
    date[5] = '/';
    two_digits(date + 6, today.year % 100);
    two_digits(time, now.hour);
    time[2] = ':';
    two_digits(time + 3, now.minute);
}

}  // namespace

void start_writing(platform::dos::DurableFile* file)
{
    writer.open = true;
    writer.file = file;
    writer.used = 0;
    writer.failure = writer_ok;
}

int finish_writing(bool send)
{
    if (send) send_buffer();
    writer.open = false;
    writer.file = nullptr;
    return writer.failure;
}

int write_header_record()
{
    uint8_t record[header_length];
    record[2] = 'H';
    save_date_and_time(reinterpret_cast<char*>(record + header_date_offset),
                       reinterpret_cast<char*>(record + header_time_offset));
    uint8_t* description = record + header_description_offset;
    std::memset(description, ' ', header_description_size);
    for (int k = 0; k < header_description_size && return_file.return_description[k]; ++k)
        description[k] = static_cast<uint8_t>(return_file.return_description[k]);
    put_u16(record, header_length);
    return put_bytes(record, header_length);
}

int write_form_record(int list_index)
{
    if (list_index < 0 || list_index >= max_return_forms) return msg_cannot_write;
    uint8_t record[form_record_length];
    record[2] = 'F';
    // The work-file position means nothing outside this session: the file
    // keeps the "never written" mark, so two saves of one return are alike.
    ReturnForm entry = return_list.list[list_index];
    entry.work_file_pos = -1;
    encode_return_form(entry, record + 3);
    put_u16(record, form_record_length);
    return put_bytes(record, form_record_length);
}

// Line 18 of a main form, the filing status, is "1" in a cleared form, so
// a blank status must be written for the file to give it back blank.
constexpr int filing_status_line = 18;

bool line_is_empty(int line_index)
{
    if (forms.line_links && forms.line_links[line_index] != 0) return false;
    const int resident = forms.resident_form;
    if (line_index == filing_status_line && (resident == 1 || resident == 11 || resident == 15))
        return false;
    const LineDef& line = forms.line_defs[line_index];
    if (!line.value) return true;
    const char* text = static_cast<const char*>(line.value);
    switch (value_class(line.type_byte)) {
    case 'A':
        // Empty when every one of its width is a blank (a terminator before
        // the width is not one): the first other character decides.
        for (int k = 0; k < line.width; ++k)
            if (text[k] != ' ') return false;
        return true;
    case 'B': return text[0] == ' ';
    case 'Y': return text[0] == '_';
    case 'I': {
        int16_t value;
        std::memcpy(&value, line.value, sizeof value);
        return value == 0;
    }
    default: {
        int32_t value;
        std::memcpy(&value, line.value, sizeof value);
        return value == 0;
    }
    }
}

int write_line_record(int line_index)
{
    if (line_index < 0 || line_index > max_table_records) return msg_cannot_write;
    if (line_is_empty(line_index)) return writer_ok;
    const LineDef& line = forms.line_defs[line_index];
    const char letter = value_class(line.type_byte);
    const int size = value_field_size(letter, line.width);
    const int length = line_record_overhead + size;
    if (length > max_record_length) return msg_cannot_write;

    // Assembled in place at the end of the buffer.
    uint8_t* record = room_for(length);
    if (!record) return writer.open ? writer.failure : msg_cannot_write;
    record[2] = 'D';
    put_u16(record + 3, static_cast<uint16_t>(line_index));
    record[5] = line.type_byte;
    record[6] = forms.line_links ? forms.line_links[line_index] : 0;
    uint8_t* value = record + line_record_overhead;
    const uint8_t* field = static_cast<const uint8_t*>(line.value);
    switch (letter) {
    case 'A':
        // Blank-padded to the width, then the terminator.
        if (field) std::memcpy(value, field, static_cast<std::size_t>(line.width));
        else std::memset(value, ' ', static_cast<std::size_t>(line.width));
        value[line.width] = 0;
        break;
    case 'B': value[0] = field ? field[0] : ' '; break;
    case 'Y': value[0] = field ? field[0] : '_'; break;
    case 'I': {
        int16_t number = 0;
        if (field) std::memcpy(&number, field, sizeof number);
        put_u16(value, static_cast<uint16_t>(number));
        break;
    }
    default: {
        int32_t number = 0;
        if (field) std::memcpy(&number, field, sizeof number);
        put_u32(value, static_cast<uint32_t>(number));
        break;
    }
    }
    put_u16(record, static_cast<uint16_t>(length));
    return writer_ok;
}

// Written in three pieces: the length, the letter and the block, whose size
// the length does not count.
int write_carried_record()
{
    uint8_t length[2];
    put_u16(length, carried_record_length);
    const uint8_t letter = 'S';
    uint8_t block[carried_values_size];
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(block));
    int result = put_bytes(length, 2);
    if (result == writer_ok) result = put_bytes(&letter, 1);
    if (result == writer_ok) result = put_bytes(block, carried_values_size);
    return result;
}

}  // namespace return_records
