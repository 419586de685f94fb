/*
 * Turns SQL text into tokens for the statement splitter and the read-only check, following the
 * quoting and comment rules of SQLite, PostgreSQL or MySQL. next() skips blanks and looks at the
 * first character, and the one after it, to choose a kind. It then asks one of the skip_ helpers
 * where that token ends and moves m_index there. The helpers only read, so m_index changes in
 * next() alone. token_at and is_keyword are free helpers built on the same rules.
 */
#include "sql_scanner.hpp"

namespace db_client {

namespace {

// Only these ASCII blanks separate tokens; every other byte, including the bytes of a multi-byte
// character, starts or continues a token.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word_start(char c)
{
    // Every byte of 0x80 or above counts, so UTF-8 letters in a name stay inside one word token.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// '$' may continue a word but not start one, so a$1 is one word, while $1 is left to the
// dollar-quote rules.
bool is_word_char(char c) { return is_word_start(c) || is_digit(c) || c == '$'; }

} // namespace

bool is_keyword(std::string_view word, std::string_view upper)
{
    // Words of different lengths never match, and the equal lengths keep the loop's index inside
    // both views.
    if (word.size() != upper.size())
        return false;
    for (std::size_t index = 0; index < word.size(); ++index) {
        char c = word[index];
        // Only the word is upper-cased, and only its ASCII letters; upper must already be written
        // in upper case.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[index])
            return false;
    }
    return true;
}

std::optional<SqlToken> token_at(std::string_view sql, std::size_t offset, SqlDialect dialect)
{
    SqlScanner scanner(sql, dialect);
    std::optional<SqlToken> last;
    while (auto const token = scanner.next()) {
        // The first token ending after offset either holds it or is the first one after it.
        // Example: in "SELECT x", offset 6 is the blank; SELECT ends at 6, not after it, so x (7
        // to 8) is returned.
        if (token->end > offset)
            return token;
        last = token;
    }
    // An offset past every token gives the last token, and text without tokens gives nothing.
    return last;
}

SqlScanner::SqlScanner(std::string_view sql, SqlDialect dialect)
    : m_sql(sql)
    , m_dialect(dialect)
{
}

std::optional<SqlToken> SqlScanner::next()
{
    while (m_index < m_sql.size() && is_blank(m_sql[m_index]))
        ++m_index;
    if (m_index >= m_sql.size())
        return std::nullopt;
    std::size_t const begin = m_index;
    char const c = m_sql[begin];
    // At the end of the text following is '\0', which none of the two-character checks below
    // accept.
    char const following = begin + 1 < m_sql.size() ? m_sql[begin + 1] : '\0';
    bool const mysql = m_dialect == SqlDialect::Mysql;
    // Every branch returns through this lambda, which moves m_index to the token's end so that the
    // next call resumes there.
    auto token = [&](SqlTokenKind kind, std::size_t end) {
        m_index = end;
        return SqlToken { kind, begin, end };
    };

    if (c == ';')
        return token(SqlTokenKind::Semicolon, begin + 1);
    if (c == '\'')
        return token(SqlTokenKind::String, skip_quoted(begin, '\'', mysql));
    // In MySQL a double-quoted text is a string with backslash escapes; in the other dialects it
    // is a quoted name, where only a doubled quote escapes.
    if (c == '"')
        return token(mysql ? SqlTokenKind::String : SqlTokenKind::QuotedName, skip_quoted(begin, '"', mysql));
    if (c == '`' && m_dialect != SqlDialect::Postgres)
        return token(SqlTokenKind::QuotedName, skip_quoted(begin, '`', false));
    if (c == '[' && m_dialect == SqlDialect::Sqlite)
        return token(SqlTokenKind::QuotedName, skip_quoted(begin, ']', false));
    // Tested before the symbol fallback, so "--" (or "#" in MySQL) starts a comment; the comment
    // stops before the newline, which the next call then skips as a blank.
    if (starts_line_comment())
        return token(SqlTokenKind::Comment, skip_line());
    if (c == '/' && following == '*') {
        bool const executable = mysql && begin + 2 < m_sql.size()
            && (m_sql[begin + 2] == '!' || m_sql.substr(begin + 2, 2) == "M!");
        return token(executable ? SqlTokenKind::ExecutableComment : SqlTokenKind::Comment, skip_block_comment(begin));
    }
    if (c == '$' && m_dialect == SqlDialect::Postgres) {
        if (auto end = skip_dollar_quoted(begin))
            return token(SqlTokenKind::String, *end);
        // A '$' that does not open a dollar quote, such as the parameter $1, becomes a
        // one-character symbol.
        return token(SqlTokenKind::Symbol, begin + 1);
    }
    if (is_word_start(c)) {
        // E'…' is PostgreSQL's string with backslash escapes.
        if (m_dialect == SqlDialect::Postgres && (c == 'E' || c == 'e') && following == '\'')
            return token(SqlTokenKind::String, skip_quoted(begin + 1, '\'', true));
        return token(SqlTokenKind::Word, skip_word(begin));
    }
    // A digit, or a dot followed by a digit as in .5, starts a number that runs over letters,
    // digits, '$' and dots, so 1e10, 0x1F and 1.2.3 each make one token.
    if (is_digit(c) || (c == '.' && is_digit(following))) {
        std::size_t end = begin + 1;
        while (end < m_sql.size() && (is_word_char(m_sql[end]) || m_sql[end] == '.'))
            ++end;
        return token(SqlTokenKind::Number, end);
    }
    // Every other character, parentheses and operators included, becomes a one-character symbol.
    return token(SqlTokenKind::Symbol, begin + 1);
}

std::size_t SqlScanner::skip_quoted(std::size_t start, char close, bool backslash_escapes) const
{
    // Starts just after the opening quote at start.
    std::size_t index = start + 1;
    while (index < m_sql.size()) {
        char const c = m_sql[index];
        if (backslash_escapes && c == '\\') {
            // A backslash skips itself and the next byte, so \' does not close the string; index
            // may pass the end, and then the loop stops and the size is returned.
            index += 2;
        } else if (c != close) {
            ++index;
        } else if (index + 1 < m_sql.size() && m_sql[index + 1] == close) {
            // A closing quote written twice stands for itself.
            index += 2;
        } else {
            return index + 1;
        }
    }
    // A quote that is never closed runs to the end of the text.
    return m_sql.size();
}

std::size_t SqlScanner::skip_block_comment(std::size_t start) const
{
    // PostgreSQL nests block comments; the others end at the first "*/".
    bool const nests = m_dialect == SqlDialect::Postgres;
    std::size_t depth = 1;
    std::size_t index = start + 2;
    // Stops one byte short of the end so that every pair read stays inside the text; an unclosed
    // comment runs to the end.
    while (index + 1 < m_sql.size()) {
        if (m_sql[index] == '*' && m_sql[index + 1] == '/') {
            index += 2;
            if (--depth == 0)
                return index;
        } else if (nests && m_sql[index] == '/' && m_sql[index + 1] == '*') {
            index += 2;
            ++depth;
        } else {
            ++index;
        }
    }
    return m_sql.size();
}

std::size_t SqlScanner::skip_line() const
{
    // Searches from m_index, which is still the comment's start here; the result is the newline's
    // position, so the newline stays outside the comment.
    std::size_t const end = m_sql.find('\n', m_index);
    return end == std::string_view::npos ? m_sql.size() : end;
}

bool SqlScanner::starts_line_comment() const
{
    // next() has already checked that m_index lies inside the text.
    char const c = m_sql[m_index];
    if (m_dialect == SqlDialect::Mysql && c == '#')
        return true;
    if (c != '-' || m_index + 1 >= m_sql.size() || m_sql[m_index + 1] != '-')
        return false;
    // MySQL wants a blank or control character after "--": "--1" is two minus signs.
    if (m_dialect != SqlDialect::Mysql || m_index + 2 >= m_sql.size())
        return true;
    // Example: "-- x" and "--" followed by a tab start comments, "--1" does not; "--" at the very
    // end of the text also starts one.
    return static_cast<unsigned char>(m_sql[m_index + 2]) <= ' ';
}

std::optional<std::size_t> SqlScanner::skip_dollar_quoted(std::size_t start) const
{
    // $tag$…$tag$ with an empty tag or a name's characters ($1 is a parameter, not a quote).
    std::size_t index = start + 1;
    // The tag is empty, or a letter, underscore or high byte followed by letters and digits.
    if (index < m_sql.size() && is_word_start(m_sql[index])) {
        while (index < m_sql.size() && (is_word_start(m_sql[index]) || is_digit(m_sql[index])))
            ++index;
    }
    // Without a '$' closing the tag, as in $1 or "$a b", there is no dollar quote here.
    if (index >= m_sql.size() || m_sql[index] != '$')
        return std::nullopt;
    // The tag includes both dollar signs: for $fn$ body $fn$ the tag is $fn$, and $$ gives the tag
    // $$; the string ends after the next copy of the tag, or at the end of the text when there is
    // none.
    std::string_view const tag = m_sql.substr(start, index + 1 - start);
    std::size_t const close = m_sql.find(tag, index + 1);
    return close == std::string_view::npos ? m_sql.size() : close + tag.size();
}

std::size_t SqlScanner::skip_word(std::size_t start) const
{
    // next() has already checked that start holds a word-start character.
    std::size_t end = start + 1;
    while (end < m_sql.size() && is_word_char(m_sql[end]))
        ++end;
    return end;
}

} // namespace db_client
