#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "query_result.hpp"

namespace db_client {

/// Appends `text` as a JSON string: quotes, backslashes and control characters escaped.
void append_json_string(std::string& out, std::string_view text);

/// The keys of a result's objects: the column names, a repeated name followed by "_2", "_3", …
/// so that no object holds one key twice.
std::vector<std::string> json_keys(std::span<std::string const> columns);

/// Appends one row as a JSON object of `keys`: integers and floats as numbers (a float that is
/// not finite as its text), a decimal column's texts as numbers when a double holds them
/// exactly as written (else as strings), NULL as null, texts as strings, binary values as
/// strings of hexadecimal digits.
void append_json_object(
    std::string& out, std::span<std::string const> keys, std::span<CellValue const> cells, std::span<ValueKind const> kinds);

} // namespace db_client
