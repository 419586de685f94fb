#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// PgNumeric: the exact decimal text of a binary numeric value ("123.45", "-5", "0.00",
/// "NaN", "Infinity", "-Infinity"), or nothing when the bytes are malformed.
std::optional<std::string> pg_numeric_text(std::string_view bytes);

} // namespace db_client
