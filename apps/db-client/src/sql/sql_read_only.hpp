#pragma once

#include <string_view>

#include "sql_scanner.hpp"

namespace db_client {

/// Whether one statement is known to only read, by an allow-list: SELECT, WITH, VALUES and
/// TABLE without INSERT, UPDATE, DELETE, MERGE, INTO or a row lock (FOR UPDATE/SHARE, LOCK IN
/// SHARE MODE); SHOW; DESCRIBE/DESC; EXPLAIN without ANALYZE; PRAGMA forms that only report.
/// Anything else, an empty statement and MySQL's executable comments may change data.
bool is_read_only_statement(std::string_view statement, SqlDialect dialect);

/// Whether the text must be confirmed before it runs: it holds no statement, or one that is not
/// known to only read.
bool needs_confirmation(std::string_view sql, SqlDialect dialect);

} // namespace db_client
