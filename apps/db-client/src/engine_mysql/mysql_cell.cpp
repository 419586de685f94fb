/*
 * Turns a value of MySQL's text protocol into a typed cell, using its column's metadata.
 * text_protocol_cell tests in a fixed order: NULL, BIT, binary, integer, float, then text. The
 * integer and float parsers fall back to text when the whole value does not parse, so no value is
 * dropped.
 */
#include "mysql_cell.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace db_client {

namespace {

bool is_integer_type(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    // YEAR arrives as digits and is read as an integer.
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/// An optional "+" or "-", then the rest; from_chars takes only the "-" itself.
std::string_view without_plus(std::string_view text)
{
    // A plus is dropped only when something other than "-" follows: "+5" reads as 5, while "+-5"
    // and a lone "+" stay as they are and then fail to parse.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        return text.substr(1);
    return text;
}

CellValue integer_or_text(std::string_view text)
{
    std::string_view const number = without_plus(text);
    std::int64_t value = 0;
    auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value beyond the int64 range, such as a BIGINT UNSIGNED of 18446744073709551615, fails
    // here and becomes text.
    if (error == std::errc {} && end == number.data() + number.size())
        return value;
    return make_text_cell(text);
}

CellValue double_or_text(std::string_view text)
{
    std::string_view const number = without_plus(text);
    std::string_view const unsigned_part = number.starts_with('-') ? number.substr(1) : number;
    // from_chars would also take "inf" and "nan"; only decimal notation counts here.
    if (!unsigned_part.empty() && (is_digit(unsigned_part.front()) || unsigned_part.front() == '.')) {
        double value = 0;
        auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc {} && end == number.data() + number.size())
            return value;
    }
    return make_text_cell(text);
}

/// The character set number of byte strings.
constexpr unsigned int BINARY_CHARSET = 63;

/// The protocol types that carry strings; numbers and dates also name the binary set.
bool is_string_type(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return true;
    default:
        return false;
    }
}

/// BIT(n) arrives as its value's bytes, most significant first: "b'0101'" for BIT(4) holding 5.
std::string bit_text(std::string_view bytes, unsigned long width)
{
    std::string bits;
    for (char byte : bytes) {
        for (int bit = 7; bit >= 0; --bit)
            bits.push_back((static_cast<unsigned char>(byte) >> bit) & 1 ? '1' : '0');
    }
    // The width is clamped to 1..64 bits, so a width of 0 still shows one bit.
    std::size_t const shown = std::clamp<std::size_t>(width, 1, 64);
    if (bits.size() > shown)
        bits.erase(0, bits.size() - shown);
    else
        bits.insert(0, shown - bits.size(), '0');
    return "b'" + bits + "'";
}

} // namespace

CellValue text_protocol_cell(MYSQL_FIELD const& field, char const* bytes, std::size_t length)
{
    if (!bytes)
        return NullCell {};
    std::string_view const text(bytes, length);
    enum_field_types const type = field.type;
    // BIT is handled before the binary test, since its raw bytes need not be UTF-8.
    if (type == MYSQL_TYPE_BIT)
        return bit_text(text, field.length);
    if (type == MYSQL_TYPE_GEOMETRY || (is_string_type(type) && field.charsetnr == BINARY_CHARSET) || !is_valid_utf8(text))
        return make_binary_cell(text);
    if (is_integer_type(type))
        return integer_or_text(text);
    if (type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE)
        return double_or_text(text);
    // Everything else, DECIMAL and dates included, keeps its text unchanged.
    return make_text_cell(text);
}

} // namespace db_client
