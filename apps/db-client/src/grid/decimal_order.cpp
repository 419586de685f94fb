/*
 * Gives decimal texts, integers and doubles one exact key, so they order by numeric value without
 * rounding through a double. A text is parsed into a sign, its significant digits and a base-ten
 * exponent, then normalized by stripping leading and trailing zeros. Integers and doubles are
 * printed to text and parsed the same way. compare orders keys by class, then by sign, then by
 * exponent, then by digits.
 */
#include "decimal_order.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace db_client {

namespace {

// `lower` must already be lowercase; only the ASCII capitals in `text` are folded.
bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[index])
            return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Adds to an exponent, saturating: no stored decimal comes near the bounds.
std::int64_t shifted(std::int64_t exponent, std::int64_t by)
{
    std::int64_t sum = 0;
    // On overflow the result clamps to half the int64 range in the direction of `by`, which leaves
    // headroom for the next shift.
    if (__builtin_add_overflow(exponent, by, &sum))
        return by < 0 ? std::numeric_limits<std::int64_t>::min() / 2 : std::numeric_limits<std::int64_t>::max() / 2;
    return sum;
}

/// The key of "[-]digits[.digits][e[+-]digits]" whose mantissa digits are `mantissa`, with the
/// point after `integer_digits` of them.
DecimalKey normalized(bool negative, std::string_view mantissa, std::int64_t integer_digits, std::int64_t exponent)
{
    std::size_t first = 0;
    // Leading zeros change the exponent, while trailing zeros only shorten the digits.
    while (first < mantissa.size() && mantissa[first] == '0')
        ++first;
    std::size_t last = mantissa.size();
    while (last > first && mantissa[last - 1] == '0')
        --last;
    DecimalKey key;
    // All-zero digits give the default key (finite, not negative, exponent 0, no digits), so "-0"
    // and "0.00" both equal zero.
    if (first == last)
        return key;
    key.negative = negative;
    key.digits.assign(mantissa.substr(first, last - first));
    // The exponent is integer digits minus leading zeros plus the written exponent: "012.50e1" has
    // 3 integer digits, 1 leading zero and e1, giving digits "125" with exponent 3, which is 0.125
    // × 10^3 = 125.
    key.exponent = shifted(shifted(integer_digits, -std::int64_t(first)), exponent);
    return key;
}

} // namespace

std::optional<DecimalKey> parse_decimal(std::string_view text)
{
    bool negative = false;
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // The sign has already been taken off, so "-nan" and "+NaN" are also NaN, with the sign
    // dropped.
    if (equals_ignoring_case(rest, "nan"))
        return DecimalKey { DecimalKey::Class::NaN, false, 0, {} };
    if (equals_ignoring_case(rest, "infinity") || equals_ignoring_case(rest, "inf"))
        return DecimalKey { negative ? DecimalKey::Class::NegativeInfinity : DecimalKey::Class::PositiveInfinity, false, 0, {} };
    std::string mantissa;
    std::int64_t integer_digits = 0;
    bool seen_point = false;
    std::size_t index = 0;
    // Digits on both sides of a single point form one mantissa; a second point ends the loop and
    // then fails the check for 'e' below.
    for (; index < rest.size(); ++index) {
        char const c = rest[index];
        if (is_digit(c)) {
            mantissa.push_back(c);
            if (!seen_point)
                ++integer_digits;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    // A text with no digits at all, such as "." or "-", is not a number.
    if (mantissa.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (index < rest.size()) {
        if (rest[index] != 'e' && rest[index] != 'E')
            return std::nullopt;
        std::string_view digits = rest.substr(index + 1);
        bool const negative_exponent = digits.starts_with('-');
        if (digits.starts_with('-') || digits.starts_with('+'))
            digits.remove_prefix(1);
        if (digits.empty() || !std::ranges::all_of(digits, is_digit))
            return std::nullopt;
        auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // An exponent too large for int64 saturates to half the range before its sign is applied,
        // and the shifts keep it bounded from there.
        if (error != std::errc {} || end != digits.data() + digits.size())
            exponent = std::numeric_limits<std::int64_t>::max() / 2;
        if (negative_exponent)
            exponent = -exponent;
    }
    return normalized(negative, mantissa, integer_digits, exponent);
}

DecimalKey decimal_key(std::int64_t value)
{
    // 24 bytes hold the longest int64 text, which is 20 characters including the minus sign.
    char buffer[24];
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return *parse_decimal(std::string_view(buffer, std::size_t(end - buffer)));
}

DecimalKey decimal_key(double value)
{
    if (std::isnan(value))
        return { DecimalKey::Class::NaN, false, 0, {} };
    if (std::isinf(value))
        return { value < 0 ? DecimalKey::Class::NegativeInfinity : DecimalKey::Class::PositiveInfinity, false, 0, {} };
    // 767 significant digits are enough for the exact value of every double.
    char buffer[800];
    // The scientific output, such as "1.25000…e-03", parses like any other text, and normalized
    // strips its padding zeros.
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 767);
    (void)error;
    return *parse_decimal(std::string_view(buffer, std::size_t(end - buffer)));
}

std::weak_ordering compare(DecimalKey const& a, DecimalKey const& b)
{
    // Classes are ordered by their enum values: -Infinity, finite, +Infinity, then NaN.
    if (a.kind != b.kind)
        return a.kind <=> b.kind;
    if (a.kind != DecimalKey::Class::Finite)
        return std::weak_ordering::equivalent;
    // -1, 0 or 1: negatives, zero, positives.
    auto const sign = [](DecimalKey const& key) { return key.digits.empty() ? 0 : key.negative ? -1 : 1; };
    if (sign(a) != sign(b))
        return sign(a) <=> sign(b);
    // Digits always start with a nonzero digit, so a larger exponent means a larger magnitude; at
    // equal exponents the digits compare lexicographically, so "12" < "125" matches 0.12 < 0.125.
    std::weak_ordering magnitude = a.exponent != b.exponent ? a.exponent <=> b.exponent : a.digits <=> b.digits;
    // For negative values a larger magnitude is a smaller value, so the ordering is reversed.
    if (sign(a) < 0)
        return 0 <=> magnitude;
    return magnitude;
}

} // namespace db_client
