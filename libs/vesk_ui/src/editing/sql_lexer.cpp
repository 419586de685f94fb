/*
 * Splits SQL text into highlight spans one line at a time. Block comments, strings, quoted names
 * and dollar-quoted bodies can run over line ends, so the open construct is carried between lines
 * in a LexState. lex_sql_line first finishes a construct carried in from the previous line, then
 * tokenizes the rest in code mode. The state a line returns is the one its next line must be lexed
 * with. Keywords are matched case-insensitively against a sorted upper-case table.
 */
#include "vesk_ui/editing/sql_lexer.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vesk_ui::editing {

namespace {

using Mode = LexState::Mode;

// Sorted, upper case: binary search after upper-casing the word.
constexpr std::string_view KEYWORDS[] { "ADD", "ALL", "ALTER", "ANALYZE", "AND", "ANY", "ARRAY",
    "AS", "ASC", "BEGIN", "BETWEEN", "BIGINT", "BOOLEAN", "BOTH", "BY", "CASCADE", "CASE", "CAST", "CHAR",
    "CHECK", "COLLATE", "COLUMN", "COMMIT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "DATABASE", "DATE", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DO",
    "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT", "EXECUTE", "EXISTS", "EXPLAIN", "FALSE", "FETCH", "FILTER",
    "FIRST", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GRANT", "GROUP", "HAVING", "IF", "ILIKE", "IN",
    "INDEX", "INNER", "INSERT", "INT", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS", "JOIN", "KEY", "LANGUAGE",
    "LAST", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "NATURAL", "NOT", "NULL", "NULLS", "NUMERIC", "OF",
    "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PRAGMA", "PRECISION", "PRIMARY",
    "PROCEDURE", "REAL", "RECURSIVE", "REFERENCES", "RENAME", "REPLACE", "RETURN", "RETURNING", "RETURNS", "REVOKE",
    "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SCHEMA", "SELECT", "SEQUENCE", "SET", "SHOW", "SIMILAR",
    "SMALLINT", "SOME", "TABLE", "TEMP", "TEMPORARY", "TEXT", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING",
    "TRANSACTION", "TRIGGER", "TRUE", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USE", "USING", "VACUUM", "VALUES",
    "VARCHAR", "VIEW", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT" };
// Checked at compile time so binary search stays valid as words are added.
static_assert(std::ranges::is_sorted(KEYWORDS));

bool is_identifier_start(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and up count as letters, so a name in a non-ASCII script lexes as one identifier.
    return byte >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// $ may continue an identifier but never start one; a leading $ is tried as a dollar quote or a
// parameter.
bool is_identifier_part(char c) { return is_identifier_start(c) || is_digit(c) || c == '$'; }

// Dot is left out here because it lexes as punctuation.
bool is_operator_char(char c) { return std::string_view("+-*/<>=!~^&|%@#:").find(c) != std::string_view::npos; }

bool is_punctuation(char c) { return std::string_view("(),;.[]{}").find(c) != std::string_view::npos; }

/// Scans one line, appending spans; `at` is the byte it has reached.
class LineLexer {
public:
    LineLexer(std::string_view line, std::vector<HighlightSpan>& spans)
        : m_line(line)
        , m_spans(spans)
    {
    }

    LexState run(LexState state)
    {
        // A construct carried in from the previous line is finished from byte 0 first; if it stays
        // open, the whole line is one span and the token loop never runs.
        if (state.mode != Mode::Code)
            state = continue_construct(std::move(state), 0);
        // The loop ends once a token opens a construct that reaches the line's end, returning that
        // construct's state.
        while (state.mode == Mode::Code && m_at < m_line.size())
            state = next_token();
        return state;
    }

private:
    bool starts(std::string_view text) const { return m_line.substr(m_at).starts_with(text); }
    // Spans store 32-bit offsets; moving m_at to the span end makes the next token start after it.
    void add(std::size_t start, std::size_t end, TokenKind kind)
    {
        m_spans.push_back({ std::uint32_t(start), std::uint32_t(end), kind });
        m_at = end;
    }

    LexState next_token();
    LexState continue_construct(LexState state, std::size_t start);
    std::size_t quoted_end(char quote, std::size_t from) const;
    std::size_t number_end(std::size_t from) const;
    std::size_t operator_end(std::size_t from) const;
    bool dollar_tag(std::size_t from, std::string& tag, std::size_t& after) const;

    std::string_view m_line;
    std::vector<HighlightSpan>& m_spans;
    std::size_t m_at = 0;
};

LexState LineLexer::next_token()
{
    std::size_t const start = m_at;
    char const c = m_line[start];
    // Whitespace advances with no span, so spans leave gaps.
    if (c == ' ' || c == '\t' || c == '\r') {
        ++m_at;
    } else if (starts("--")) {
        // A line comment runs to the line's end and carries nothing to the next line.
        add(start, m_line.size(), TokenKind::Comment);
    } else if (starts("/*")) {
        m_at += 2;
        return continue_construct({ Mode::BlockComment, {} }, start);
    } else if (c == '\'' || c == '"' || c == '`') {
        ++m_at;
        Mode const mode = c == '\'' ? Mode::String : c == '"' ? Mode::QuotedIdentifier : Mode::BacktickIdentifier;
        return continue_construct({ mode, {} }, start);
    } else if (std::string tag; c == '$' && dollar_tag(start, tag, m_at)) {
        return continue_construct({ Mode::DollarBody, std::move(tag) }, start);
    } else if (c == '$' && start + 1 < m_line.size() && is_digit(m_line[start + 1])) {
        std::size_t end = start + 1;
        while (end < m_line.size() && is_digit(m_line[end]))
            ++end;
        add(start, end, TokenKind::Parameter);
    } else if (is_digit(c) || (c == '.' && start + 1 < m_line.size() && is_digit(m_line[start + 1]))) {
        add(start, number_end(start), TokenKind::Number);
    } else if (is_identifier_start(c)) {
        std::size_t end = start;
        while (end < m_line.size() && is_identifier_part(m_line[end]))
            ++end;
        // The keyword test sees the whole word, so "SELECTED" stays an identifier.
        add(start, end, is_sql_keyword(m_line.substr(start, end - start)) ? TokenKind::Keyword : TokenKind::Identifier);
    } else if (c == '?') {
        add(start, start + 1, TokenKind::Parameter);
    } else if (is_punctuation(c)) {
        add(start, start + 1, TokenKind::Punctuation);
    } else if (is_operator_char(c)) {
        add(start, operator_end(start), TokenKind::Operator);
    } else {
        add(start, start + 1, TokenKind::Other);
    }
    return {};
}

// Finishes a comment, string, quoted name or dollar body that began at `start` (or on an
// earlier line), from m_at on; it either closes on this line or carries over.
LexState LineLexer::continue_construct(LexState state, std::size_t start)
{
    // npos means the construct does not close on this line.
    std::size_t end = std::string_view::npos;
    TokenKind kind = TokenKind::String;
    switch (state.mode) {
    case Mode::BlockComment: {
        std::size_t const close = m_line.find("*/", m_at);
        end = close == std::string_view::npos ? close : close + 2;
        kind = TokenKind::Comment;
        break;
    }
    case Mode::String: end = quoted_end('\'', m_at); break;
    case Mode::QuotedIdentifier:
        end = quoted_end('"', m_at);
        kind = TokenKind::QuotedIdentifier;
        break;
    case Mode::BacktickIdentifier:
        end = quoted_end('`', m_at);
        kind = TokenKind::QuotedIdentifier;
        break;
    case Mode::DollarBody: {
        // The closing delimiter repeats the tag: a body opened by $fn$ ends at the next $fn$, and
        // $$ at the next $$.
        std::string const close = "$" + state.tag + "$";
        std::size_t const found = m_line.find(close, m_at);
        end = found == std::string_view::npos ? found : found + close.size();
        break;
    }
    case Mode::Code: return state;
    }
    // Still open: the span runs to the line's end and the state is returned unchanged to carry on;
    // an empty continuation line adds no span.
    if (end == std::string_view::npos) {
        if (start < m_line.size())
            add(start, m_line.size(), kind);
        return state;
    }
    add(start, end, kind);
    // Closed constructs return to code mode.
    return {};
}

// Just past the closing quote, a doubled quote being part of the text; npos when the line ends first.
std::size_t LineLexer::quoted_end(char quote, std::size_t from) const
{
    // A doubled quote is skipped by searching two past it: in 'it''s' the search finds 3, skips
    // the pair, and stops at the quote at 6, returning 7.
    for (std::size_t at = m_line.find(quote, from); at != std::string_view::npos; at = m_line.find(quote, at + 2)) {
        if (at + 1 >= m_line.size() || m_line[at + 1] != quote)
            return at + 1;
    }
    return std::string_view::npos;
}

std::size_t LineLexer::number_end(std::size_t from) const
{
    std::size_t at = from;
    auto const digits = [&] {
        while (at < m_line.size() && is_digit(m_line[at]))
            ++at;
    };
    // starts reads from m_at, which equals from here. "0x" with no hex digits after it still gives
    // a two-byte number.
    if (starts("0x") || starts("0X")) {
        at += 2;
        while (at < m_line.size() && std::isxdigit(static_cast<unsigned char>(m_line[at])))
            ++at;
        return at;
    }
    digits();
    if (at < m_line.size() && m_line[at] == '.') {
        ++at;
        digits();
    }
    // An exponent is taken only when digits follow: "1e" lexes as number "1" then identifier "e",
    // while "1e+5" is one number.
    if (at < m_line.size() && (m_line[at] == 'e' || m_line[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < m_line.size() && (m_line[exponent] == '+' || m_line[exponent] == '-'))
            ++exponent;
        if (exponent < m_line.size() && is_digit(m_line[exponent])) {
            at = exponent;
            digits();
        }
    }
    return at;
}

// A run of operator characters, stopping before a comment opener.
std::size_t LineLexer::operator_end(std::size_t from) const
{
    // The first character is always included; in "1+--c" the operator is "+" and the comment
    // begins at "--".
    std::size_t at = from + 1;
    while (at < m_line.size() && is_operator_char(m_line[at])) {
        std::string_view const rest = m_line.substr(at);
        if (rest.starts_with("--") || rest.starts_with("/*"))
            break;
        ++at;
    }
    return at;
}

// $tag$ or $$ at `from`: the tag is an identifier that does not start with a digit.
bool LineLexer::dollar_tag(std::size_t from, std::string& tag, std::size_t& after) const
{
    std::size_t at = from + 1;
    if (at < m_line.size() && is_identifier_start(m_line[at])) {
        // A tag stops at the next $, and $$ gives an empty tag; "$1$" fails because 1 cannot start
        // a tag, so it lexes as parameter $1.
        while (at < m_line.size() && is_identifier_part(m_line[at]) && m_line[at] != '$')
            ++at;
    }
    if (at >= m_line.size() || m_line[at] != '$')
        return false;
    tag = std::string(m_line.substr(from + 1, at - from - 1));
    after = at + 1;
    return true;
}

} // namespace

bool is_sql_keyword(std::string_view word)
{
    // No table entry is longer than 20 bytes, so longer words are rejected before copying.
    if (word.size() > 20)
        return false;
    std::array<char, 20> upper {};
    for (std::size_t index = 0; index < word.size(); ++index) {
        char const c = word[index];
        // Only ASCII letters are folded; other bytes are compared unchanged.
        upper[index] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return std::ranges::binary_search(KEYWORDS, std::string_view(upper.data(), word.size()));
}

LexState lex_sql_line(std::string_view line, LexState state, std::vector<HighlightSpan>& spans)
{
    return LineLexer(line, spans).run(std::move(state));
}

} // namespace vesk_ui::editing
