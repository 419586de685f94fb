/*
 * Finds where a server-reported error sits in the editor text. The error offset is relative to the
 * failed statement's SQL, so the token there is located within that SQL and then shifted by the
 * statement's offset in the text.
 */
#include "failure_place.hpp"

namespace db_client {

bool stands_in(std::string_view text, StatementFailure const& failure)
{
    auto const& statement = failure.statement;
    // The size check comes first, so substr never gets an offset past the end when the text has
    // since shrunk.
    return statement.offset <= text.size() && text.substr(statement.offset).starts_with(statement.sql);
}

std::optional<std::pair<std::size_t, std::size_t>> failure_place(
    std::string_view text, StatementFailure const& failure, SqlDialect dialect)
{
    if (!failure.error_offset || !stands_in(text, failure))
        return std::nullopt;
    auto const token = token_at(failure.statement.sql, *failure.error_offset, dialect);
    if (!token)
        return std::nullopt;
    std::size_t const base = failure.statement.offset;
    return std::pair { base + token->begin, base + token->end };
}

} // namespace db_client
