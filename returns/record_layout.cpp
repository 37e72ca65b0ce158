// The byte layout both sides of a return file agree on: value classes of
// lines and the 38-byte form entry.
#include <cstring>

#include "returns/return_records.h"

namespace return_records {

// Gives 0 for a form number or page count out of range; read_form keeps the result as the limit
// that read_line checks line numbers against.
int line_total(int n)
{
    if (n < 0 || n >= form_count) return 0;
    const FormEntry& entry = forms.form_table[n];
    // The element after the last page holds the total: a page count of 3 reads page_first_line[4].
    int pages = entry.page_count + 1;
    if (pages < 0 || pages > max_page_number + 1) return 0;
    return entry.page_first_line[pages];
}

void encode_return_form(const ReturnForm& entry, uint8_t* out)
{
    out[0] = entry.form;
    out[1] = entry.copy_number;
    out[2] = entry.parent_form;
    out[3] = entry.parent_copy;
    out[4] = entry.parent_line;
    out[5] = entry.parent_line2;
    std::memcpy(out + 6, entry.line_label, 4);
    out[10] = entry.next_copy;
    out[11] = entry.depth;
    std::memcpy(out + 12, entry.description, 21);
    out[33] = entry.reserved;
    // The cast pair carries -1 through unchanged, and these four bytes complete the 38.
    put_u32(out + 34, static_cast<uint32_t>(entry.work_file_pos));
}

void decode_return_form(const uint8_t* in, ReturnForm& entry)
{
    entry.form = in[0];
    entry.copy_number = in[1];
    entry.parent_form = in[2];
    entry.parent_copy = in[3];
    entry.parent_line = in[4];
    entry.parent_line2 = in[5];
    std::memcpy(entry.line_label, in + 6, 4);
    // The bytes may come from a damaged file, so both texts are ended here whatever was stored.
    entry.line_label[3] = 0;
    entry.next_copy = in[10];
    entry.depth = in[11];
    std::memcpy(entry.description, in + 12, 21);
    entry.description[20] = 0;
    entry.reserved = in[33];
    entry.work_file_pos = static_cast<int32_t>(get_u32(in + 34));
}

}  // namespace return_records
