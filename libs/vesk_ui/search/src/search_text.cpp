/*
 * Folds text into the form the search index compares and splits it into words and three-byte
 * grams. normalize_search_text lower-cases Latin, Greek and Cyrillic letters, turns accented Latin
 * letters into their base letters, drops combining marks and collapses white space; word_spans,
 * index_tokens and index_grams then expect text that has already been through it. Queries and
 * entries must go through the same steps for their words and grams to meet.
 */
#include "vesk_ui/search/provider/search_text.hpp"

#include <algorithm>
#include <array>

namespace vesk_ui::search::provider {

namespace {

/// Base letters of U+00C0 to U+00FF; "*" keeps the character (× and ÷).
constexpr std::array<std::string_view, 64> LATIN1_BASES = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "*", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "*", "o", "u", "u", "u", "u", "y", "th", "y",
};

/// Runs of U+0100 to U+017F that share a base letter, in order.
struct Run {
    std::uint8_t count;
    std::string_view base;
};
// The counts add up to 128, so the runs cover U+0100 to U+017F exactly, one code point after
// another.
constexpr std::array<Run, 22> LATIN_EXTENDED_A = { {
    { 6, "a" }, { 8, "c" }, { 4, "d" }, { 10, "e" }, { 8, "g" }, { 4, "h" }, { 10, "i" }, { 2, "ij" }, { 2, "j" },
    { 3, "k" }, { 10, "l" }, { 9, "n" }, { 6, "o" }, { 2, "oe" }, { 6, "r" }, { 8, "s" }, { 6, "t" }, { 12, "u" },
    { 2, "w" }, { 3, "y" }, { 6, "z" }, { 1, "s" },
} };

// Decodes one UTF-8 character at index and moves index past it; an invalid lead byte or a sequence
// cut off by the end of the text yields U+FFFD and advances by one byte only, so the caller always
// makes progress.
char32_t decode_next(std::string_view text, std::size_t& index)
{
    auto const lead = static_cast<unsigned char>(text[index]);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; anything else is handled as a single bad byte.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (index + length > text.size() || length == 1) {
        ++index;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    // The mask keeps the lead's payload bits; for "é" (C3 A9) the length is 2, the mask 0x1F gives
    // 0x03, and (0x03 << 6) | 0x29 is 0xE9.
    char32_t code_point = lead & (0xFF >> (length + 1));
    for (std::size_t offset = 1; offset < length; ++offset)
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[index + offset]) & 0x3F);
    index += length;
    return code_point;
}

// Encodes a code point back into 1 to 4 bytes, the inverse of decode_next for the values it
// produces.
void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// Walks the runs, moving first past each one; U+0106 falls after the six "a" code points, inside
// the eight that start at U+0106, and so folds to "c".
std::string_view extended_a_base(char32_t code_point)
{
    char32_t first = 0x100;
    for (auto const& run : LATIN_EXTENDED_A) {
        if (code_point < first + run.count)
            return run.base;
        first += run.count;
    }
    return {};
}

/// Lower-case for the scripts people name tables in most: Latin, Greek, Cyrillic.
char32_t lower(char32_t code_point)
{
    // Each range shifts by a fixed distance to its lower-case letters: 'A' (0x41) plus 32 is 'a'
    // (0x61), and 0x400 to 0x40F plus 80 lands on 0x450 to 0x45F.
    if (code_point >= 'A' && code_point <= 'Z')
        return code_point + 32;
    if (code_point >= 0x391 && code_point <= 0x3A9 && code_point != 0x3A2)
        return code_point + 32;
    if (code_point >= 0x410 && code_point <= 0x42F)
        return code_point + 32;
    if (code_point >= 0x400 && code_point <= 0x40F)
        return code_point + 80;
    return code_point;
}

bool is_white_space(char32_t code_point)
{
    return code_point == ' ' || (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0xA0 || code_point == 0x3000
        || (code_point >= 0x2000 && code_point <= 0x200A);
}

// Letters, digits and every byte of a multi-byte character count as word bytes, so punctuation and
// spaces split words while non-ASCII characters stay whole.
bool is_word_byte(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

} // namespace

std::string normalize_search_text(std::string_view text)
{
    std::string normalized;
    normalized.reserve(text.size());
    // Set by white space and written as one space only before the next visible character, so runs
    // collapse to one space and leading and trailing white space vanish; it is only set once
    // something has been written.
    bool pending_space = false;
    for (std::size_t index = 0; index < text.size();) {
        // Catalog texts are mostly ASCII, which needs neither decoding nor the letter tables.
        if (auto const byte = static_cast<unsigned char>(text[index]); byte < 0x80) {
            ++index;
            if (is_white_space(byte)) {
                pending_space = !normalized.empty();
                continue;
            }
            if (pending_space) {
                normalized.push_back(' ');
                pending_space = false;
            }
            normalized.push_back(static_cast<char>(lower(byte)));
            continue;
        }
        // lower() leaves U+00C0 to U+00DE as they are, which is why both halves of LATIN1_BASES
        // give lower-case bases.
        char32_t const code_point = lower(decode_next(text, index));
        if (is_white_space(code_point)) {
            pending_space = !normalized.empty();
            continue;
        }
        if (code_point >= 0x300 && code_point <= 0x36F)
            continue; // combining marks: the base letter alone is searched
        if (pending_space) {
            normalized.push_back(' ');
            pending_space = false;
        }
        std::string_view base;
        // A base of "*", or no base at all, keeps the character itself re-encoded; "Œ" becomes
        // "oe" and "Ł" becomes "l" through the run table.
        if (code_point >= 0xC0 && code_point <= 0xFF)
            base = LATIN1_BASES[code_point - 0xC0];
        else if (code_point >= 0x100 && code_point <= 0x17F)
            base = extended_a_base(code_point);
        if (!base.empty() && base != "*")
            normalized.append(base);
        else
            append_utf8(normalized, code_point);
    }
    return normalized;
}

// Returns byte offsets and lengths of each maximal run of word bytes; "main.track_id" gives main
// (0, 4), track (5, 5) and id (11, 2).
std::vector<WordSpan> word_spans(std::string_view normalized)
{
    std::vector<WordSpan> spans;
    std::size_t index = 0;
    while (index < normalized.size()) {
        if (!is_word_byte(static_cast<unsigned char>(normalized[index]))) {
            ++index;
            continue;
        }
        std::size_t const start = index;
        while (index < normalized.size() && is_word_byte(static_cast<unsigned char>(normalized[index])))
            ++index;
        spans.push_back({ static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(index - start) });
    }
    return spans;
}

std::vector<std::string> index_tokens(std::string_view normalized)
{
    std::vector<std::string> tokens;
    for (auto span : word_spans(normalized))
        tokens.emplace_back(normalized.substr(span.offset, span.length));
    return tokens;
}

// Grams run over the whole string, spaces included, and over bytes, so one may cut through a
// multi-byte character; text shorter than three bytes has none.
std::vector<std::uint32_t> index_grams(std::string_view normalized)
{
    std::vector<std::uint32_t> grams;
    if (normalized.size() < 3)
        return grams;
    grams.reserve(normalized.size() - 2);
    for (std::size_t index = 0; index + 3 <= normalized.size(); ++index) {
        // Packs three consecutive bytes into one 24-bit number, first byte highest: "aba" becomes
        // 0x616261.
        grams.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(normalized[index])) << 16
            | static_cast<std::uint32_t>(static_cast<unsigned char>(normalized[index + 1])) << 8
            | static_cast<unsigned char>(normalized[index + 2]));
    }
    // Sorted and deduplicated so each gram appears once however often the text repeats it; "abab"
    // yields two grams, not three.
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

} // namespace vesk_ui::search::provider
