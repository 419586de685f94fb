#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// A number held exactly as decimal digits, so that decimal texts order by value without going
/// through a double: 0.d1d2d3… × 10^exponent, digits without leading or trailing zeros (none
/// for zero).
struct DecimalKey {
    enum class Class : std::uint8_t { NegativeInfinity, Finite, PositiveInfinity, NaN };
    Class kind = Class::Finite;
    bool negative = false;
    std::int64_t exponent = 0;
    std::string digits;
};

/// The key of a decimal text: an optional sign, digits with an optional point, an optional
/// exponent ("-10.5", "0.00", "1e2", ".5"), or NaN, Infinity, inf and their negatives in any case.
/// Nothing for any other text.
std::optional<DecimalKey> parse_decimal(std::string_view text);
DecimalKey decimal_key(std::int64_t value);
/// The double's exact value (every binary fraction ends in a finite decimal).
DecimalKey decimal_key(double value);

/// -Infinity, then finite values by value, then Infinity, then NaN; equal values are equivalent.
std::weak_ordering compare(DecimalKey const& a, DecimalKey const& b);

} // namespace db_client
