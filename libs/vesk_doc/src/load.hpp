#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "records.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// Applies intact records (changes and snapshots) to a document. A refused record does not stop
/// the others; the first error is returned.
[[nodiscard]] std::expected<void, Error> apply_records(Document& doc, std::vector<records::Record> const& records);

/// Applies the records of a whole document file and returns the length of its intact part.
[[nodiscard]] std::expected<std::size_t, Error> load_file(Document& doc, std::span<std::uint8_t const> bytes);

/// A change record for each committed change of the document from index `from` on.
std::vector<std::uint8_t> change_records(Document const& doc, std::size_t from);

} // namespace vesk_doc
