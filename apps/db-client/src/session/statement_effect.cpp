/*
 * Classifies one statement by its leading keyword as a schema change, a row change or neither, and
 * for a row change reads the table name it writes, optionally with a schema. The helpers read a
 * string_view in place, dropping each part they consume from its front. find_named_table then
 * resolves that name against the catalog, returning a table only when exactly one fits.
 */
#include "statement_effect.hpp"

#include <array>

namespace db_client {

namespace {

// A statement opening with any of these words is classified Schema, whatever follows it.
constexpr std::array<std::string_view, 13> SCHEMA_KEYWORDS = {
    "CREATE", "ALTER", "DROP", "RENAME", "TRUNCATE", "COMMENT", "GRANT", "REVOKE", "IMPORT", "CALL", "DO", "EXECUTE",
    // A rollback may undo a CREATE or DROP run earlier in the transaction.
    "ROLLBACK",
};

constexpr std::array<std::string_view, 5> ROW_KEYWORDS = { "INSERT", "UPDATE", "DELETE", "REPLACE", "MERGE" };

/// Words that may stand between a row keyword and the table name.
constexpr std::array<std::string_view, 9> FILLER_KEYWORDS = {
    "INTO", "FROM", "ONLY", "IGNORE", "LOW_PRIORITY", "HIGH_PRIORITY", "DELAYED", "QUICK", "CONCURRENT",
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_word_char(char c)
{
    // Bytes at or above 0x80 count as word characters, so a name written in UTF-8 is taken whole.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || static_cast<unsigned char>(c) >= 0x80;
}

char ascii_upper(char c)
{
    // Only ASCII letters change case; any other byte compares as it is.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (ascii_upper(left[index]) != ascii_upper(right[index]))
            return false;
    return true;
}

template<std::size_t N>
bool is_one_of(std::string_view word, std::array<std::string_view, N> const& keywords)
{
    for (auto keyword : keywords)
        if (equal_ignoring_case(word, keyword))
            return true;
    return false;
}

/// Skips blanks and comments, and opening parentheses when `parentheses`.
void skip_blanks(std::string_view& sql, bool parentheses)
{
    while (!sql.empty()) {
        // Parentheses are skipped only at the statement's start, so "((SELECT" is read by its
        // keyword; later calls pass false.
        if (is_blank(sql.front()) || (parentheses && sql.front() == '(')) {
            sql.remove_prefix(1);
        } else if (sql.starts_with("--") || sql.starts_with('#')) {
            auto const end = sql.find('\n');
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 1);
        } else if (sql.starts_with("/*")) {
            auto const end = sql.find("*/", 2);
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
        } else {
            return;
        }
    }
}

// Takes the longest run of word characters; when the text starts with anything else the word is
// empty and the text unchanged.
std::string_view take_word(std::string_view& sql)
{
    std::size_t length = 0;
    while (length < sql.size() && is_word_char(sql[length]))
        ++length;
    std::string_view const word = sql.substr(0, length);
    sql.remove_prefix(length);
    return word;
}

/// A bare word, or a part quoted with " or ` (the quote doubled inside).
std::optional<NamePart> take_name_part(std::string_view& sql)
{
    if (sql.empty())
        return std::nullopt;
    char const quote = sql.front();
    if (quote != '"' && quote != '`') {
        std::string_view const word = take_word(sql);
        if (word.empty())
            return std::nullopt;
        return NamePart { std::string(word), false };
    }
    std::string text;
    // Example: "a""b" x gives the quoted part a"b and leaves " x". An unterminated quote gives
    // nothing and leaves the text as it was.
    for (std::size_t index = 1; index < sql.size(); ++index) {
        if (sql[index] != quote) {
            text += sql[index];
        } else if (index + 1 < sql.size() && sql[index + 1] == quote) {
            text += quote;
            ++index;
        } else {
            sql.remove_prefix(index + 1);
            return NamePart { std::move(text), true };
        }
    }
    return std::nullopt;
}

bool matches(NamePart const& part, std::string const& name)
{
    return part.quoted ? part.text == name : equal_ignoring_case(part.text, name);
}

} // namespace

StatementEffect statement_effect(std::string_view sql)
{
    skip_blanks(sql, true);
    std::string_view const keyword = take_word(sql);
    // An empty or unknown first word, such as one starting with "*" or ";", falls through to
    // Kind::None.
    if (is_one_of(keyword, SCHEMA_KEYWORDS))
        return { StatementEffect::Kind::Schema, std::nullopt, std::nullopt };
    if (!is_one_of(keyword, ROW_KEYWORDS))
        return {};
    StatementEffect effect { StatementEffect::Kind::Rows, std::nullopt, std::nullopt };
    // Takes filler words from a copy, so the first word that is not a filler (the table name)
    // stays in the text; "DELETE LOW_PRIORITY QUICK FROM t" reaches t.
    for (;;) {
        skip_blanks(sql, false);
        std::string_view rest = sql;
        if (!is_one_of(take_word(rest), FILLER_KEYWORDS))
            break;
        sql = rest;
    }
    auto first = take_name_part(sql);
    // A row change whose name cannot be read still counts as Rows, but names no table.
    if (!first)
        return effect;
    skip_blanks(sql, false);
    // Without a dot the single part is the table: "UPDATE users SET ..." names table users and no
    // schema.
    if (!sql.starts_with('.')) {
        effect.table = std::move(first);
        return effect;
    }
    // Blanks may stand around the dot: INSERT INTO public . "Users" gives schema public (bare) and
    // table Users (quoted).
    sql.remove_prefix(1);
    skip_blanks(sql, false);
    auto second = take_name_part(sql);
    // A dot with no readable part after it names nothing; the first part is dropped as well.
    if (!second)
        return effect;
    effect.schema = std::move(first);
    effect.table = std::move(second);
    return effect;
}

std::optional<TableRef> find_named_table(Catalog const& catalog, StatementEffect const& effect)
{
    if (effect.kind != StatementEffect::Kind::Rows || !effect.table)
        return std::nullopt;
    // An exact match wins; otherwise a bare name must match one table only, ignoring case.
    std::optional<TableRef> exact;
    std::optional<TableRef> loose;
    std::size_t loose_matches = 0;
    for (auto const& schema : catalog) {
        // With a written schema, only schemas matching it are searched; without one, every schema
        // is.
        if (effect.schema && !matches(*effect.schema, schema.name))
            continue;
        for (auto const& table : schema.tables) {
            // Views are never returned, even when their name matches.
            if (table.is_view || !matches(*effect.table, table.name))
                continue;
            TableRef found { schema.name, table.name };
            // An exact hit needs the written text to equal the catalog names byte for byte; two
            // exact hits, say table t in two schemas with no schema written, make the result
            // nothing.
            bool const same_text = table.name == effect.table->text && (!effect.schema || schema.name == effect.schema->text);
            if (same_text) {
                if (exact)
                    return std::nullopt;
                exact = found;
            }
            // Every match counts as a loose one, exact or not.
            ++loose_matches;
            loose = std::move(found);
        }
    }
    if (exact)
        return exact;
    // Example: USERS written, with tables Users in schema a and users in schema b, has no exact
    // hit and two loose ones, so nothing is returned; users written would give b's table.
    return loose_matches == 1 ? loose : std::nullopt;
}

} // namespace db_client
