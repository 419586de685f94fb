/*
 * Decides whether editor text needs confirmation before it runs. The text is first stripped of
 * quoted sections and comments, then split at semicolons to count its statements, then cut into
 * upper-cased letter runs that are searched for changing keywords. Empty text, several statements
 * and a leading WITH always need confirmation.
 */
#include "statement_inspection.hpp"

#include <algorithm>
#include <array>

#include "query_result.hpp"

namespace db_client {

namespace {

// Matched against every token, not only the first, so an unquoted identifier such as drop_date
// also asks for confirmation.
constexpr std::array<std::string_view, 11> CHANGING_KEYWORDS = {
    "ALTER", "CREATE", "DELETE", "DROP", "INSERT", "REPLACE", "TRUNCATE", "UPDATE", "MERGE", "GRANT", "REVOKE",
};

bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Index just past a quoted section opening at `start`; a quote written twice stays inside.
std::size_t skip_quoted(std::string_view sql, std::size_t start)
{
    char const quote = sql[start];
    std::size_t index = start + 1;
    while (index < sql.size()) {
        if (sql[index] != quote)
            ++index;
        else if (index + 1 < sql.size() && sql[index + 1] == quote)
            index += 2;
        else
            return index + 1;
    }
    // An unterminated quote runs to the end of the text.
    return sql.size();
}

std::size_t count_statements(std::string_view stripped)
{
    std::size_t count = 0;
    std::size_t start = 0;
    // The <= lets the piece after the last semicolon be checked: "a; b;" gives "a", " b" and "",
    // so a count of 2.
    while (start <= stripped.size()) {
        std::size_t end = stripped.find(';', start);
        if (end == std::string_view::npos)
            end = stripped.size();
        if (!trim_sql(stripped.substr(start, end - start)).empty())
            ++count;
        start = end + 1;
    }
    return count;
}

} // namespace

std::string strip_literals_and_comments(std::string_view sql)
{
    // Every marker is ASCII, so walking bytes never splits a multi-byte character.
    std::string stripped;
    stripped.reserve(sql.size());
    std::size_t index = 0;
    while (index < sql.size()) {
        char const c = sql[index];
        char const next = index + 1 < sql.size() ? sql[index + 1] : '\0';
        if (c == '\'' || c == '"' || c == '`') {
            index = skip_quoted(sql, index);
            // One space stands for the removed section, so SELECT'x'FROM keeps its two words
            // apart.
            stripped.push_back(' ');
        } else if (c == '-' && next == '-') {
            std::size_t const end = sql.find('\n', index + 2);
            // An unterminated line comment ends the stripped text; nothing after it is kept.
            if (end == std::string_view::npos)
                break;
            stripped.push_back(' ');
            index = end + 1;
        } else if (c == '/' && next == '*') {
            std::size_t const end = sql.find("*/", index + 2);
            if (end == std::string_view::npos)
                break;
            stripped.push_back(' ');
            index = end + 2;
        } else {
            stripped.push_back(c);
            ++index;
        }
    }
    return stripped;
}

std::vector<std::string> keyword_tokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t index = 0;
    while (index < text.size()) {
        if (!is_ascii_letter(text[index])) {
            ++index;
            continue;
        }
        std::string token;
        while (index < text.size() && is_ascii_letter(text[index])) {
            char const c = text[index++];
            // Only letters reach here, so c >= 'a' selects exactly the lower-case ones; digits and
            // underscores split tokens, as in DROP_1 giving DROP.
            token.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool needs_confirmation(std::string_view sql)
{
    std::string const stripped = strip_literals_and_comments(sql);
    // Zero statements (empty text or comments only) need confirmation as much as several do.
    if (count_statements(stripped) != 1)
        return true;
    auto const tokens = keyword_tokens(stripped);
    // A leading WITH asks for confirmation even when no changing keyword follows.
    if (tokens.empty() || tokens.front() == "WITH")
        return true;
    return std::any_of(tokens.begin(), tokens.end(), [](std::string const& token) {
        return std::find(CHANGING_KEYWORDS.begin(), CHANGING_KEYWORDS.end(), token) != CHANGING_KEYWORDS.end();
    });
}

} // namespace db_client
