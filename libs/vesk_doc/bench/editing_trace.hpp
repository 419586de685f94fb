#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_doc::bench {

/// One edit of a recorded editing trace: delete `deleted` characters at position, then insert
/// the trace's inserted text [text_begin, text_begin + text_length).
struct TracePatch {
    std::uint32_t position = 0;
    std::uint32_t deleted = 0;
    std::uint32_t text_begin = 0;
    std::uint32_t text_length = 0;
};

/// Kept compact (16 bytes a patch) so that it weighs little beside the document it is replayed into.
struct EditingTrace {
    std::vector<TracePatch> patches;
    std::string inserted_text;
    std::string end_content;

    std::string_view inserted(TracePatch const& patch) const
    {
        return std::string_view(inserted_text).substr(patch.text_begin, patch.text_length);
    }
};

/// Reads a gzip'd JSON editing trace ({"endContent", "txns": [{"patches": [[pos, del, ins]]}]}).
[[nodiscard]] std::expected<EditingTrace, std::string> read_editing_trace(std::string const& path);

} // namespace vesk_doc::bench
