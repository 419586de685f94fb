/*
 * Runs SQL expressions against the test server and checks the cell each one decodes to, both on
 * their own and beside an interval column that makes the whole result come back as text. It also
 * checks user-defined types, the session settings fixed at connect, and the cutting of long arrays
 * and long text. Each test gets its own schema from PgServerTest, so the enum and composite types
 * it creates are dropped afterwards.
 */
#include "pg_server_fixture.hpp"

#include <gmock/gmock.h>

#include <limits>

namespace db_client {
namespace {

using PgValues = testing_support::PgServerTest;

// One value case: expression is pasted after "SELECT ", and expected is the single cell that query
// must return.
struct ValueCase {
    std::string_view name;
    std::string_view expression;
    CellValue expected;
};

// Joins the server fixture with a value parameter, so each case gets its own connection and
// schema.
class PgValueMapping : public testing_support::PgServerTest, public ::testing::WithParamInterface<ValueCase> { };

// cell() fails the test unless the query returns exactly one row, and returns NullCell when the
// shape is wrong.
TEST_P(PgValueMapping, DecodesTheBinaryValue)
{
    EXPECT_EQ(cell("SELECT " + std::string(GetParam().expression)), GetParam().expected) << GetParam().expression;
}

// A column of a type the binary decoders do not know makes the whole result come as text; every
// other column must still show exactly what it shows in binary.
TEST_P(PgValueMapping, ShowsTheSameBesideAColumnReadAsText)
{
    // The second column is always an interval, whose display must come back as the server's own "1
    // day".
    auto const result = run("SELECT " + std::string(GetParam().expression) + ", '1 day'::interval");
    ASSERT_EQ(result.rows.size(), 1u);
    ASSERT_EQ(result.rows[0].size(), 2u);
    EXPECT_EQ(result.rows[0][0], GetParam().expected) << GetParam().expression;
    EXPECT_EQ(result.rows[0][1], CellValue(std::string("1 day")));
}

// Wraps text as the string alternative of CellValue; integer() below does the same for the int64
// alternative.
CellValue text_value(std::string_view text) { return std::string(text); }
CellValue integer(std::int64_t value) { return value; }

// Every integer width comes back as int64, floats as double, and most other types as text. Bool is
// shown as "true" or "false". char(4) keeps its padding, "ab  ". jsonb shows keys in the server's
// order, while json keeps its own. The date 44 BC is shown as year -0043, since 1 BC is year 0000.
// Year 10000 takes a leading "+", and uuid is lowercased.
INSTANTIATE_TEST_SUITE_P(Scalars, PgValueMapping,
    ::testing::Values(ValueCase { "bool_true", "true", text_value("true") },
        ValueCase { "bool_false", "false", text_value("false") },
        ValueCase { "int2", "(-32768)::int2", integer(-32768) },
        ValueCase { "int4", "2147483647", integer(2147483647) },
        ValueCase { "int8", "9223372036854775807::int8", integer(9223372036854775807) },
        ValueCase { "float8", "1.5::float8", CellValue(1.5) },
        ValueCase { "float4_as_its_shortest_text", "0.1::float4", CellValue(0.1) },
        ValueCase { "float8_all_digits", "989.6790479175402::float8", CellValue(989.6790479175402) },
        ValueCase { "float8_infinity", "'-Infinity'::float8", CellValue(-std::numeric_limits<double>::infinity()) },
        ValueCase { "numeric_0_00", "0.00::numeric", text_value("0.00") },
        ValueCase { "numeric_nan", "'NaN'::numeric", text_value("NaN") },
        ValueCase { "numeric_infinity", "'Infinity'::numeric", text_value("Infinity") },
        ValueCase { "numeric_minus_infinity", "'-Infinity'::numeric", text_value("-Infinity") },
        ValueCase { "numeric_0_00001", "0.00001::numeric", text_value("0.00001") },
        ValueCase { "numeric_10000", "10000::numeric", text_value("10000") },
        ValueCase { "numeric_minus_5", "(-5)::numeric", text_value("-5") },
        ValueCase { "numeric_minus_half", "(-0.5)::numeric", text_value("-0.5") },
        ValueCase { "numeric_scaled", "1.50::numeric(6,2)", text_value("1.50") },
        ValueCase { "numeric_long", "12345678901234567890.123456789012345::numeric", text_value("12345678901234567890.123456789012345") },
        ValueCase { "text", "'héllo'::text", text_value("héllo") },
        ValueCase { "varchar", "'v'::varchar(5)", text_value("v") },
        ValueCase { "bpchar", "'ab'::char(4)", text_value("ab  ") },
        ValueCase { "name", "'pg'::name", text_value("pg") },
        ValueCase { "json_compacted", "'{\"b\" : [true, null], \"a\": 1.50}'::json", text_value("{\"b\":[true,null],\"a\":1.50}") },
        ValueCase { "json_beyond_double", "'{\"x\" : 1e400, \"y\": \"a b\"}'::json", text_value("{\"x\":1e400,\"y\":\"a b\"}") },
        ValueCase { "json_lone_surrogate_as_written", "'\"\\ud800\"'::json", text_value("\"\\ud800\"") },
        ValueCase { "jsonb_compacted", "'{\"b\": 2, \"a\": [1, \"x\"]}'::jsonb", text_value("{\"a\":[1,\"x\"],\"b\":2}") },
        ValueCase { "date", "'2024-01-02'::date", text_value("2024-01-02") },
        ValueCase { "date_bc", "'0044-03-15 BC'::date", text_value("-0043-03-15") },
        ValueCase { "date_infinity", "'infinity'::date", text_value("infinity") },
        ValueCase { "time", "'03:04:05'::time", text_value("03:04:05") },
        ValueCase { "time_millis", "'03:04:05.120'::time", text_value("03:04:05.120") },
        ValueCase { "time_micros", "'03:04:05.123456'::time", text_value("03:04:05.123456") },
        ValueCase { "timestamp", "'2024-01-02 03:04:05.5'::timestamp", text_value("2024-01-02 03:04:05.500") },
        ValueCase { "timestamptz_whole", "'2024-01-01 00:00:00+00'::timestamptz", text_value("2024-01-01T00:00:00+00:00") },
        ValueCase { "timestamptz_millis", "'2024-01-01 00:00:01.5+00'::timestamptz", text_value("2024-01-01T00:00:01.500+00:00") },
        ValueCase { "timestamptz_micros", "'2024-01-02 03:04:05.123456+00'::timestamptz", text_value("2024-01-02T03:04:05.123456+00:00") },
        ValueCase { "timestamptz_in_utc", "'2024-01-01 02:00:00.25+02'::timestamptz", text_value("2024-01-01T00:00:00.250+00:00") },
        ValueCase { "timestamptz_year_10000", "'10000-01-01 00:00:00+00'::timestamptz", text_value("+10000-01-01T00:00:00+00:00") },
        ValueCase { "timestamptz_bc", "'0044-03-15 12:00:00.000001+00 BC'::timestamptz", text_value("-0043-03-15T12:00:00.000001+00:00") },
        ValueCase { "timestamp_infinity", "'-infinity'::timestamp", text_value("-infinity") },
        ValueCase { "uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'::uuid", text_value("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11") },
        ValueCase { "bytea", "'\\x0001020304'::bytea", CellValue(BinaryCell { 5, std::string("\0\1\2\3\4", 5) }) },
        ValueCase { "bytea_empty", "''::bytea", CellValue(BinaryCell {}) },
        ValueCase { "interval", "'1 day 02:03:04.5'::interval", text_value("1 day 02:03:04.5") },
        ValueCase { "inet", "'127.0.0.1'::inet", text_value("127.0.0.1") },
        ValueCase { "char", "'a'::\"char\"", text_value("a") },
        ValueCase { "money", "1::money", text_value("$1.00") },
        ValueCase { "int2vector", "'1 2'::int2vector", text_value("1 2") },
        ValueCase { "point", "point(1, 2)", text_value("(1,2)") }),
    [](auto const& info) { return std::string(info.param.name); });

// A null of any type, including an array and interval, must decode to NullCell in both tests.
INSTANTIATE_TEST_SUITE_P(Nulls, PgValueMapping,
    ::testing::Values(ValueCase { "int4", "NULL::int4", NullCell {} }, ValueCase { "text", "NULL::text", NullCell {} },
        ValueCase { "bool", "NULL::bool", NullCell {} }, ValueCase { "numeric", "NULL::numeric", NullCell {} },
        ValueCase { "jsonb", "NULL::jsonb", NullCell {} }, ValueCase { "timestamptz", "NULL::timestamptz", NullCell {} },
        ValueCase { "uuid", "NULL::uuid", NullCell {} }, ValueCase { "bytea", "NULL::bytea", NullCell {} },
        ValueCase { "float8", "NULL::float8", NullCell {} }, ValueCase { "int4_array", "NULL::int4[]", NullCell {} },
        ValueCase { "interval", "NULL::interval", NullCell {} }),
    [](auto const& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Arrays, PgValueMapping,
    ::testing::Values(ValueCase { "empty", "'{}'::int4[]", text_value("[]") },
        ValueCase { "with_null", "ARRAY[1, NULL, 3]", text_value("[1, NULL, 3]") },
        ValueCase { "lower_bound_zero", "'[0:1]={7,8}'::int4[]", text_value("[7, 8]") },
        ValueCase { "two_dimensional", "'{{1,2},{3,4}}'::int4[]", text_value("<int4[]: 2-dimensional array unsupported>") },
        ValueCase { "inet", "ARRAY['127.0.0.1'::inet, NULL]", text_value("{127.0.0.1,NULL}") },
        ValueCase { "text_quoted", "ARRAY['a,b', 'c\"d', 'NULL', '', ' e ']", text_value("[a,b, c\"d, NULL, ,  e ]") },
        ValueCase { "text", "ARRAY['a', 'b c']", text_value("[a, b c]") },
        ValueCase { "float4", "ARRAY[0.1::float4]", text_value("[0.1]") },
        ValueCase { "float8", "ARRAY[1e20::float8, -2.5]", text_value("[100000000000000000000, -2.5]") },
        ValueCase { "numeric", "ARRAY[0.00, 'NaN', -5]::numeric[]", text_value("[0.00, NaN, -5]") },
        ValueCase { "bool", "ARRAY[true, false, NULL]", text_value("[true, false, NULL]") },
        ValueCase { "jsonb", "ARRAY['{\"a\": 1}'::jsonb, '[]']", text_value("[{\"a\":1}, []]") },
        ValueCase { "date", "ARRAY['2024-01-02'::date]", text_value("[2024-01-02]") },
        ValueCase { "timestamptz", "ARRAY['2024-01-01 00:00:01.5+00'::timestamptz]", text_value("[2024-01-01T00:00:01.500+00:00]") },
        ValueCase { "uuid", "ARRAY['a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid]", text_value("[a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11]") },
        ValueCase { "bytea", "ARRAY['\\x00'::bytea]", text_value("{\"\\\\x00\"}") },
        ValueCase { "over_the_element_limit", "(SELECT array_agg(g) FROM generate_series(1, 100001) g)",
            text_value("<int4[]: 100001 elements exceeds display limit of 100000>") }),
    [](auto const& info) { return std::string(info.param.name); });

// One statement mixes binary-decoded columns with an enum, a composite and other types, each of
// which must show the server's text. The answer and price columns must still keep their
// binary-decoded values.
TEST_F(PgValues, UserTypesShowTheServersTextBesideColumnsReadInBinary)
{
    run("CREATE TYPE " + schema_ident() + ".mood AS ENUM ('sad', 'happy')");
    run("CREATE TYPE " + schema_ident() + ".pair AS (n int, label text)");
    // The user types are qualified with the test's schema so that they resolve even when the
    // search path changes.
    auto const result = run("SELECT 42 AS answer, 12.50::numeric AS price, '2024-01-01 02:00:00.25+02'::timestamptz AS at, "
                            "'1 day 02:03:04.5'::interval, '10.0.0.1/8'::inet, '10.0.0.0/8'::cidr, "
                            "'08:00:2b:01:02:03'::macaddr, 'happy'::" + schema_ident() + ".mood, int4range(1, 5), "
                            "point(1.5, 2), 12.5::money, '<a>x</a>'::xml, ROW(1, 'a b')::" + schema_ident() + ".pair, "
                            "'{\"x\": 1e400}'::json, '{\"x\": 1e400}'::jsonb, ARRAY['sad'::" + schema_ident() + ".mood], "
                            "NULL::" + schema_ident() + ".mood, ARRAY[1, NULL]");
    ASSERT_EQ(result.rows.size(), 1u);
    std::vector<std::string> shown;
    for (CellValue const& cell : result.rows[0])
        shown.push_back(cell_display_text(cell));
    // The first column must stay an int64 cell and not become the text "42".
    EXPECT_EQ(result.rows[0][0], CellValue(std::int64_t { 42 }));
    EXPECT_THAT(shown,
        ::testing::ElementsAre("42", "12.50", "2024-01-01T00:00:00.250+00:00", "1 day 02:03:04.5", "10.0.0.1/8",
            "10.0.0.0/8", "08:00:2b:01:02:03", "happy", "[1,5)", "(1.5,2)", "$12.50", "<a>x</a>", "(1,\"a b\")",
            "{\"x\":1e400}", "{\"x\":1" + std::string(400, '0') + "}", "{sad}", "NULL", "[1, NULL]"));
    // kinds gives one entry per column: the numeric price is marked Decimal and the integer answer
    // a plain Cell.
    EXPECT_EQ(result.kinds.at(1), ValueKind::Decimal);
    EXPECT_EQ(result.kinds.at(0), ValueKind::Cell);
}

// DateStyle and IntervalStyle change how dates and intervals are written, so their values are
// checked both after connecting and after RESET ALL.
TEST_F(PgValues, SessionSettingsThatChangeTextsAreFixedAtConnect)
{
    EXPECT_EQ(text("SHOW DateStyle"), "ISO, MDY");
    EXPECT_EQ(text("SHOW IntervalStyle"), "postgres");
    run("RESET ALL");
    EXPECT_EQ(text("SHOW IntervalStyle"), "postgres");
}

// 100000 elements is within the element limit, so the array is rendered, but its text runs past
// TEXT_VALUE_LIMIT bytes and is cut.
TEST_F(PgValues, ArrayOfAHundredThousandElementsIsCut)
{
    auto value = text("SELECT array_agg(g) FROM generate_series(1, 100000) g");
    EXPECT_TRUE(value.starts_with("[1, 2, 3, "));
    // The closing bracket is kept before the marker, and the whole text, marker included, must fit
    // in TEXT_VALUE_LIMIT.
    EXPECT_TRUE(value.ends_with("]… [truncated]"));
    EXPECT_LE(value.size(), TEXT_VALUE_LIMIT);
}

// The cut is checked to the byte on a text array of 3000 elements.
TEST_F(PgValues, TextArrayIsCutAt16368Bytes)
{
    // lpad makes every element 10 characters, e.g. 7 becomes "xxxxxxxxx7", so each element after
    // the first adds 12 bytes, with its ", ".
    auto value = text("SELECT array_agg(lpad(g::text, 10, 'x')) FROM generate_series(1, 3000) g");
    std::string full = "[";
    // Builds the full text of 3000×10 + 2999×2 = 35998 bytes that the cut text must be a prefix
    // of.
    for (int index = 1; index <= 3000; ++index) {
        std::string element = std::to_string(index);
        full += (index > 1 ? ", " : "") + std::string(10 - element.size(), 'x') + element;
    }
    // 16368 = 12×1364, so the kept part ends just after the ", " that follows element 1364. Adding
    // "]… [truncated]" (16 bytes, since "…" is 3 bytes in UTF-8) gives 16384, which must equal
    // TEXT_VALUE_LIMIT.
    EXPECT_EQ(value, full.substr(0, 16368) + "]… [truncated]");
    EXPECT_EQ(value.size(), TEXT_VALUE_LIMIT);
}

TEST_F(PgValues, LongTextIsCut)
{
    // "é" is 2 bytes in UTF-8, so 8192 of them make 16384 bytes.
    std::string kept;
    for (int index = 0; index < 8192; ++index)
        kept += "é";
    // The text is cut after those 16384 bytes and the marker is added after them, with no closing
    // bracket as arrays have.
    EXPECT_EQ(text("SELECT repeat('é', 10000)"), kept + "… [truncated]");
}

} // namespace
} // namespace db_client
