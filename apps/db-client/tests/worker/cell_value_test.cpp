/*
 * Tests for cell values: how floats are written, the display text and weight of each alternative,
 * how long text is cut at TEXT_VALUE_LIMIT on a character boundary, and how invalid UTF-8 is
 * repaired and detected.
 */
#include "cell_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace db_client {
namespace {

// name becomes the gtest suffix of each case, so it must be a valid identifier.
struct FloatCase {
    char const* name;
    double value;
    char const* expected;
};

class FloatDisplay : public testing::TestWithParam<FloatCase> { };

TEST_P(FloatDisplay, WritesWholeNumbersWholeAndOthersAsTheShortestTextThatReadsBack)
{
    EXPECT_EQ(float_display_text(GetParam().value), GetParam().expected);
}

// Whole values get ".0", yet 1e15 and 1e16 are written out in full without it, while 1e-7 takes an
// exponent. A widened float4 shows every digit of the double it became. Negative zero keeps its
// sign.
INSTANTIATE_TEST_SUITE_P(Cases, FloatDisplay,
    testing::Values(FloatCase { "whole", 3, "3.0" }, FloatCase { "negative_whole", -12, "-12.0" },
        FloatCase { "half", 2.5, "2.5" }, FloatCase { "tenth", 0.1, "0.1" },
        FloatCase { "ten_to_fifteen", 1e15, "1000000000000000" }, FloatCase { "ten_to_sixteen", 1e16, "10000000000000000" },
        FloatCase { "negative_zero", -0.0, "-0.0" }, FloatCase { "seventh_decimal", 1.0000004, "1.0000004" },
        FloatCase { "all_seventeen_digits", 989.6790479175402, "989.6790479175402" },
        FloatCase { "ten_to_minus_seven", 1e-7, "1e-7" }, FloatCase { "smallest_subnormal", 5e-324, "5e-324" },
        FloatCase { "float4_widened", double(0.1f), "0.10000000149011612" }, FloatCase { "negative_half", -0.5, "-0.5" },
        FloatCase { "nan", std::nan(""), "NaN" }, FloatCase { "inf", std::numeric_limits<double>::infinity(), "inf" },
        FloatCase { "minus_inf", -std::numeric_limits<double>::infinity(), "-inf" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(CellValue, DisplayTextAndWeightPerAlternative)
{
    EXPECT_EQ(cell_display_text(NullCell {}), "NULL");
    EXPECT_EQ(cell_display_text(std::int64_t { -42 }), "-42");
    // The most negative int64 is printed without overflow.
    EXPECT_EQ(cell_display_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(cell_display_text(std::string("héllo")), "héllo");
    EXPECT_EQ(cell_display_text(BinaryCell {}), "«0 bytes»");
    // The count shown is the size field; a count of one takes the singular "byte".
    EXPECT_EQ(cell_display_text(BinaryCell { 1, "b" }), "«1 byte»");
    EXPECT_EQ(cell_display_text(BinaryCell { 2048, std::string(2048, 'b') }), "«2048 bytes»");

    EXPECT_EQ(cell_weight(NullCell {}), 0u);
    // Numbers weigh a fixed 8 and NULL weighs nothing. Text weighs its bytes, so "héllo" weighs 6
    // because é takes two bytes.
    EXPECT_EQ(cell_weight(std::int64_t { 1 }), 8u);
    EXPECT_EQ(cell_weight(1.5), 8u);
    EXPECT_EQ(cell_weight(std::string("héllo")), 6u);
    EXPECT_EQ(cell_weight(BinaryCell { 3, "abc" }), 3u);
}

TEST(TextCell, CutsLongTextOnACharacterBoundary)
{
    std::string const exact(TEXT_VALUE_LIMIT, 'a');
    // Text exactly at the limit is kept whole, with no mark.
    EXPECT_EQ(std::get<std::string>(make_text_cell(exact)), exact);

    // A two-byte character straddles the limit: the kept prefix stops before it.
    std::string straddling(TEXT_VALUE_LIMIT - 1, 'a');
    straddling += "é";
    straddling += "tail";
    auto const cut = std::get<std::string>(make_text_cell(straddling));
    // Keeping the whole é would pass the limit, so the cut falls one byte early and the mark
    // follows.
    EXPECT_EQ(cut, std::string(TEXT_VALUE_LIMIT - 1, 'a') + "… [truncated]");

    std::string const huge(5 * 1024 * 1024, 'x');
    auto const big = std::get<std::string>(make_text_cell(huge));
    EXPECT_EQ(big.size(), TEXT_VALUE_LIMIT + TEXT_CUT_MARK.size());
    // Text weighs its byte count, so this equals the size checked just above.
    EXPECT_EQ(cell_weight(big), 16399u);
}

TEST(TextCell, ReplacesInvalidUtf8AndTellsValidFromInvalid)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Each invalid byte or maximal broken subpart becomes one U+FFFD (EF BF BD). So the encoded
    // surrogate gives three replacements and the overlong pair gives two.
    Case const cases[] = {
        { "ok", "ok" },
        { "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
        { "\xC3", "\xEF\xBF\xBD" },                       // truncated sequence at the end
        { "\xE2\x82" "x", "\xEF\xBF\xBD" "x" },           // one replacement for the maximal subpart
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // a surrogate is invalid
        { "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5" },       // four-byte character stays
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" },           // an overlong form is invalid
    };
    for (auto const& c : cases) {
        EXPECT_EQ(std::get<std::string>(make_text_cell(c.input)), c.expected) << c.input;
        // Input counts as valid exactly when the repair leaves it unchanged.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input;
    }
}

} // namespace
} // namespace db_client
