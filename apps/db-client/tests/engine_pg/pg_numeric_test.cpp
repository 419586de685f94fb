/*
 * Checks that numeric values in the server's binary form become exact decimal text, and that
 * malformed input gives no text. Each case is built with numeric_bytes from a weight, a sign word,
 * a scale and base-10000 digits, so a digit group at weight w counts as that group times 10000^w.
 * For example, weight 0 with groups {123, 4500} and scale 2 reads as 123.4500 and is written
 * "123.45". The sign words 0xC000, 0xD000 and 0xF000 give the special texts instead of digits.
 */
#include <gtest/gtest.h>

#include "pg_numeric.hpp"
#include "pg_wire_builder.hpp"

namespace db_client {
namespace {

using testing_support::numeric_bytes;
using testing_support::WireBuilder;

// One decimal case; name becomes the test's name suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct NumericCase {
    std::string_view name;
    std::string bytes;
    std::string_view expected;
};

class PgNumericText : public ::testing::TestWithParam<NumericCase> { };

TEST_P(PgNumericText, WritesTheExactDecimal)
{
    auto text = pg_numeric_text(GetParam().bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, GetParam().expected);
}

// Worked cases: weight 1 with {1} is 1×10000 = "10000"; weight -2 with {1000} and scale 5 is
// 1000/10000² = "0.00001"; weight 2 with {7} is 7×10000² = "700000000"; scale 1 cuts {1, 2500} to
// "1.2", not "1.25"; with no digits the scale still gives "0.00".
INSTANTIATE_TEST_SUITE_P(Values, PgNumericText,
    ::testing::Values(NumericCase { "digits_123_4500_scale_2", numeric_bytes(0, 0x0000, 2, { 123, 4500 }), "123.45" },
        NumericCase { "ten_thousand", numeric_bytes(1, 0x0000, 0, { 1 }), "10000" },
        NumericCase { "one_hundred_thousandth", numeric_bytes(-2, 0x0000, 5, { 1000 }), "0.00001" },
        NumericCase { "minus_five", numeric_bytes(0, 0x4000, 0, { 5 }), "-5" },
        NumericCase { "minus_half", numeric_bytes(-1, 0x4000, 1, { 5000 }), "-0.5" },
        NumericCase { "zero_scale_2", numeric_bytes(0, 0x0000, 2, {}), "0.00" },
        NumericCase { "zero", numeric_bytes(0, 0x0000, 0, {}), "0" },
        NumericCase { "negative_zero_digits", numeric_bytes(0, 0x4000, 1, { 0 }), "0.0" },
        NumericCase { "nan", numeric_bytes(0, 0xC000, 0, {}), "NaN" },
        NumericCase { "infinity", numeric_bytes(0, 0xD000, 0, {}), "Infinity" },
        NumericCase { "minus_infinity", numeric_bytes(0, 0xF000, 0, {}), "-Infinity" },
        NumericCase { "wire_12345678_90123", numeric_bytes(1, 0x0000, 5, { 1234, 5678, 9012, 3000 }), "12345678.90123" },
        NumericCase { "wire_minus_0_001", numeric_bytes(-1, 0x4000, 3, { 10 }), "-0.001" },
        NumericCase { "scale_cuts_last_group", numeric_bytes(0, 0x0000, 1, { 1, 2500 }), "1.2" },
        NumericCase { "weight_past_digits", numeric_bytes(2, 0x0000, 0, { 7 }), "700000000" }),
    [](auto const& info) { return std::string(info.param.name); });

// One input that must be refused; there is no expected text.
struct MalformedCase {
    std::string_view name;
    std::string bytes;
};

class PgNumericMalformed : public ::testing::TestWithParam<MalformedCase> { };

TEST_P(PgNumericMalformed, Fails)
{
    EXPECT_FALSE(pg_numeric_text(GetParam().bytes));
}

// The header is four 16-bit fields, 8 bytes, so 7 bytes is short; length_mismatch adds one byte
// beyond the one declared digit group.
INSTANTIATE_TEST_SUITE_P(Values, PgNumericMalformed,
    ::testing::Values(MalformedCase { "short_header", std::string("\0\0\0\0\0\0\0", 7) },
        MalformedCase { "negative_digit_count", WireBuilder().i16(-1).i16(0).u16(0).u16(0).str() },
        MalformedCase { "length_mismatch", numeric_bytes(0, 0, 0, { 1 }) + std::string(1, '\0') },
        MalformedCase { "unknown_sign", numeric_bytes(0, 0x8000, 0, { 1 }) },
        MalformedCase { "digit_above_9999", numeric_bytes(0, 0, 0, { 10000 }) }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
