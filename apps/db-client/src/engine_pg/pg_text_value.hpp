#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cell_value.hpp"
#include "pg_type.hpp"

namespace db_client {

/// One text-format result value of a column of type `type` as a cell. A type the binary
/// decoders know gives exactly the cell its binary form would give (the text is read back into
/// that form first), so a result read as text shows the same as one read in binary; any other
/// type, and a text that does not read back, shows the server's text. `text` is nothing for NULL.
/// Expects the session's DateStyle ISO and IntervalStyle postgres.
CellValue pg_text_cell_value(PgType const& type, std::optional<std::string_view> text);

/// The binary form of the text of a scalar of a type the binary decoders know, or nothing when
/// the text does not read back (or the type has no such form here).
std::optional<std::string> pg_binary_from_text(PgOid oid, std::string_view text);

} // namespace db_client
