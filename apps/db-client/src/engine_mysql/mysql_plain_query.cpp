/*
 * Decides whether a statement only reads by looking at its first keyword. Leading blanks, comments
 * and opening parentheses are stripped first. The first run of word characters is then compared,
 * ignoring ASCII case, against a fixed list of reading keywords.
 */
#include "mysql_plain_query.hpp"

#include <array>

namespace db_client {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Skips blanks, comments and "(" from the front. False when an executable comment or an
/// unterminated comment is met.
bool skip_to_first_word(std::string_view& sql)
{
    while (!sql.empty()) {
        if (is_blank(sql.front()) || sql.front() == '(') {
            sql.remove_prefix(1);
        } else if (sql.starts_with('#') || (sql.starts_with("--") && (sql.size() == 2 || is_blank(sql[2])))) {
            auto const end = sql.find('\n');
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 1);
        } else if (sql.starts_with("/*")) {
            if (sql.starts_with("/*!") || sql.starts_with("/*M!"))
                return false;
            auto const end = sql.find("*/", 2);
            if (end == std::string_view::npos)
                return false;
            sql.remove_prefix(end + 2);
        } else {
            return true;
        }
    }
    // Text made only of blanks and comments reaches here, then has an empty first word, so it is
    // not plain either.
    return true;
}

bool equals_upper(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t index = 0; index < word.size(); ++index) {
        if (ascii_upper(word[index]) != upper[index])
            return false;
    }
    return true;
}

} // namespace

bool is_plain_query(std::string_view sql)
{
    if (!skip_to_first_word(sql))
        return false;
    std::size_t length = 0;
    while (length < sql.size() && is_word_char(sql[length]))
        ++length;
    std::string_view const word = sql.substr(0, length);
    static constexpr std::array<std::string_view, 5> READING_WORDS { "SELECT", "WITH", "VALUES", "TABLE", "SHOW" };
    for (auto const reading : READING_WORDS) {
        // Lengths must match exactly, so "SELECTED" or "select_x" is not taken for SELECT.
        if (equals_upper(word, reading))
            return true;
    }
    return false;
}

} // namespace db_client
