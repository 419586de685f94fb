#include "mysql_cell.hpp"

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
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        return text.substr(1);
    return text;
}

CellValue integer_or_text(std::string_view text)
{
    std::string_view const number = without_plus(text);
    std::int64_t value = 0;
    auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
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

} // namespace

CellValue text_protocol_cell(enum_field_types type, char const* bytes, std::size_t length)
{
    if (!bytes)
        return NullCell {};
    std::string_view const text(bytes, length);
    if (!is_valid_utf8(text))
        return BinaryCell { length };
    if (is_integer_type(type))
        return integer_or_text(text);
    if (type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE)
        return double_or_text(text);
    return make_text_cell(text);
}

} // namespace db_client
