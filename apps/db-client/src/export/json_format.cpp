/*
 * Renders query rows as JSON objects. Keys come from the column names, with repeats renamed, and
 * each cell becomes null, a number or an escaped string according to its variant and its column's
 * kind. A decimal column's text is written as a bare number only when a reader's double keeps it
 * exact. Non-finite floats and binary values are written as strings.
 */
#include "json_format.hpp"

#include <cmath>
#include <cstdio>
#include <set>

#include "csv_format.hpp"
#include "overloaded.hpp"

namespace db_client {

namespace {

/// True when the text is a number in JSON's grammar that a reader's double holds exactly as
/// written: at most 15 significant digits, an exponent within a double's range.
bool is_exact_json_number(std::string_view text)
{
    std::size_t index = 0;
    // Moves the shared index past a run of ASCII digits and stores how many it skipped.
    auto const digits_from = [&](std::size_t& count) {
        std::size_t const start = index;
        while (index < text.size() && text[index] >= '0' && text[index] <= '9')
            ++index;
        count = index - start;
    };
    if (index < text.size() && text[index] == '-')
        ++index;
    std::size_t whole = 0;
    std::size_t const whole_start = index;
    digits_from(whole);
    // At least one whole digit is required, and JSON forbids a leading zero before other digits:
    // "0.5" passes, while "05" and ".5" fail.
    if (whole == 0 || (whole > 1 && text[whole_start] == '0'))
        return false;
    std::size_t fraction = 0;
    if (index < text.size() && text[index] == '.') {
        ++index;
        digits_from(fraction);
        // A point must be followed by a digit, so "1." is refused.
        if (fraction == 0)
            return false;
    }
    // Anything left over, such as an exponent or a leading '+', sends the text to a string.
    if (index != text.size())
        return false;
    // Leading zeros of the whole part are not significant; trailing zeros of the fraction are
    // counted, which only errs on the side of a string.
    std::size_t leading = 0;
    while (leading < whole && text[whole_start + leading] == '0')
        ++leading;
    // Example: "-0.000123" counts 1 whole digit, minus 1 leading zero, plus 6 fraction digits,
    // which is 6 and passes; "1234567890.1234567" counts 17 and fails.
    return whole - leading + fraction <= 15;
}

void append_number_or_text(std::string& out, CellValue const& cell)
{
    // NaN and the infinities have no JSON number form, so their display text is written in quotes.
    if (auto const* real = std::get_if<double>(&cell); real && !std::isfinite(*real))
        append_json_string(out, float_display_text(*real));
    else
        out.append(number_text(cell));
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char const character : text) {
        auto const byte = static_cast<unsigned char>(character);
        // The switch is on the char, but the control test uses the unsigned byte, so bytes of 0x80
        // and above (such as UTF-8 sequences) are copied unchanged.
        switch (character) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out.append(escape);
            } else {
                out.push_back(character);
            }
        }
    }
    out.push_back('"');
}

std::vector<std::string> json_keys(std::span<std::string const> columns)
{
    std::vector<std::string> keys;
    std::set<std::string, std::less<>> used;
    for (std::string const& column : columns) {
        std::string key = column;
        // Generated names are checked as well: columns "a", "a", "a_2" give the keys "a", "a_2",
        // "a_2_2".
        for (int suffix = 2; used.contains(key); ++suffix)
            key = column + "_" + std::to_string(suffix);
        used.insert(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

void append_json_object(
    std::string& out, std::span<std::string const> keys, std::span<CellValue const> cells, std::span<ValueKind const> kinds)
{
    out.push_back('{');
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0)
            out.push_back(',');
        // A cell beyond the last key, in a row wider than the key list, gets the empty string as
        // its key.
        append_json_string(out, column < keys.size() ? keys[column] : std::string_view());
        out.push_back(':');
        CellValue const& cell = cells[column];
        // Only decimal columns can have their texts written unquoted; numeric-looking text of any
        // other kind stays a string.
        bool const decimal = column < kinds.size() && kinds[column] == ValueKind::Decimal;
        std::visit(Overloaded {
                       [&](NullCell) { out.append("null"); },
                       [&](std::int64_t) { append_number_or_text(out, cell); },
                       [&](double) { append_number_or_text(out, cell); },
                       [&](std::string const& text) {
                           if (decimal && is_exact_json_number(text))
                               out.append(text);
                           else
                               append_json_string(out, text);
                       },
                       [&](BinaryCell const& binary) {
                           // Binary values have no JSON form, so their hex digits are written as a
                           // quoted string.
                           out.push_back('"');
                           append_hex(out, binary.bytes);
                           out.push_back('"');
                       },
                   },
            cell);
    }
    out.push_back('}');
}

} // namespace db_client
