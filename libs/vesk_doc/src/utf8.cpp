/*
 * Validates, counts, decodes and encodes UTF-8. count_scalars_slowly walks the text, skipping
 * eight ASCII bytes at a time and otherwise measuring one sequence with sequence_length, which
 * refuses overlong forms, surrogates and values past U+10FFFF. next_scalar and append_scalar
 * convert one scalar each way without checks, so they depend on input that was validated first.
 */
#include "utf8.hpp"

#include <cstdint>
#include <cstring>

namespace vesk_doc::utf8 {

namespace {

bool is_ascii_word(std::string_view text, std::size_t position)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + position, sizeof word);
    // The mask keeps the top bit of each of the eight bytes. Zero means all eight are ASCII.
    return (word & 0x8080808080808080) == 0;
}

/// Length of a valid sequence starting at text[position], or 0.
std::size_t sequence_length(std::string_view text, std::size_t position)
{
    auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[position + offset]); };
    auto is_continuation
        = [&](std::size_t offset) { return position + offset < text.size() && (byte(offset) & 0xC0) == 0x80; };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only encode overlong forms of ASCII, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return is_continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!is_continuation(1) || !is_continuation(2))
            return 0;
        // With lead E0, a second byte below A0 would encode a value under 0x800. With lead ED, a
        // second byte of A0 or more would encode a value in D800 to DFFF.
        if (lead == 0xE0 && byte(1) < 0xA0)
            return 0; // overlong
        if (lead == 0xED && byte(1) >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!is_continuation(1) || !is_continuation(2) || !is_continuation(3))
            return 0;
        // With lead F0, a second byte below 90 would encode a value under 0x10000.
        if (lead == 0xF0 && byte(1) < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && byte(1) >= 0x90)
            return 0; // past U+10FFFF
        return 4;
    }
    // Continuation bytes 80 to BF and leads F5 to FF cannot start a sequence.
    return 0;
}

} // namespace

std::optional<std::size_t> count_scalars_slowly(std::string_view text)
{
    std::size_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        // Eight ASCII bytes at a time: a diffed splice counts texts of a megabyte.
        if (position + 8 <= text.size() && is_ascii_word(text, position)) {
            position += 8;
            count += 8;
            continue;
        }
        std::size_t length = sequence_length(text, position);
        if (length == 0)
            return std::nullopt;
        position += length;
        ++count;
    }
    return count;
}

char32_t next_scalar(std::string_view text, std::size_t& position)
{
    auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return lead;
    // The lead gives the number of continuation bytes. Lead bits are masked by 0x3F >> extra, that
    // is 0x1F, 0x0F or 0x07.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t scalar = lead & (0x3F >> extra);
    for (int index = 0; index < extra; ++index)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[position++]) & 0x3F);
    return scalar;
}

void append_scalar(std::string& out, char32_t scalar)
{
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

} // namespace vesk_doc::utf8
