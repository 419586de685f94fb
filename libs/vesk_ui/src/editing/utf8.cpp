/*
 * Byte-level UTF-8 helpers: stepping between scalar boundaries by skipping continuation bytes,
 * counting scalars, finding the byte offset of a scalar index, and rebuilding text with ill-formed
 * bytes replaced. The boundary functions do not validate; any continuation byte counts as the
 * inside of a scalar.
 */
#include "vesk_ui/editing/utf8.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vesk_ui::editing {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
// The top bit of each of the eight bytes.
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

std::uint64_t word_at(std::string_view text, std::size_t offset)
{
    std::uint64_t word = 0;
    // memcpy allows an unaligned read; callers keep offset + 8 within the text.
    std::memcpy(&word, text.data() + offset, 8);
    return word;
}

// The length of the well-formed sequence starting at `offset`, or 0 when it is ill-formed
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t sequence_length(std::string_view text, std::size_t offset)
{
    auto const byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char const lead = byte(offset);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0x80 to 0xC1 and 0xF5 upward fall to the final branch and are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 the second byte must be at least 0xA0, rejecting overlong forms; after 0xED
        // at most 0x9F, rejecting surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be at least 0x90 (overlong); after 0xF4 at most 0x8F,
        // capping the value at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is ill-formed.
    if (offset + length > text.size())
        return 0;
    if (byte(offset + 1) < low || byte(offset + 1) > high)
        return 0;
    // Only the second byte has a narrowed range; later bytes need only be continuation bytes.
    for (std::size_t index = 2; index < length; ++index) {
        if (!is_continuation_byte(text[offset + index]))
            return 0;
    }
    return length;
}

} // namespace

std::size_t next_boundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    // Example: in "a" followed by a two-byte scalar, offset 1 steps to 3.
    ++offset;
    while (offset < text.size() && is_continuation_byte(text[offset]))
        ++offset;
    return offset;
}

std::size_t previous_boundary(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    if (offset == 0)
        return 0;
    --offset;
    while (offset > 0 && is_continuation_byte(text[offset]))
        --offset;
    return offset;
}

std::size_t floor_boundary(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    // An offset already at a scalar start or at the text's end stays put.
    while (offset > 0 && offset < text.size() && is_continuation_byte(text[offset]))
        --offset;
    return offset;
}

// Eight bytes at a time: a bound editor counts the text before every edit it shares.
std::size_t count_scalars(std::string_view text)
{
    std::size_t continuation = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t const word = word_at(text, at);
        // A continuation byte has its top bit set and the next one clear.
        continuation += std::size_t(std::popcount(word & HIGH_BITS & ~(word << 1)));
    }
    // The remaining fewer than eight bytes are checked one by one.
    for (; at < text.size(); ++at)
        continuation += is_continuation_byte(text[at]) ? 1 : 0;
    return text.size() - continuation;
}

// Returns the byte offset of the scalar with that index, or text.size() when the text has fewer
// scalars.
std::size_t offset_of_scalar(std::string_view text, std::size_t scalars)
{
    std::size_t offset = 0;
    for (; offset < text.size(); ++offset) {
        if (is_continuation_byte(text[offset]))
            continue;
        if (scalars == 0)
            return offset;
        --scalars;
    }
    return text.size();
}

std::string to_valid_utf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        // On an ill-formed byte only that byte is replaced and decoding resumes at the next one,
        // so a two-byte cut-off three-byte sequence yields two replacements.
        std::size_t const length = sequence_length(text, offset);
        if (length == 0) {
            valid += REPLACEMENT;
            ++offset;
            continue;
        }
        valid.append(text.substr(offset, length));
        offset += length;
    }
    return valid;
}

} // namespace vesk_ui::editing
