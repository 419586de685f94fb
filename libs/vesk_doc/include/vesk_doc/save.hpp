#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// The bytes of a document file holding the document compacted: one snapshot of its committed
/// changes, then the changes still waiting for their dependencies.
std::vector<std::uint8_t> save(Document const& doc);

/// A document, written by a fresh actor, holding the changes of a document file: a compacted
/// save, an append-only log, or a mix. A torn last record is ignored; anything that is not a
/// document file is refused (NotADocument), damage before the end too (Damaged).
[[nodiscard]] std::expected<Document, Error> load(std::span<std::uint8_t const> bytes);

} // namespace vesk_doc
