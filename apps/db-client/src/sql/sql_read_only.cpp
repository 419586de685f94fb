#include "sql_read_only.hpp"

#include <array>
#include <vector>

#include "sql_statements.hpp"

namespace db_client {

namespace {

/// A statement's tokens without its comments.
struct Significant {
    // Tokens in scan order with Comment tokens already removed, so an index counts only the tokens
    // that matter.
    std::vector<SqlToken> tokens;
    // The whole text that the token offsets point into; text() cuts each token out of it.
    std::string_view sql;

    std::string_view text(std::size_t index) const
    {
        return sql.substr(tokens[index].begin, tokens[index].end - tokens[index].begin);
    }
    bool is_word(std::size_t index, std::string_view upper) const
    {
        // The bounds test is here, so callers may look ahead with index + 1 or index + 2 without
        // checking the size first.
        return index < tokens.size() && tokens[index].kind == SqlTokenKind::Word && is_keyword(text(index), upper);
    }
    bool is_symbol(std::size_t index, char symbol) const
    {
        // Comparing the first character is enough, because the scanner makes every Symbol token
        // exactly one character long.
        return index < tokens.size() && tokens[index].kind == SqlTokenKind::Symbol && text(index)[0] == symbol;
    }
};

// True when the token at index is any of the words; N comes from the array, so each word list
// keeps its own size.
template<std::size_t N>
bool is_any_word(Significant const& statement, std::size_t index, std::array<std::string_view, N> const& words)
{
    for (auto word : words)
        if (statement.is_word(index, word))
            return true;
    return false;
}

/// A query that writes through a data-changing CTE, INTO or a row lock.
bool has_writing_clause(Significant const& statement)
{
    // Any of these words anywhere in the query counts, so a SELECT holding a data-changing CTE, or
    // SELECT … INTO, is refused.
    static constexpr std::array<std::string_view, 5> WRITES { "INSERT", "UPDATE", "DELETE", "MERGE", "INTO" };
    // Words that may follow FOR in a row lock: FOR UPDATE, FOR SHARE, FOR NO KEY UPDATE and FOR
    // KEY SHARE.
    static constexpr std::array<std::string_view, 4> LOCKS { "UPDATE", "SHARE", "NO", "KEY" };
    for (std::size_t index = 0; index < statement.tokens.size(); ++index) {
        if (is_any_word(statement, index, WRITES))
            return true;
        if (statement.is_word(index, "FOR") && is_any_word(statement, index + 1, LOCKS))
            return true;
        // LOCK IN SHARE MODE.
        if (statement.is_word(index, "LOCK") && statement.is_word(index + 1, "IN"))
            return true;
    }
    return false;
}

// EXPLAIN ANALYZE runs the statement it explains, so either spelling anywhere in the statement
// makes it count as not read-only.
bool names_analyze(Significant const& statement)
{
    for (std::size_t index = 0; index < statement.tokens.size(); ++index)
        if (statement.is_word(index, "ANALYZE") || statement.is_word(index, "ANALYSE"))
            return true;
    return false;
}

/// "PRAGMA [schema.]name" reads a setting; with "(argument)" only the listing and checking
/// pragmas read. "= value" always writes, and a few bare pragmas do work of their own.
bool is_reporting_pragma(Significant const& statement, std::size_t name_index)
{
    static constexpr std::array<std::string_view, 4> ACTING { "OPTIMIZE", "WAL_CHECKPOINT", "INCREMENTAL_VACUUM", "SHRINK_MEMORY" };
    static constexpr std::array<std::string_view, 10> LISTING { "TABLE_INFO", "TABLE_XINFO", "TABLE_LIST", "INDEX_LIST",
        "INDEX_INFO", "INDEX_XINFO", "FOREIGN_KEY_LIST", "FOREIGN_KEY_CHECK", "INTEGRITY_CHECK", "QUICK_CHECK" };
    if (statement.is_symbol(name_index + 1, '.'))
        name_index += 2;
    // A missing name, or a name that is not a word, is never treated as reporting.
    if (name_index >= statement.tokens.size() || statement.tokens[name_index].kind != SqlTokenKind::Word)
        return false;
    std::size_t const after = name_index + 1;
    if (after == statement.tokens.size())
        return !is_any_word(statement, name_index, ACTING);
    return statement.is_symbol(after, '(') && is_any_word(statement, name_index, LISTING);
}

Significant significant_tokens(std::string_view sql, SqlDialect dialect)
{
    // Keeps the text view so that token offsets can later be turned back into words.
    Significant statement { {}, sql };
    SqlScanner scanner(sql, dialect);
    while (auto token = scanner.next()) {
        if (token->kind != SqlTokenKind::Comment)
            statement.tokens.push_back(*token);
    }
    return statement;
}

} // namespace

bool is_read_only_statement(std::string_view sql, SqlDialect dialect)
{
    Significant const statement = significant_tokens(sql, dialect);
    // What follows a semicolon would be a second statement; an executable comment may hide one.
    for (std::size_t index = 0; index < statement.tokens.size(); ++index) {
        auto const kind = statement.tokens[index].kind;
        // A semicolon as the very last token is allowed, since it only ends this statement; any
        // token after it would be a second statement.
        if (kind == SqlTokenKind::ExecutableComment
            || (kind == SqlTokenKind::Semicolon && index + 1 < statement.tokens.size()))
            return false;
    }
    std::size_t first = 0;
    // Skips leading parentheses, as in ((SELECT 1)), so the first word decides.
    while (statement.is_symbol(first, '('))
        ++first;
    static constexpr std::array<std::string_view, 4> QUERIES { "SELECT", "WITH", "VALUES", "TABLE" };
    static constexpr std::array<std::string_view, 3> DESCRIBES { "SHOW", "DESCRIBE", "DESC" };
    // Example: WITH t AS (DELETE FROM x RETURNING *) SELECT * FROM t starts with WITH but holds
    // DELETE, so this returns false.
    if (is_any_word(statement, first, QUERIES))
        return !has_writing_clause(statement);
    if (is_any_word(statement, first, DESCRIBES))
        return true;
    if (statement.is_word(first, "EXPLAIN"))
        return !names_analyze(statement);
    if (statement.is_word(first, "PRAGMA"))
        return is_reporting_pragma(statement, first + 1);
    // Every other first word is not known to only read, and so is a statement with no tokens.
    return false;
}

bool needs_confirmation(std::string_view sql, SqlDialect dialect)
{
    auto const statements = split_statements(sql, dialect);
    // Text holding only blanks and comments yields no statements and still needs confirmation.
    if (statements.empty())
        return true;
    for (auto const& statement : statements) {
        // Each range stops before its terminating semicolon, so a semicolon still inside one comes
        // from a body that split_statements kept together, and it is refused.
        if (!is_read_only_statement(sql.substr(statement.begin, statement.end - statement.begin), dialect))
            return true;
    }
    return false;
}

} // namespace db_client
