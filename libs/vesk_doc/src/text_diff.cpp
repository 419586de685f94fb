#include "vesk_doc/text_diff.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document_impl.hpp"
#include "utf8.hpp"

namespace vesk_doc {

namespace {

std::uint64_t word_at(std::string_view text, std::size_t offset)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + offset, sizeof word);
    return word;
}

// Both compare eight bytes at a time: the texts are often a megabyte that differs in a character.
std::size_t common_prefix(std::string_view a, std::string_view b)
{
    std::size_t const shorter = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at + 8 <= shorter && word_at(a, at) == word_at(b, at))
        at += 8;
    while (at < shorter && a[at] == b[at])
        ++at;
    return at;
}

std::size_t common_suffix(std::string_view a, std::string_view b)
{
    std::size_t const shorter = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at + 8 <= shorter && word_at(a, a.size() - at - 8) == word_at(b, b.size() - at - 8))
        at += 8;
    while (at < shorter && a[a.size() - 1 - at] == b[b.size() - 1 - at])
        ++at;
    return at;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

// Both texts are valid UTF-8, so where their bytes agree a character starts in one exactly where
// it starts in the other.
TextDifference enclosing_difference(std::string_view before, std::string_view after)
{
    std::size_t prefix = common_prefix(before, after);
    while (prefix < before.size() && is_continuation(before[prefix]))
        --prefix;
    std::size_t suffix = std::min(common_suffix(before, after), std::min(before.size(), after.size()) - prefix);
    while (suffix > 0 && is_continuation(before[before.size() - suffix]))
        --suffix;
    return { prefix, before.size() - prefix - suffix, after.size() - prefix - suffix };
}

// The difference is found on the bytes and only its two ends become character positions.
std::expected<void, Error> splice_text_diffed(Document& doc, ObjId text, std::string_view new_text)
{
    if (!utf8::count_scalars(new_text))
        return std::unexpected(Error { ErrorKind::InvalidText, "the text is not valid UTF-8" });
    auto current = doc.text(text);
    if (!current)
        return std::unexpected(current.error());
    std::string_view const before = *current;
    TextDifference const difference = enclosing_difference(before, new_text);
    if (difference.removed == 0 && difference.inserted == 0)
        return {};
    std::size_t const position = *utf8::count_scalars(before.substr(0, difference.offset));
    std::size_t const deleted = *utf8::count_scalars(before.substr(difference.offset, difference.removed));
    auto spliced
        = doc.splice_text(text, position, deleted, new_text.substr(difference.offset, difference.inserted));
    if (!spliced)
        return spliced;
    // The text is now new_text: the next read, which a diffed splice is often followed by,
    // need not walk the elements to find that out.
    auto const& impl = DocumentAccess::of(doc);
    std::get<TextObject>(*impl.objects.find(*impl.resolve(text))).content = std::string(new_text);
    return {};
}

} // namespace vesk_doc
