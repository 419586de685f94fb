#include "shown_text.hpp"

#include <algorithm>
#include <cstdint>

namespace db_client {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// The code point of the UTF-8 sequence at the front of `text` and its length; a stray byte is
/// itself, with length 1.
char32_t decode_front(std::string_view text, std::size_t& length)
{
    // Unlike a plain length lookup, a sequence whose following bytes are not all continuation
    // bytes is demoted to a single stray byte.
    auto const lead = static_cast<unsigned char>(text[0]);
    length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (length > text.size())
        length = 1;
    for (std::size_t index = 1; index < length; ++index) {
        if (!is_continuation(text[index]))
            length = 1;
    }
    if (length == 1)
        return lead;
    char32_t scalar = lead & (0xFF >> (length + 1));
    for (std::size_t index = 1; index < length; ++index)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[index]) & 0x3F);
    return scalar;
}

/// Characters that draw nothing yet change what is around them.
bool is_invisible_format(char32_t scalar)
{
    return scalar == 0x00AD || scalar == 0x061C || scalar == 0x180E || scalar == 0x200B || scalar == 0x200E
        || scalar == 0x200F || (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2060 && scalar <= 0x206F)
        || scalar == 0xFEFF || (scalar >= 0xFFF9 && scalar <= 0xFFFB);
}

void append_utf8(std::string& out, char32_t scalar)
{
    if (scalar < 0x80) {
        out.push_back(char(scalar));
    } else if (scalar < 0x800) {
        out.push_back(char(0xC0 | (scalar >> 6)));
        out.push_back(char(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(char(0xE0 | (scalar >> 12)));
        out.push_back(char(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(char(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (scalar >> 18)));
        out.push_back(char(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(char(0x80 | (scalar & 0x3F)));
    }
}

void append_code_point_mark(std::string& out, char32_t scalar)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    // Four hex digits are written for code points up to U+FFFF and five above. For example, 0x202E
    // gives "‹U+202E›".
    out.append("‹U+");
    for (int shift = scalar > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4)
        out.push_back(HEX[(scalar >> shift) & 0xF]);
    out.append("›");
}

} // namespace

std::size_t utf8_prefix_length(std::string_view text, std::size_t count)
{
    std::size_t offset = 0;
    // Each character is one byte plus any continuation bytes after it, so a stray continuation
    // byte at the front counts as a character of its own. For example, "héllo" with count 2 gives
    // 3.
    for (std::size_t seen = 0; seen < count && offset < text.size(); ++seen) {
        ++offset;
        while (offset < text.size() && is_continuation(text[offset]))
            ++offset;
    }
    return offset;
}

std::string shown_text(std::string_view text, std::size_t max_characters)
{
    // A text of exactly `max_characters` characters is not cut.
    bool const cut = utf8_prefix_length(text, max_characters) < text.size();
    // Three characters are given up to make room for "…", but never more than `max_characters`.
    // The default 60 keeps 57 characters, and a limit of 2 keeps none.
    std::size_t const keep = max_characters - std::min<std::size_t>(max_characters, SHOWN_CHARACTERS - SHOWN_CUT_KEEP);
    std::string_view const kept = cut ? text.substr(0, utf8_prefix_length(text, keep)) : text;
    std::string out;
    // The extra 3 bytes are the UTF-8 length of "…".
    out.reserve(kept.size() + 3);
    for (std::size_t index = 0; index < kept.size();) {
        std::size_t length = 1;
        char32_t const scalar = decode_front(kept.substr(index), length);
        // All five of these break characters, including the C1 break U+0085, become "↵" before the
        // control and C1 cases below are reached.
        if (scalar == '\r' || scalar == '\n' || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029) {
            out.append("↵");
            // A CR LF pair is one break.
            if (scalar == '\r' && index + 1 < kept.size() && kept[index + 1] == '\n')
                ++length;
        } else if ((scalar < 0x20 && scalar != '\t') || scalar == 0x7F) {
            // C0 controls map onto the Control Pictures block: 0x00 gives U+2400 "␀", 0x1B gives
            // U+241B, and DEL gives U+2421.
            append_utf8(out, scalar == 0x7F ? 0x2421 : 0x2400 + scalar);
        } else if (is_invisible_format(scalar) || (scalar >= 0x80 && scalar < 0xA0)) {
            append_code_point_mark(out, scalar);
        } else {
            // The original bytes are copied, so a stray byte passes through unchanged.
            out.append(kept.substr(index, length));
        }
        index += length;
    }
    if (cut)
        out.append("…");
    return out;
}

} // namespace db_client
