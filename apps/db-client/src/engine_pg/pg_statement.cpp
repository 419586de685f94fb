/*
 * Decides lexically whether SQL text only reads. It splits the text into words of ASCII letters,
 * digits, underscores and non-ASCII bytes and upper-cases them, then checks the first word against
 * read-only starters and every word against write keywords.
 */
#include "pg_statement.hpp"

#include <array>
#include <string>

namespace db_client {

namespace {

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || static_cast<unsigned char>(c) >= 0x80;
}

std::string upper_ascii(std::string_view word)
{
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace

bool is_read_only_query(std::string_view sql)
{
    static constexpr std::array<std::string_view, 4> READ_STARTS { "SELECT", "VALUES", "TABLE", "WITH" };
    static constexpr std::array<std::string_view, 6> WRITE_WORDS { "INSERT", "UPDATE", "DELETE", "MERGE", "COPY", "CALL" };
    bool first = true;
    std::size_t index = 0;
    while (index < sql.size()) {
        if (!is_word_char(sql[index])) {
            ++index;
            continue;
        }
        std::size_t end = index;
        while (end < sql.size() && is_word_char(sql[end]))
            ++end;
        // Every word is checked, including words in string literals, comments and quoted
        // identifiers, so "SELECT 'update'" counts as writing.
        std::string const word = upper_ascii(sql.substr(index, end - index));
        if (first) {
            bool starts_read = false;
            for (auto start : READ_STARTS)
                starts_read = starts_read || word == start;
            if (!starts_read)
                return false;
            first = false;
        }
        for (auto write : WRITE_WORDS)
            if (word == write)
                return false;
        index = end;
    }
    // Text with no words at all, such as an empty string, is not read-only.
    return !first;
}

} // namespace db_client
