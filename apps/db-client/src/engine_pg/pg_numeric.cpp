/*
 * Decodes PostgreSQL's binary numeric value into decimal text. An 8-byte header gives the count of
 * base-10000 digit groups, the weight (the power of 10000 of the first group), a sign word and the
 * display scale; the groups follow as 16-bit values. Special sign words stand for NaN and the
 * infinities. Otherwise the integer part is written from group 0 up to the weight, then the
 * fraction is written and cut to scale digits.
 */
#include "pg_numeric.hpp"

#include <cstdint>
#include <vector>

#include "pg_wire.hpp"

namespace db_client {

namespace {

constexpr std::uint16_t SIGN_POSITIVE = 0x0000;
constexpr std::uint16_t SIGN_NEGATIVE = 0x4000;
constexpr std::uint16_t SIGN_NAN = 0xC000;
constexpr std::uint16_t SIGN_POSITIVE_INFINITY = 0xD000;
constexpr std::uint16_t SIGN_NEGATIVE_INFINITY = 0xF000;

void append_group(std::string& text, std::uint16_t group, bool padded)
{
    // Each group is split into four decimal digits. Unpadded output drops leading zeros but keeps
    // at least one digit, so 42 gives "42" unpadded and "0042" padded.
    char digits[4] = { char('0' + group / 1000), char('0' + group / 100 % 10), char('0' + group / 10 % 10),
        char('0' + group % 10) };
    std::size_t start = 0;
    if (!padded)
        while (start < 3 && digits[start] == '0')
            ++start;
    text.append(digits + start, 4 - start);
}

} // namespace

std::optional<std::string> pg_numeric_text(std::string_view bytes)
{
    PgWireReader reader(bytes);
    // The header holds four 16-bit fields, and the length must match the group count exactly. That
    // check is why the reads below are dereferenced without testing.
    if (bytes.size() < 8)
        return std::nullopt;
    auto const digit_count = *reader.read_i16();
    if (digit_count < 0 || bytes.size() != 8 + 2 * static_cast<std::size_t>(digit_count))
        return std::nullopt;
    auto const weight = *reader.read_i16();
    auto const sign = *reader.read_u16();
    auto const scale = *reader.read_u16();
    switch (sign) {
    case SIGN_NAN:
        return std::string("NaN");
    case SIGN_POSITIVE_INFINITY:
        return std::string("Infinity");
    case SIGN_NEGATIVE_INFINITY:
        return std::string("-Infinity");
    case SIGN_POSITIVE:
    case SIGN_NEGATIVE:
        break;
    default:
        return std::nullopt;
    }
    std::vector<std::uint16_t> digits(static_cast<std::size_t>(digit_count));
    bool all_zero = true;
    for (auto& digit : digits) {
        digit = *reader.read_u16();
        // A value above 9999 is not a base-10000 digit.
        if (digit > 9999)
            return std::nullopt;
        all_zero = all_zero && digit == 0;
    }
    std::string text;
    // An all-zero value is written without a sign, with scale zeros after the point: scale 2 gives
    // "0.00".
    if (all_zero) {
        text = "0";
        if (scale > 0) {
            text.push_back('.');
            text.append(scale, '0');
        }
        return text;
    }
    // A position past either end of the digits counts as a zero group.
    auto group_at = [&](std::int64_t position) -> std::uint16_t {
        return position >= 0 && position < digit_count ? digits[static_cast<std::size_t>(position)] : 0;
    };
    if (sign == SIGN_NEGATIVE)
        text.push_back('-');
    // A negative weight means the first group lies after the point, so the integer part is just 0.
    if (weight < 0) {
        text.push_back('0');
    } else {
        text.reserve(text.size() + 4 * (static_cast<std::size_t>(weight) + 1) + scale + 1);
        // Only the first group is unpadded. Groups past the stored ones count as zero, so digits
        // {1} with weight 1 give "10000".
        for (std::int64_t position = 0; position <= weight; ++position)
            append_group(text, group_at(position), position > 0);
    }
    if (scale > 0) {
        text.push_back('.');
        std::size_t const fraction_start = text.size();
        // The loop writes groups until it has at least scale digits, and resize then trims to
        // exactly scale. Digits {12, 3400}, weight 0 and scale 2 give "12" and then "3400" cut to
        // "34", so "12.34". Digits {5}, weight -1 and scale 4 give "0.0005".
        for (std::int64_t position = std::int64_t(weight) + 1; text.size() - fraction_start < scale; ++position)
            append_group(text, group_at(position), true);
        text.resize(fraction_start + scale);
    }
    return text;
}

} // namespace db_client
