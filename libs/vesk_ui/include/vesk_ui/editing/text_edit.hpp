#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace vesk_ui::editing {

/// Replace `removed` bytes at byte `offset` with `inserted` (UTF-8).
struct TextEdit {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::string inserted;

    bool operator==(TextEdit const&) const = default;
};

/// A selection as byte offsets: `head` is where the caret is, `anchor` the end that stays put
/// while the selection is extended. Empty when both are equal.
struct Selection {
    std::size_t anchor = 0;
    std::size_t head = 0;

    static Selection caret(std::size_t offset) { return { offset, offset }; }
    std::size_t start() const { return std::min(anchor, head); }
    std::size_t end() const { return std::max(anchor, head); }
    bool is_empty() const { return anchor == head; }

    bool operator==(Selection const&) const = default;
};

/// Where `offset` lands after `edit`: before the edit it stays; inside or right after the
/// replaced bytes it moves behind the inserted text, so it keeps to the character it stood
/// before (or to the first one that survived).
inline std::size_t map_offset(std::size_t offset, std::size_t edit_offset, std::size_t removed, std::size_t inserted)
{
    if (offset < edit_offset)
        return offset;
    return std::max(offset, edit_offset + removed) - removed + inserted;
}

inline std::size_t map_offset(std::size_t offset, TextEdit const& edit)
{
    return map_offset(offset, edit.offset, edit.removed, edit.inserted.size());
}

inline Selection map_selection(Selection selection, TextEdit const& edit)
{
    return { map_offset(selection.anchor, edit), map_offset(selection.head, edit) };
}

} // namespace vesk_ui::editing
