#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cell_value.hpp"

namespace db_client {

/// True when a spreadsheet would read the text as a formula: after any leading white space and
/// control characters comes "=", "+", "-" or "@".
bool needs_formula_guard(std::string_view text);

/// Appends one field: quoted, its quotes doubled, and an apostrophe before a text that
/// `needs_formula_guard`.
void append_csv_field(std::string& out, std::string_view text);

/// Appends one record of texts (the header), ending with a line feed.
void append_csv_record(std::string& out, std::span<std::string const> fields);
/// Appends one record of cells written as their display text, ending with a line feed.
void append_csv_record(std::string& out, std::span<CellValue const> cells);

} // namespace db_client
