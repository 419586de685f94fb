#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// Every applied change of a document in one compact, columnar block. Changes are not stored as
/// bytes: each is rebuilt on load and hashed again, and the rebuilt heads must match the stored
/// ones.
std::vector<std::uint8_t> encode_snapshot(Document const& doc);

/// Applies the changes of a snapshot block to a document (normally an empty one).
[[nodiscard]] std::expected<void, Error> apply_snapshot(Document& doc, std::span<std::uint8_t const> bytes);

} // namespace vesk_doc
