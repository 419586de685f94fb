#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sql_scanner.hpp"

namespace db_client {

/// One statement of a script, as byte offsets into it. Comments before the statement and its
/// terminating semicolon are outside [begin, end).
struct StatementRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    /// Just past the semicolon that ends the statement, or `end` when none does.
    std::size_t terminator_end = 0;

    bool operator==(StatementRange const&) const = default;
};

/// The statements of a script in order; pieces holding only blanks and comments are left out.
/// A semicolon inside quotes, comments, dollar quotes or the BEGIN … END body of CREATE
/// TRIGGER, FUNCTION or PROCEDURE does not end a statement.
std::vector<StatementRange> split_statements(std::string_view sql, SqlDialect dialect);

/// The statement the caret at byte `caret` stands in: the one whose text or terminator it
/// touches; in the blanks between two statements, the one before when the caret is still on
/// its last line, else the one after; past the last statement, the last. Nothing when there
/// are no statements.
std::optional<std::size_t> statement_at(std::span<StatementRange const> statements, std::string_view sql, std::size_t caret);

} // namespace db_client
