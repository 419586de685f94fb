#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "session.hpp"
#include "sql_scanner.hpp"
#include "sql_statements.hpp"

namespace db_client {

enum class RunScope : std::uint8_t {
    /// Run: the selection, else the only statement, else the statement under the caret.
    Statement,
    /// Run script: the selection's statements, else every statement of the text.
    Script,
};

/// The statements Run takes from the editor's text, each with its offset in the text. A
/// selection (`anchor` ≠ `head`) is split on its own; the caret is `head`. Empty when the text
/// (or the selection) holds no statement.
std::vector<ScriptStatement> statements_to_run(
    std::string_view text, std::size_t anchor, std::size_t head, SqlDialect dialect, RunScope scope);

/// The statement Run would take, as a byte range of `text` split into `statements`, while the
/// caret stands in one of several and nothing is selected; nothing otherwise.
std::optional<std::pair<std::size_t, std::size_t>> statement_to_mark(
    std::span<StatementRange const> statements, std::string_view text, std::size_t anchor, std::size_t head);

} // namespace db_client
