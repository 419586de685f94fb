/*
 * Builds SQL INSERT statements from result rows, quoting identifiers and string literals by the
 * target engine's rules. Each row becomes one line that names every column. Values are rendered by
 * their cell variant. A decimal column's text stays a bare literal when it holds only number
 * characters, non-finite floats become strings, and binary values become engine-specific hex
 * literals.
 */
#include "sql_format.hpp"

#include <cmath>

#include "csv_format.hpp"
#include "overloaded.hpp"

namespace db_client {

namespace {

/// A decimal column's text that can stand as a numeric literal: digits, one optional sign,
/// point and exponent; "NaN" or "Infinity" are written as strings.
bool is_numeric_literal(std::string_view text)
{
    // A single leading sign is dropped before the first character is checked: "-.5" passes, while
    // "--5" fails.
    if (text.starts_with('-') || text.starts_with('+'))
        text.remove_prefix(1);
    // The first character must be a digit or a point, so an empty text, "e5", "NaN" or "Infinity"
    // is written as a string.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    for (char const character : text) {
        // After the first character only digits, points, e, E and signs are allowed; any other
        // character makes the text a string literal.
        bool const allowed = (character >= '0' && character <= '9') || character == '.' || character == 'e'
            || character == 'E' || character == '-' || character == '+';
        if (!allowed)
            return false;
    }
    return true;
}

void append_value(std::string& out, CellValue const& cell, bool decimal, Engine engine)
{
    std::visit(Overloaded {
                   [&](NullCell) { out.append("NULL"); },
                   [&](std::int64_t) { out.append(number_text(cell)); },
                   [&](double value) {
                       if (std::isfinite(value))
                           out.append(number_text(cell));
                       else
                           append_sql_string(out, value != value ? "NaN" : value < 0 ? "-Infinity" : "Infinity", engine);
                   },
                   [&](std::string const& text) {
                       if (decimal && is_numeric_literal(text))
                           out.append(text);
                       else
                           append_sql_string(out, text, engine);
                   },
                   [&](BinaryCell const& binary) {
                       // PostgreSQL receives a bytea hex-escape string, and the other engines the
                       // X'…' hex literal.
                       if (engine == Engine::Postgres) {
                           out.append("'\\x");
                           append_hex(out, binary.bytes);
                           out.append("'::bytea");
                       } else {
                           out.append("X'");
                           append_hex(out, binary.bytes);
                           out.push_back('\'');
                       }
                   },
               },
        cell);
}

} // namespace

void append_sql_identifier(std::string& out, std::string_view identifier, Engine engine)
{
    // MySQL quotes names with backticks and the other engines with double quotes; a quote inside a
    // name is doubled, so a"b becomes "a""b".
    char const quote = engine == Engine::Mysql ? '`' : '"';
    out.push_back(quote);
    for (char const character : identifier) {
        out.push_back(character);
        if (character == quote)
            out.push_back(quote);
    }
    out.push_back(quote);
}

void append_sql_string(std::string& out, std::string_view text, Engine engine)
{
    out.push_back('\'');
    for (char const character : text) {
        if (character == '\'') {
            out.append("''");
        } else if (engine == Engine::Mysql && character == '\\') {
            out.append("\\\\");
        } else if (engine == Engine::Mysql && character == '\0') {
            out.append("\\0");
        } else {
            out.push_back(character);
        }
    }
    out.push_back('\'');
}

void append_sql_insert(std::string& out, std::string_view table, std::span<std::string const> columns,
    std::span<CellValue const> cells, std::span<ValueKind const> kinds, Engine engine)
{
    out.append("INSERT INTO ");
    append_sql_identifier(out, table, engine);
    out.append(" (");
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column > 0)
            out.append(", ");
        append_sql_identifier(out, columns[column], engine);
    }
    out.append(") VALUES (");
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0)
            out.append(", ");
        // The decimal flag is false for any cell past the end of kinds, so such a cell is rendered
        // by its variant alone.
        append_value(out, cells[column], column < kinds.size() && kinds[column] == ValueKind::Decimal, engine);
    }
    // Each statement ends its own line, so the rows can be concatenated straight into the file.
    out.append(");\n");
}

} // namespace db_client
