/*
 * Checks how binary PostgreSQL array values become display text through pg_array_text, and how
 * pg_cell_value turns nulls, bytea and types without a text rule into cells. Inputs are built with
 * WireBuilder and array_header in the server's binary array layout: dimension count, null flag and
 * element type, then a length and lower bound for each dimension, then length-prefixed elements
 * where -1 marks a null. The cases cover one-dimensional output, placeholders for shapes the code
 * does not render, the text for each element type, the budget cut on a UTF-8 character boundary,
 * and a parameterised list of malformed inputs that must all give an empty result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pg_array.hpp"
#include "pg_value.hpp"
#include "pg_wire_builder.hpp"
#include "cell_value.hpp"

namespace db_client {
namespace {

using testing_support::array_header;
using testing_support::WireBuilder;

PgType int4_array() { return builtin_pg_type(1007); }
PgType text_array() { return builtin_pg_type(1009); }

// The raw four-byte body of one int4 element, without its length prefix; array_header's element()
// adds that.
std::string int4(std::int32_t value) { return WireBuilder().i32(value).str(); }

TEST(PgArrayText, WritesOneDimensionalArrays)
{
    // The middle element is null: nulls print as NULL, and items are joined with ", " inside
    // square brackets.
    auto bytes = array_header(pg_oid::INT4, 3).element(int4(1)).null_element().element(int4(3));
    EXPECT_EQ(pg_array_text(int4_array(), bytes), "[1, NULL, 3]");
    // Text elements are copied as they are, with no quoting, so the space inside "b c" appears
    // unchanged.
    auto texts = array_header(pg_oid::TEXT, 2).element("a").element("b c");
    EXPECT_EQ(pg_array_text(text_array(), texts), "[a, b c]");
}

TEST(PgArrayText, EmptyArray)
{
    // Zero dimensions and no dimension entries make the empty array: the three-int32 header alone
    // prints "[]", while one more int32 after it is a trailing byte count and fails.
    EXPECT_EQ(pg_array_text(int4_array(), WireBuilder().i32(0).i32(0).i32(pg_oid::INT4)), "[]");
    EXPECT_FALSE(pg_array_text(int4_array(), WireBuilder().i32(0).i32(0).i32(pg_oid::INT4).i32(0)));
}

TEST(PgArrayText, Placeholders)
{
    // A dimension count of 2 followed by two (length 2, lower bound 1) pairs, so a 2x2 header; it
    // gets a placeholder instead of text.
    auto two_dimensional = WireBuilder().i32(2).i32(0).i32(pg_oid::INT4).i32(2).i32(1).i32(2).i32(1);
    EXPECT_EQ(pg_array_text(int4_array(), two_dimensional), "<int4[]: 2-dimensional array unsupported>");
    // Only the header is given: the expected placeholder shows that the count limit is checked
    // before any missing element is noticed.
    EXPECT_EQ(pg_array_text(int4_array(), array_header(pg_oid::INT4, 100001)),
        "<int4[]: 100001 elements exceeds display limit of 100000>");
    // A type built by hand whose element type has no text rule, so the element bytes are never
    // turned into text.
    PgType inet_array { 1041, "_inet", true, 869, "inet" };
    EXPECT_EQ(pg_array_text(inet_array, array_header(869, 1).element("\x02\x20\x00\x04\x7f\x00\x00\x01")),
        "<inet[]: unsupported array element type inet>");
}

TEST(PgArrayText, ElementTexts)
{
    // Wraps one element of the given type in a one-element array and compares the whole bracketed
    // output.
    auto check = [](PgOid array_oid, PgOid element_oid, std::string const& element, std::string_view expected) {
        EXPECT_EQ(pg_array_text(builtin_pg_type(array_oid), array_header(element_oid, 1).element(element)), expected);
    };
    // Bool elements are a single byte, 1 for true and 0 for false; a byte of 2 fails in the
    // malformed list below.
    check(1000, pg_oid::BOOL, std::string(1, '\1'), "[true]");
    check(1000, pg_oid::BOOL, std::string(1, '\0'), "[false]");
    check(1005, pg_oid::INT2, WireBuilder().i16(-7).str(), "[-7]");
    // This is 2^53 + 1, which a double cannot hold exactly, so the expected last digit 3 shows the
    // int8 text is exact.
    check(1016, pg_oid::INT8, WireBuilder().i64(9007199254740993).str(), "[9007199254740993]");
    check(1021, pg_oid::FLOAT4, WireBuilder().i32(0x3dcccccd).str(), "[0.1]");
    double const big = 1e20;
    // The double's bit pattern is copied into an int64 so WireBuilder writes it as eight bytes;
    // 1e20 is expected as plain digits, not in exponent form.
    std::int64_t big_bits = 0;
    std::memcpy(&big_bits, &big, sizeof big);
    check(1022, pg_oid::FLOAT8, WireBuilder().i64(big_bits).str(), "[100000000000000000000]");
    // The expected text keeps the trailing zero of 1.50.
    check(1231, pg_oid::NUMERIC, testing_support::numeric_bytes(0, 0, 2, { 1, 5000 }), "[1.50]");
    // A jsonb element starts with a version byte before its JSON text; the expected output drops
    // the spaces of the input.
    check(3807, pg_oid::JSONB, "\x01{\"a\": [1, 2]}", "[{\"a\":[1,2]}]");
    check(2951, pg_oid::UUID, "\xa0\xee\xbc\x99\x9c\x0b\x4e\xf8\xbb\x6d\x6b\xb9\xbd\x38\x0a\x11",
        "[a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11]");
    // The same microsecond count as in the datetime tests; array elements use the same UTC text as
    // single timestamptz values.
    check(1185, pg_oid::TIMESTAMPTZ, WireBuilder().i64(757479845123456).str(), "[2024-01-02T03:04:05.123456+00:00]");
}

TEST(PgArrayText, CutsAtTheBudgetOnACharacterBoundary)
{
    // 3000 elements of "é" followed by 9 ASCII letters: 11 bytes each plus ", ".
    std::string const element = "\xc3\xa9" "abcdefghi";
    auto bytes = array_header(pg_oid::TEXT, 3000);
    std::string full = "[";
    for (int index = 0; index < 3000; ++index) {
        bytes.element(element);
        full += (index ? ", " : "") + element;
    }
    auto text = pg_array_text(text_array(), bytes);
    ASSERT_TRUE(text);
    // Steps back from the budget while the byte there is a UTF-8 continuation byte (10xxxxxx), so
    // the expected cut never splits an é: if the budget lands on é's second byte, kept moves back
    // one, to its first byte.
    std::size_t kept = PG_ARRAY_TEXT_BUDGET;
    while ((static_cast<unsigned char>(full[kept]) & 0xC0) == 0x80)
        --kept;
    // The kept text is followed by the closing bracket and then the truncation marker.
    EXPECT_EQ(*text, full.substr(0, kept) + "]… [truncated]");
    // The cut text plus the marker still fits within TEXT_VALUE_LIMIT.
    EXPECT_LE(text->size(), TEXT_VALUE_LIMIT);
    EXPECT_TRUE(text->ends_with("]… [truncated]"));
}

TEST(PgArrayText, StillValidatesElementsPastTheBudget)
{
    // 2000 ten-byte elements come before a final element holding 0xff, which is never valid UTF-8;
    // that element lies past the display budget, yet the whole value must fail, so elements are
    // still checked after output stops.
    auto bytes = array_header(pg_oid::TEXT, 2001);
    for (int index = 0; index < 2000; ++index)
        bytes.element("0123456789");
    bytes.element("\xff");
    EXPECT_FALSE(pg_array_text(text_array(), bytes));
}

// One malformed input; name becomes the test's suffix through the lambda at the end of the
// instantiation.
struct MalformedCase {
    std::string_view name;
    PgType type;
    std::string bytes;
};

class PgArrayMalformed : public ::testing::TestWithParam<MalformedCase> { };

TEST_P(PgArrayMalformed, Fails)
{
    EXPECT_FALSE(pg_array_text(GetParam().type, GetParam().bytes));
}

// Each case breaks one rule: a buffer shorter than the header, a negative dimension count, a
// dimension with no lower bound, a scalar type, an element type that does not match, a negative
// length, an element length of -2, a length past the end, a two-byte int4, a bool byte of 2, bytes
// after the last element, fewer elements than counted, and a lone UTF-8 lead byte.
INSTANTIATE_TEST_SUITE_P(Values, PgArrayMalformed,
    ::testing::Values(MalformedCase { "short", int4_array(), "\0\0\0" },
        MalformedCase { "negative_dimensions", int4_array(), WireBuilder().i32(-1).i32(0).i32(23).str() },
        MalformedCase { "header_cut", int4_array(), WireBuilder().i32(1).i32(0).i32(23).i32(1).str() },
        MalformedCase { "not_an_array_type", builtin_pg_type(pg_oid::INT4), array_header(23, 0).str() },
        MalformedCase { "element_oid_mismatch", int4_array(), array_header(pg_oid::INT8, 1).element(int4(1)).str() },
        MalformedCase { "negative_length", int4_array(), WireBuilder().i32(1).i32(0).i32(23).i32(-1).i32(1).str() },
        MalformedCase { "element_length_below_null", int4_array(), array_header(23, 1).i32(-2).str() },
        MalformedCase { "element_past_end", int4_array(), array_header(23, 1).i32(8).i32(1).str() },
        MalformedCase { "int4_of_two_bytes", int4_array(), array_header(23, 1).element("\0\1").str() },
        MalformedCase { "bool_of_two", builtin_pg_type(1000), array_header(16, 1).element("\2").str() },
        MalformedCase { "trailing_bytes", int4_array(), array_header(23, 1).element(int4(1)).i32(0).str() },
        MalformedCase { "missing_element", int4_array(), array_header(23, 2).element(int4(1)).str() },
        MalformedCase { "invalid_utf8", text_array(), array_header(25, 1).element("\xc3").str() }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(PgCellValue, NullsAndPlaceholders)
{
    // A null becomes NullCell for a scalar type and for an array type alike.
    EXPECT_EQ(pg_cell_value(builtin_pg_type(pg_oid::INT4), std::nullopt), CellValue(NullCell {}));
    EXPECT_EQ(pg_cell_value(int4_array(), std::nullopt), CellValue(NullCell {}));
    // interval is built by hand as a non-array type with no text rule; the test expects its
    // placeholder even for a null value.
    PgType interval { 1186, "interval", false, 0, {} };
    EXPECT_EQ(pg_cell_value(interval, std::nullopt), CellValue(std::string("<interval: binary value>")));
    // bytea becomes a BinaryCell holding its byte count and its bytes.
    EXPECT_EQ(pg_cell_value(builtin_pg_type(pg_oid::BYTEA), std::string_view("\1\2\3\4\5", 5)), CellValue(BinaryCell { 5, "\1\2\3\4\5" }));
    // An int4 value of two bytes has the wrong width, so the conversion fails.
    EXPECT_FALSE(pg_cell_value(builtin_pg_type(pg_oid::INT4), std::string_view("\1\2", 2)));
}

} // namespace
} // namespace db_client
