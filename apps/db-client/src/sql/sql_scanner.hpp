#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace db_client {

/// The quoting and comment rules of one database's SQL.
enum class SqlDialect : std::uint8_t { Sqlite, Postgres, Mysql };

enum class SqlTokenKind : std::uint8_t {
    /// A keyword or an unquoted name.
    Word,
    /// "name", `name` (MySQL, SQLite) or [name] (SQLite).
    QuotedName,
    /// '…', E'…' and $tag$…$tag$ (PostgreSQL), "…" (MySQL).
    String,
    Number,
    Comment,
    /// MySQL's "/*!…*/" and "/*M!…*/": the server runs what is inside.
    ExecutableComment,
    Semicolon,
    /// Any other character: operators, parentheses, parameters.
    Symbol,
};

/// A token's kind and byte range in the scanned text.
struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Symbol;
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(SqlToken const&) const = default;
};

/// Reads SQL one token at a time, skipping the blanks between tokens. Quotes and comments that
/// are never closed run to the end of the text. Every marker is ASCII, so a multi-byte
/// character is never split. The text must outlive the scanner.
class SqlScanner {
public:
    SqlScanner(std::string_view sql, SqlDialect dialect);

    /// The next token, or nothing at the end of the text.
    std::optional<SqlToken> next();

private:
    std::size_t skip_quoted(std::size_t start, char close, bool backslash_escapes) const;
    std::size_t skip_block_comment(std::size_t start) const;
    std::size_t skip_line() const;
    std::optional<std::size_t> skip_dollar_quoted(std::size_t start) const;
    std::size_t skip_word(std::size_t start) const;
    bool starts_line_comment() const;

    std::string_view m_sql;
    std::size_t m_index = 0;
    SqlDialect m_dialect;
};

/// The token a server's error position points at: the one holding byte `offset`, else the
/// first after it, else the last (a position past the end means the text ended too soon).
/// Nothing when the text holds no token.
std::optional<SqlToken> token_at(std::string_view sql, std::size_t offset, SqlDialect dialect);

/// Whether a word token is `upper` (ASCII, any case).
bool is_keyword(std::string_view word, std::string_view upper);

} // namespace db_client
