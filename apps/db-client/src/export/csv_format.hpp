#pragma once

#include <span>
#include <string>
#include <string_view>

#include "query_result.hpp"

namespace db_client {

/// How an export writes a NULL: as an empty field, or as the word NULL (which a reader can no
/// longer tell from the text "NULL").
enum class NullAs : unsigned char { Empty, Word };

/// True when a spreadsheet would read the text as a formula: after any leading white space and
/// control characters comes "=", "+", "-" or "@".
bool needs_formula_guard(std::string_view text);

/// Appends one text field: quoted, its quotes doubled, and an apostrophe before a text that
/// `needs_formula_guard`.
void append_csv_field(std::string& out, std::string_view text);

/// Appends one record of texts (the header), ending with a line feed; TSV passes a tab as
/// `separator`.
void append_csv_record(std::string& out, std::span<std::string const> fields, char separator = ',');

/// Appends one row of values exactly, ending with a line feed: numbers unquoted as the engine
/// read them (a decimal column's texts too, never guarded), floats in their shortest round-trip
/// form, NULL as `null_as` says and unquoted, texts as `append_csv_field` (so an empty text is
/// ""), binary values as unquoted hexadecimal digits. `kinds` may be shorter than the row.
void append_csv_row(std::string& out, std::span<CellValue const> cells, std::span<ValueKind const> kinds,
    NullAs null_as, char separator = ',');

/// A number cell's exact text: an integer's digits, a float's shortest round-trip text.
std::string number_text(CellValue const& cell);

} // namespace db_client
