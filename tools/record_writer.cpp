// Writing the binary data files: the record stream of one definition, the
// definition file with its offset table, and the catalogue text.
#include "tools/re91c.h"

namespace re91c {

namespace {

uint8_t line_type_number(char letter) {
    switch (letter) {
    case 'A': return 0;
    case 'B': return 1;
    case 'Y': return 2;
    case 'I': return 3;
    case 'N': return 4;
    case '$': return 5;
    case '%': return 6;
    case 'Z': return 7;
    case '@': return 8;
    default: return 9;  // X
    }
}

void put_u32(std::string& out, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

// The stored bytes of text item `index` of a page (without the end byte).
std::string item_bytes(const PageDef& page, std::size_t index) {
    const TextDef& t = page.texts[index];
    if (t.box) return box_text(t.box_edges);
    // The highlight bar draws menu items byte by byte, expanding runs but not
    // words, so menu items keep their words spelled out.
    return encode_text(t.bytes, !(t.menu || t.plain), t.menu, index == 0);
}

std::string record_stream(const Definition& def) {
    std::string out;
    for (const PageDef& p : def.pages) {
        out += static_cast<char>(page_marker);
        out += static_cast<char>(p.number);
        for (std::size_t i = 0; i < p.texts.size(); ++i) {
            const TextDef& t = p.texts[i];
            out += static_cast<char>(t.row);
            out += static_cast<char>(t.column);
            out += static_cast<char>((t.style << 4) | (t.menu ? type_menu : type_text));
            out += item_bytes(p, i);
            out += static_cast<char>(record_end);
        }
        for (const LineDefSrc& l : p.lines) {
            out += static_cast<char>(l.row);
            out += static_cast<char>(l.column);
            out += static_cast<char>((l.bright ? 0x10 : 0) | line_type_number(l.type));
            out += static_cast<char>(l.width | (l.is_protected ? 0x80 : 0));
            if (l.support == 0 && l.code.empty()) {
                out += static_cast<char>(record_end);
                continue;
            }
            out += static_cast<char>(l.support);
            out += l.code;
            out += static_cast<char>(record_end);
        }
    }
    out += static_cast<char>(stream_end);
    return out;
}

std::string definition_file(const std::vector<const Definition*>& forms) {
    std::string out(4 * form_numbers, '\0');
    for (int n = 1; n <= form_numbers; ++n) {
        for (const Definition* d : forms) {
            if (d->form_number != n) continue;
            put_u32(out, 4 * (n - 1), static_cast<uint32_t>(out.size()));
            out += record_stream(*d);
        }
    }
    return out;
}

std::string catalogue_file(const Catalogue& cat) {
    std::string out;
    for (const CatalogueLine& l : cat.lines) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

}  // namespace re91c
