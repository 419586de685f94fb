#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "query_result.hpp"

namespace db_client {

/// The display order of a result's rows: result order, or stably sorted by the cells of `column`
/// (reversed when descending, ties keeping result order). Cells order as: missing (a short row),
/// then NULL, then numbers by value with NaN after every other number, then everything else by
/// its Unicode lower-cased display text, byte by byte. In a decimal column numbers and the texts
/// that read as decimals order exactly by value. A column no row reaches sorts nothing.
std::vector<std::size_t> display_order(QueryResult const& result, std::optional<std::size_t> column, bool ascending);

} // namespace db_client
