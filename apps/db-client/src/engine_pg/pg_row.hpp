#pragma once

#include <expected>
#include <span>
#include <string>

#include <libpq-fe.h>

#include "query_result.hpp"
#include "pg_type.hpp"

namespace db_client {

/// The format a statement's results are fetched in: one for every column (libpq asks for one).
enum class PgFormat : int { Text = 0, Binary = 1 };

/// The format for a result with these column types: binary when the binary decoders read every
/// one of them, else text, in which every type reads as the server writes it.
PgFormat pg_result_format(std::span<PgType const> types);

/// Turns row `row` of a result fetched in `format` into cells, one per column, typed by `types`
/// (one per column, in column order). A binary value that cannot be decoded fails the row with
/// "error deserializing column " and its 0-based index; a text value never fails.
[[nodiscard]] std::expected<Row, std::string> convert_row(
    PGresult const* result, int row, std::span<PgType const> types, PgFormat format);

} // namespace db_client
