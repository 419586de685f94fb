#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace vesk_doc::bench {

/// One edit of a recorded editing trace: delete `deleted` characters at position, then insert.
struct TracePatch {
    std::uint32_t position = 0;
    std::uint32_t deleted = 0;
    std::string inserted;
};

struct EditingTrace {
    std::vector<TracePatch> patches;
    std::string end_content;
};

/// Reads a gzip'd JSON editing trace ({"endContent", "txns": [{"patches": [[pos, del, ins]]}]}).
[[nodiscard]] std::expected<EditingTrace, std::string> read_editing_trace(std::string const& path);

} // namespace vesk_doc::bench
