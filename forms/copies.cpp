// Copies of a form: which copy's values are in the form's value record, the
// temporary work file where the other copies wait, and walking the list.
// A copy goes to or comes from the work file in one positioned write or
// read of its values and link bytes together.
//
// Every write goes to the file at once, so the file always holds every
// copy that waits; what was written is kept in memory as well, and a copy
// is read back from there. A recalculation or a save visits every copy, and
// reading the file again for each visit cost a system call per copy.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int32_t work_file_free_limit = 20000;

// Opens the work file for one access unless it is kept open; -1 on failure.
int open_work_file()
{
    if (shell.work_file_mode == '2' && shell.work_file_handle > 0) return shell.work_file_handle;
    int handle = platform::dos::open_or_create(shell.work_file_name);
    if (handle > 0 && shell.work_file_mode == '2') shell.work_file_handle = static_cast<int16_t>(handle);
    return handle;
}

void close_work_file(int handle)
{
    if (shell.work_file_mode != '2' && handle > 0) platform::dos::close_file(handle);
}

// Set when a copy's values could not go to the work file as it was left:
// the return in memory has lost them, and no save may put it in place of
// a good file. Cleared with the return.
bool copy_lost = false;

int work_file_failed(int handle)
{
    close_work_file(handle);
    show_message(19);
    return 0;
}

int link_count(int n)
{
    const FormEntry& entry = forms.form_table[n];
    return entry.page_first_line[entry.page_count + 1];
}

using WorkFileImage = FormsState::WorkFileImage;

// The bytes this program wrote to the work file since it was last begun
// afresh: one span of the file, from the first position written to the
// end of the last. A write that would leave a gap gives the span up (the
// file is read again), as does a write to another file (a work file moved
// elsewhere holds the same bytes, but is not followed).
struct WrittenSpan {
    bool valid = false;
    char name[80] = {};
    long start = 0;
    std::vector<uint8_t> bytes;
};
WrittenSpan written;

// Room for a return's every copy, so that the span rarely moves as it grows.
constexpr std::size_t span_reserve = std::size_t{max_return_forms} * sizeof(WorkFileImage::bytes);

void keep_written(long position, const uint8_t* bytes, int size)
{
    const bool same_file = std::strncmp(written.name, shell.work_file_name, sizeof written.name) == 0;
    if (!written.valid || !same_file) {
        if (std::strlen(shell.work_file_name) >= sizeof written.name) {
            written.valid = false;
            return;
        }
        std::strncpy(written.name, shell.work_file_name, sizeof written.name - 1);
        written.start = position;
        written.bytes.clear();
        written.bytes.reserve(span_reserve);
        written.valid = true;
    }
    const long end = written.start + static_cast<long>(written.bytes.size());
    if (position < written.start || position > end) {
        written.valid = false;
        return;
    }
    const auto at = static_cast<std::size_t>(position - written.start);
    if (at + static_cast<std::size_t>(size) > written.bytes.size())
        written.bytes.resize(at + static_cast<std::size_t>(size));
    std::memcpy(written.bytes.data() + at, bytes, static_cast<std::size_t>(size));
}

// While a return is read from its file, the copies that go to the work
// file one after another are kept back and written together when the
// reading ends: a pending span at the end of what was written.
bool deferring = false;
long pending_start = -1;
long pending_end = -1;

bool continues_pending(long position)
{
    if (!written.valid || std::strncmp(written.name, shell.work_file_name, sizeof written.name) != 0)
        return false;
    if (position != written.start + static_cast<long>(written.bytes.size())) return false;
    return pending_start < 0 || pending_end == position;
}

// The pending span to the file; false (nothing kept any more) when the
// write came up short.
bool write_pending(int handle)
{
    if (pending_start < 0) return true;
    const auto at = static_cast<std::size_t>(pending_start - written.start);
    const int size = static_cast<int>(pending_end - pending_start);
    const bool whole = platform::dos::write_at(handle, pending_start, written.bytes.data() + at, size) == size;
    pending_start = pending_end = -1;
    if (!whole) {
        forms.work_file_room.known = false;
        written.valid = false;
    }
    return whole;
}

// The bytes at position as last written there; false when they are not
// kept.
bool read_written(long position, uint8_t* out, int size)
{
    if (!written.valid || std::strncmp(written.name, shell.work_file_name, sizeof written.name) != 0)
        return false;
    if (position < written.start ||
        position + size > written.start + static_cast<long>(written.bytes.size()))
        return false;
    std::memcpy(out, written.bytes.data() + (position - written.start), static_cast<std::size_t>(size));
    return true;
}

// False while no image can be valid (none was remembered since they were
// last forgotten), so forgetting them need not touch their pages.
bool images_remembered = false;

// Makes form n's record and link bytes current for a copy to go to or come
// from the work file. Their sizes come from the form table once the
// definition has been read, so a definition that is parked stays parked;
// one never read is made resident (and fails when it cannot be loaded).
bool make_record_current(int n)
{
    const FormEntry& entry = forms.form_table[n];
    if (entry.def_offset != 0 && forms.resident_form != n && entry.park_line_defs.used) {
        select_form(n);
        return true;
    }
    return activate_form(n) != 0;
}

// The current value record and link bytes of form n side by side, as a
// record of the work file holds them; their number of bytes, 0 when they do
// not fit.
int gather_record(int n, uint8_t* out)
{
    const int size = forms.value_record_size;
    const int links = link_count(n);
    if (size + links > static_cast<int>(sizeof(WorkFileImage::bytes)) || !forms.value_record) return 0;
    std::memcpy(out, forms.value_record, static_cast<std::size_t>(size));
    std::memcpy(out + size, forms.line_links, static_cast<std::size_t>(links));
    return size + links;
}

// Remembers what the work file holds (or, for a copy never written, what
// clearing gives) for form n's current copy.
void remember_image(int n, int32_t position, const uint8_t* bytes, int size)
{
    WorkFileImage& image = forms.work_images[n];
    if (bytes != image.bytes) std::memcpy(image.bytes, bytes, static_cast<std::size_t>(size));
    image.position = position;
    image.size = static_cast<uint16_t>(size);
    image.valid = true;
    images_remembered = true;
}

}  // namespace

// A copy never written comes back by clearing: while its bytes are those
// clearing gives, it need not be written.
void remember_cleared_values(int n)
{
    if (n < 2 || n >= form_count || n == 11 || n == 15) return;
    if (forms.current_form != n || forms.work_area_form != n || forms.form_table[n].max_copies <= 1)
        return;
    uint8_t record[sizeof(WorkFileImage::bytes)];
    int total = gather_record(n, record);
    if (total > 0) remember_image(n, -1, record, total);
}

bool work_file_copy_lost() { return copy_lost; }

void forget_work_file_images()
{
    copy_lost = false;
    if (images_remembered)
        for (WorkFileImage& image : forms.work_images) image.valid = false;
    images_remembered = false;
    forms.work_file_room.known = false;
    written.valid = false;
    pending_start = pending_end = -1;
}

void defer_work_file_writes() { deferring = true; }

int flush_work_file_writes()
{
    deferring = false;
    if (pending_start < 0) return 1;
    int handle = open_work_file();
    // The copies that waited are lost when they cannot reach the file.
    if (handle < 0) {
        pending_start = pending_end = -1;
        written.valid = false;
        copy_lost = true;
        return work_file_failed(handle);
    }
    if (!write_pending(handle)) {
        copy_lost = true;
        return work_file_failed(handle);
    }
    close_work_file(handle);
    return 1;
}

// A copy whose bytes are those its work-file record (or its clearing)
// already gives back is not written again; the free-space test is made
// only when the file grows, the one time it can run out.
int save_copy(int k)
{
    if (k < 0 || k >= max_return_forms) return 0;
    ReturnForm& copy = return_list.list[k];
    const int n = copy.form;
    if (n < 1 || n >= form_count) return work_file_failed(-1);
    if (!make_record_current(n)) return work_file_failed(-1);
    WorkFileImage& image = forms.work_images[n];
    // The record as it stands against what the work file holds, compared
    // in place: most copies are left unchanged.
    const int size = forms.value_record_size;
    const int links = link_count(n);
    if (image.valid && image.position == copy.work_file_pos && image.size == size + links &&
        forms.value_record && std::memcmp(image.bytes, forms.value_record, static_cast<std::size_t>(size)) == 0 &&
        (links == 0 || std::memcmp(image.bytes + size, forms.line_links, static_cast<std::size_t>(links)) == 0))
        return 1;
    uint8_t record[sizeof(WorkFileImage::bytes)];
    const int total = gather_record(n, record);
    if (total == 0) return work_file_failed(-1);

    image.valid = false;
    // From here a failure loses the copy's values: what the work file holds
    // for it (nothing, or its earlier bytes) is what it will show again.
    const int32_t old_position = copy.work_file_pos;
    auto lost = [&](int h) {
        copy.work_file_pos = old_position;
        copy_lost = true;
        return work_file_failed(h);
    };
    int handle = open_work_file();
    if (handle < 0) return lost(handle);
    FormsState::WorkFileRoom& room = forms.work_file_room;
    long position = copy.work_file_pos;
    const bool appending = position == -1;
    if (appending) {
        // The drive is asked again once what it last said, less what the
        // file has grown since, no longer clears the limit.
        const bool same_file = std::strncmp(room.name, shell.work_file_name, sizeof room.name) == 0;
        if (!room.known || !same_file || room.drive_free < work_file_free_limit) {
            // The file's own size is asked: what waits must be in it.
            if (!write_pending(handle)) return lost(handle);
            room.known = false;
            room.drive_free = disk_free(shell.work_file_name[0]);
            if (room.drive_free < work_file_free_limit) return lost(handle);
            room.end = platform::dos::file_size(handle);
            if (room.end < 0) return lost(handle);
            std::strncpy(room.name, shell.work_file_name, sizeof room.name - 1);
            room.name[sizeof room.name - 1] = 0;
            room.known = std::strlen(shell.work_file_name) < sizeof room.name;
        }
        position = room.end;
        if (position > INT32_MAX) return lost(handle);
        copy.work_file_pos = static_cast<int32_t>(position);
    }
    const bool in_pending = pending_start >= 0 && position >= pending_start && position + total <= pending_end;
    const bool defer = in_pending || (deferring && appending && continues_pending(position));
    // Any other write goes to the file after what waits, in the order made.
    if (!defer && !write_pending(handle)) return lost(handle);
    if (!defer && platform::dos::write_at(handle, position, record, total) != total) {
        room.known = false;
        written.valid = false;  // the file may hold part of the record
        return lost(handle);
    }
    keep_written(position, record, total);
    if (defer && !in_pending) {
        if (pending_start < 0) pending_start = position;
        pending_end = position + total;
    }
    if (appending) {
        room.end += total;
        room.drive_free -= total;
    } else if (position + total > room.end) {
        room.known = false;  // a record rewritten past the end seen: ask again
    }
    close_work_file(handle);
    remember_image(n, copy.work_file_pos, record, total);
    return 1;
}

// A copy that could not be read is current without its values.
static int load_failed(int handle)
{
    copy_lost = true;
    return work_file_failed(handle);
}

int load_copy(int k)
{
    if (k < 0 || k >= max_return_forms) return 0;
    ReturnForm& copy = return_list.list[k];
    const int n = copy.form;
    if (copy.work_file_pos < 0) return load_failed(-1);
    if (n < 1 || n >= form_count || !make_record_current(n)) return load_failed(-1);
    forms.work_images[n].valid = false;
    const int size = forms.value_record_size;
    const int links = link_count(n);
    const int total = size + links;
    if (total > static_cast<int>(sizeof(WorkFileImage::bytes)) || !forms.value_record)
        return load_failed(-1);
    uint8_t* bytes = forms.work_images[n].bytes;
    int got = total;
    if (!read_written(copy.work_file_pos, bytes, total)) {
        int handle = open_work_file();
        if (handle < 0) return load_failed(handle);
        got = platform::dos::read_at(handle, copy.work_file_pos, bytes, total);
        if (got != total) {
            // What was read is in place even when it came up short, as a
            // read straight into the record would leave it.
            if (got > 0) {
                std::memcpy(forms.value_record, bytes, static_cast<std::size_t>(std::min(got, size)));
                if (got > size)
                    std::memcpy(forms.line_links, bytes + size, static_cast<std::size_t>(got - size));
            }
            return load_failed(handle);
        }
        close_work_file(handle);
    }
    std::memcpy(forms.value_record, bytes, static_cast<std::size_t>(size));
    std::memcpy(forms.line_links, bytes + size, static_cast<std::size_t>(links));
    remember_image(n, copy.work_file_pos, bytes, total);
    return 1;
}

bool view_copy(int k, CopyView& view)
{
    if (k < 0 || k > return_list.last_form_index) return false;
    const ReturnForm& copy = return_list.list[k];
    const int n = copy.form;
    if (n < 1 || n >= form_count) return false;
    const FormEntry& entry = forms.form_table[n];
    view.value_size = entry.value_size;
    view.link_size = entry.last_line + 1;
    if (n == 1 || n == 11 || n == 15) {
        view.values = forms.main_values;
        view.links = forms.main_links;
        return true;
    }
    // Until some form's values are in the WorkArea, selecting one brings
    // no save block in: that case is left to a switch.
    if (forms.work_area_form == 0 || !entry.save_block) return false;
    if (entry.max_copies <= 1 || entry.current_copy == 0 || entry.current_copy == k) {
        view.values = forms.work_area_form == n ? forms.work_area : entry.save_block;
        view.links = forms.form_links[n];
        return true;
    }
    // A copy never written comes back by clearing; one whose record holds
    // fewer link bytes than the form has lines leaves the rest as they were.
    const int links = link_count(n);
    if (copy.work_file_pos < 0 || view.link_size > links) return false;
    if (!written.valid || std::strncmp(written.name, shell.work_file_name, sizeof written.name) != 0)
        return false;
    const long position = copy.work_file_pos;
    if (position < written.start ||
        position + view.value_size + links > written.start + static_cast<long>(written.bytes.size()))
        return false;
    view.values = written.bytes.data() + (position - written.start);
    view.links = view.values + view.value_size;
    return true;
}

int select_copy(int n, int k)
{
    if (n < 0 || n >= form_count || k < 0 || k >= max_return_forms) return 0;
    FormEntry& entry = forms.form_table[n];
    if (entry.max_copies <= 1 || entry.current_copy == 0) {
        entry.current_copy = static_cast<uint8_t>(k);
        return 1;
    }
    if (k == entry.current_copy) return 1;
    // A copy that could not be saved as it was left fails the switch, even
    // when the copy taken up then comes back well.
    int result = save_copy(entry.current_copy);
    if (return_list.list[k].work_file_pos == -1) {
        activate_form(n);
        clear_form_values(n);
    } else if (!load_copy(k)) {
        result = 0;
    }
    entry.current_copy = static_cast<uint8_t>(k);
    return result;
}

int find_copy(int n, int c)
{
    if (n == 1 || n == 11 || n == 15) return 0;
    int k = forms.form_table[n].first_copy;
    for (int i = 1; i < c && k >= 0 && k < max_return_forms; ++i) {
        int next = return_list.list[k].next_copy;
        if (next == k) break;  // the last copy holds its own index
        k = next;
    }
    return k;
}

const uint8_t display_order[17] = {15, 1, 11, 2, 12, 13, 9, 14, 10, 4, 3, 5, 6, 8, 16, 17, 7};

int list_return_forms(uint8_t* out, int size)
{
    int count = 0;
    for (uint8_t n : display_order) {
        const FormEntry& entry = forms.form_table[n];
        int k = (n == 1 || n == 11 || n == 15) ? 0 : entry.first_copy;
        for (int c = 0; c < entry.copy_count && count < size; ++c) {
            if (n == 1 || n == 11 || n == 15) {
                if (return_list.list[0].form != n) break;
            }
            out[count++] = static_cast<uint8_t>(k);
            k = return_list.list[k].next_copy;
        }
    }
    return count - 1;
}
