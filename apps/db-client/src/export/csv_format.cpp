/*
 * Formats query results as CSV text. Texts are always quoted, with their quotes doubled and an
 * apostrophe before anything a spreadsheet would read as a formula. Numbers are written unquoted
 * in their exact text, and binary values as hexadecimal. `append_csv_record` writes the header and
 * `append_csv_row` the values; both append to a buffer the caller owns and end each record with a
 * line feed.
 */
#include "csv_format.hpp"

#include <algorithm>
#include <charconv>
#include <variant>

#include "overloaded.hpp"

namespace db_client {

namespace {

/// Tab, line feed, form feed, carriage return, space, and every other control character.
bool is_skipped_before_formula(char character)
{
    auto const byte = static_cast<unsigned char>(character);
    // Bytes up to 0x20 plus 0x7F cover every ASCII control character and the space.
    return byte <= 0x20 || byte == 0x7F;
}

/// A decimal column's text as servers send it: digits, sign, point, exponent, or a word such
/// as NaN; nothing a CSV reader would need quoted.
bool is_number_text(std::string_view text)
{
    // An empty text is refused so it gets quoted like any other text; the letters allow exponents
    // and words, and a comma, quote or line feed sends the text through append_csv_field instead.
    return !text.empty() && std::ranges::all_of(text, [](char character) {
        return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z')
            || (character >= 'A' && character <= 'Z') || character == '.' || character == '-' || character == '+';
    });
}

} // namespace

bool needs_formula_guard(std::string_view text)
{
    for (char const character : text) {
        if (is_skipped_before_formula(character))
            continue;
        // Only the first character after the skipped ones decides: "  =SUM(A1)" is guarded and
        // "a=b" is not, while an empty or all-blank text is never guarded.
        return character == '=' || character == '+' || character == '-' || character == '@';
    }
    return false;
}

void append_csv_field(std::string& out, std::string_view text)
{
    out.push_back('"');
    if (needs_formula_guard(text))
        out.push_back('\'');
    std::size_t start = 0;
    // Each pass copies up to and including the next quote, then adds one more, so a"b becomes
    // "a""b"; with the guard, =1 becomes "'=1".
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
        out.append(text.substr(start, quote + 1 - start));
        out.push_back('"');
        start = quote + 1;
    }
    out.append(text.substr(start));
    out.push_back('"');
}

void append_csv_record(std::string& out, std::span<std::string const> fields, char separator)
{
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0)
            out.push_back(separator);
        append_csv_field(out, fields[index]);
    }
    out.push_back('\n');
}

void append_csv_row(
    std::string& out, std::span<CellValue const> cells, std::span<ValueKind const> kinds, NullAs null_as, char separator)
{
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0)
            out.push_back(separator);
        CellValue const& cell = cells[column];
        // A column beyond the end of `kinds` is treated as a plain cell.
        bool const decimal = column < kinds.size() && kinds[column] == ValueKind::Decimal;
        std::visit(Overloaded {
                       [&](NullCell) {
                           // With NullAs::Empty nothing is written, leaving an empty unquoted
                           // field, unlike an empty text, which is written as "".
                           if (null_as == NullAs::Word)
                               out.append("NULL");
                       },
                       [&](std::int64_t) { out.append(number_text(cell)); },
                       [&](double) { out.append(number_text(cell)); },
                       [&](std::string const& text) {
                           // A decimal column's text is written bare only when it looks like a
                           // number; anything else in that column is quoted and guarded like any
                           // other text.
                           if (decimal && is_number_text(text))
                               out.append(text);
                           else
                               append_csv_field(out, text);
                       },
                       [&](BinaryCell const& binary) { append_hex(out, binary.bytes); },
                   },
            cell);
    }
    out.push_back('\n');
}

std::string number_text(CellValue const& cell)
{
    if (auto const* integer = std::get_if<std::int64_t>(&cell)) {
        // 24 bytes hold the longest int64, "-9223372036854775808" (20 characters), so to_chars
        // cannot run short and its error is ignored.
        char buffer[24];
        auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        (void)error;
        return std::string(buffer, end);
    }
    if (auto const* real = std::get_if<double>(&cell))
        return float_display_text(*real);
    // Any cell that is not a number gives an empty string.
    return {};
}

} // namespace db_client
