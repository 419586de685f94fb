/*
 * Picks the statements Run executes from the editor text and the caret or selection, and the
 * statement range to highlight. Statement ranges are found in the chosen source and mapped back to
 * offsets in the whole text.
 */
#include "run_pick.hpp"

#include <algorithm>

#include "sql_statements.hpp"

namespace db_client {

std::vector<ScriptStatement> statements_to_run(
    std::string_view text, std::size_t anchor, std::size_t head, SqlDialect dialect, RunScope scope)
{
    // Both ends are clamped to the text. For example, anchor 10 and head 4 on an 8-byte text give
    // start 4 and end 8.
    std::size_t const start = std::min({ anchor, head, text.size() });
    std::size_t const end = std::min(std::max(anchor, head), text.size());
    bool const selected = start != end;
    std::string_view const source = selected ? text.substr(start, end - start) : text;
    // The ranges from split_statements are relative to source; base maps them back into the whole
    // text.
    std::size_t const base = selected ? start : 0;
    auto const ranges = split_statements(source, dialect);
    auto statement = [&](StatementRange const& range) {
        return ScriptStatement { std::string(source.substr(range.begin, range.end - range.begin)), base + range.begin };
    };
    std::vector<ScriptStatement> picked;
    if (selected || scope == RunScope::Script) {
        for (auto const& range : ranges)
            picked.push_back(statement(range));
        return picked;
    }
    // With no selection, Statement scope takes only the statement that statement_at finds at the
    // caret. When it finds none, the result is empty.
    if (auto const index = statement_at(ranges, source, std::min(head, text.size())))
        picked.push_back(statement(ranges[*index]));
    return picked;
}

std::optional<std::pair<std::size_t, std::size_t>> statement_to_mark(
    std::span<StatementRange const> statements, std::string_view text, std::size_t anchor, std::size_t head)
{
    // A mark is shown only for a bare caret among two or more statements; with one statement there
    // is nothing to single out.
    if (anchor != head || statements.size() < 2)
        return std::nullopt;
    auto const index = statement_at(statements, text, std::min(head, text.size()));
    if (!index)
        return std::nullopt;
    return std::pair { statements[*index].begin, statements[*index].end };
}

} // namespace db_client
