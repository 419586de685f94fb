/*
 * Checks how a value sent as server text is turned into a cell, so that it matches what the binary
 * decoding of the same type would give. Timestamps with a zone are moved to UTC in ISO form, bytea
 * in escape or hex form becomes raw bytes, and one-dimensional arrays lose their bounds. Text that
 * does not parse for its type, and types with no decoder, are kept as the server wrote them.
 */
#include "pg_text_value.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

struct TextCase {
    char const* name;
    PgType type;
    std::string_view text;
    CellValue expected;
};

class PgTextValue : public testing::TestWithParam<TextCase> { };

TEST_P(PgTextValue, ReadsAsTheBinaryFormWouldShow)
{
    EXPECT_EQ(pg_text_cell_value(GetParam().type, GetParam().text), GetParam().expected);
}

// Wraps text as the string alternative of CellValue, the form every non-bytea expectation takes
// here.
CellValue text(std::string_view value) { return std::string(value); }

// For offset_with_seconds, 1850-01-01 00:00:00 at +00:53:28 minus that offset is 1849-12-31
// 23:06:32 UTC; for before_christ, 23:00 on 31 December of 1 BC at -01 plus one hour is 0001-01-01
// 00:00 AD.
PgType const TIMESTAMPTZ = builtin_pg_type(pg_oid::TIMESTAMPTZ);
PgType const INT4_ARRAY = builtin_pg_type(1007);
PgType const TEXT_ARRAY = builtin_pg_type(1009);
PgType const POINT { 600, "point", false, 0, {} };

// The server's texts where the session's time zone or settings differ from what the tests set.
INSTANTIATE_TEST_SUITE_P(Cases, PgTextValue,
    testing::Values(TextCase { "offset_with_seconds", TIMESTAMPTZ, "1850-01-01 00:00:00+00:53:28", text("1849-12-31T23:06:32+00:00") },
        TextCase { "offset_west", TIMESTAMPTZ, "2024-01-01 21:30:00.5-03:30", text("2024-01-02T01:00:00.500+00:00") },
        TextCase { "before_christ", TIMESTAMPTZ, "0001-12-31 23:00:00-01 BC", text("0001-01-01T00:00:00+00:00") },
        TextCase { "bytea_escape_format", builtin_pg_type(pg_oid::BYTEA), "a\\\\b\\000", CellValue(BinaryCell { 4, std::string("a\\b\0", 4) }) },
        TextCase { "bytea_hex_format", builtin_pg_type(pg_oid::BYTEA), "\\x00ff41", CellValue(BinaryCell { 3, std::string("\0\xff" "A", 3) }) },
        TextCase { "array_with_bounds", INT4_ARRAY, "[0:1]={7,8}", text("[7, 8]") },
        TextCase { "array_escapes", TEXT_ARRAY, R"({"a\\b","c\"d",NULL,"NULL"})", text("[a\\b, c\"d, NULL, NULL]") },
        TextCase { "integer_that_does_not_read_back", builtin_pg_type(pg_oid::INT4), "12 apples", text("12 apples") },
        TextCase { "date_in_another_style", builtin_pg_type(pg_oid::DATE), "01/02/2024", text("01/02/2024") },
        TextCase { "unknown_type", POINT, "(1,2)", text("(1,2)") }),
    [](auto const& info) { return std::string(info.param.name); });

// A null value yields NullCell for any type, including types that have no decoder and array types.
TEST(PgTextValue, NullIsNullWhateverTheType)
{
    EXPECT_EQ(pg_text_cell_value(POINT, std::nullopt), CellValue(NullCell {}));
    EXPECT_EQ(pg_text_cell_value(INT4_ARRAY, std::nullopt), CellValue(NullCell {}));
}

} // namespace
} // namespace db_client
