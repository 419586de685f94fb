#include "vesk_doc/text_diff.hpp"

#include <algorithm>
#include <string>

#include "utf8.hpp"

namespace vesk_doc {

namespace {

std::u32string scalars_of(std::string_view text)
{
    std::u32string scalars;
    scalars.reserve(text.size());
    for (std::size_t position = 0; position < text.size();)
        scalars.push_back(utf8::next_scalar(text, position));
    return scalars;
}

} // namespace

std::expected<void, Error> splice_text_diffed(Document& doc, ObjId text, std::string_view new_text)
{
    if (!utf8::count_scalars(new_text))
        return std::unexpected(Error { ErrorKind::InvalidText, "the text is not valid UTF-8" });
    auto current_text = doc.text(text);
    if (!current_text)
        return std::unexpected(current_text.error());
    std::u32string current = scalars_of(*current_text);
    std::u32string wanted = scalars_of(new_text);
    std::size_t prefix
        = std::mismatch(current.begin(), current.end(), wanted.begin(), wanted.end()).first - current.begin();
    std::size_t longest_suffix = std::min(current.size(), wanted.size()) - prefix;
    std::size_t suffix = std::mismatch(current.rbegin(), current.rbegin() + static_cast<std::ptrdiff_t>(longest_suffix),
                             wanted.rbegin())
                             .first
        - current.rbegin();
    std::size_t deleted = current.size() - prefix - suffix;
    std::string inserted;
    for (std::size_t index = prefix; index < wanted.size() - suffix; ++index)
        utf8::append_scalar(inserted, wanted[index]);
    if (deleted == 0 && inserted.empty())
        return {};
    return doc.splice_text(text, prefix, deleted, inserted);
}

} // namespace vesk_doc
