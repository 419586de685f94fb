#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine.hpp"
#include "query_result.hpp"

namespace db_client {

/// Appends `identifier` quoted as `engine` quotes names: "name" (PostgreSQL, SQLite) or `name`
/// (MySQL), the quote character doubled inside.
void append_sql_identifier(std::string& out, std::string_view identifier, Engine engine);

/// Appends `text` as a string literal `engine` reads back unchanged: quotes doubled, and for
/// MySQL (whose strings take backslash escapes) backslashes and NUL escaped as well.
void append_sql_string(std::string& out, std::string_view text, Engine engine);

/// Appends one "INSERT INTO <table> (<columns>) VALUES (…);" line for the row, its names and
/// values quoted by `engine`'s rules: numbers as read (a float that is not finite as a
/// string), NULL as NULL, texts as string literals, binary values as X'…' (PostgreSQL:
/// '\x…'::bytea).
void append_sql_insert(std::string& out, std::string_view table, std::span<std::string const> columns,
    std::span<CellValue const> cells, std::span<ValueKind const> kinds, Engine engine);

} // namespace db_client
