#pragma once

#include <expected>
#include <span>
#include <string>

#include <libpq-fe.h>

#include "query_result.hpp"
#include "pg_type.hpp"

namespace db_client {

/// Turns row `row` of a binary-format result into cells, one per column, typed by `types`
/// (one per column, in column order). A value that cannot be decoded fails the row with
/// "error deserializing column " and its 0-based index.
[[nodiscard]] std::expected<Row, std::string> convert_row(PGresult const* result, int row, std::span<PgType const> types);

} // namespace db_client
