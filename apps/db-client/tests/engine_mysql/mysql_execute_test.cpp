/*
 * Tests how executing SQL on a MySQL connection turns server results into cells, affected-row
 * counts and errors. Typed tables and parameterized cases check each protocol type's cell form.
 * Error cases require that the failure becomes the outcome and that the fixture's connection still
 * answers SELECT 7 afterwards. Stored functions and procedures cover errors that arrive mid-result
 * and extra result sets.
 */
#include "mysql_server_test.hpp"

#include <gmock/gmock.h>

namespace db_client {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

// Builds a Row from a brace list of cells so that the expected rows below read compactly.
Row row_of(std::initializer_list<CellValue> cells)
{
    return Row(cells);
}

// Concatenates `text` `times` times; zero times gives an empty string.
std::string repeated(std::string_view text, std::size_t times)
{
    std::string result;
    for (std::size_t index = 0; index < times; ++index)
        result += text;
    return result;
}

class MysqlExecute : public MysqlServerTest { };

TEST_F(MysqlExecute, ColumnValuesFollowTheirProtocolType)
{
    auto const table = name("types");
    run("CREATE TABLE " + table + " (ti TINYINT, si SMALLINT, mi MEDIUMINT, i INT, bi BIGINT, ub BIGINT UNSIGNED, "
        "y YEAR, f FLOAT, d DOUBLE, n DECIMAL(10,2), day DATE, j JSON, vb VARBINARY(4))");
    run("INSERT INTO " + table + " VALUES (-1, 300, -70000, -5, -9000000000, 18446744073709551615, 2024, 1.5, 2.5, "
        "12.50, '2024-01-02', '{\"a\": 1}', x'ff00')");
    auto result = run("SELECT * FROM " + table);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.columns, (std::vector<std::string> { "ti", "si", "mi", "i", "bi", "ub", "y", "f", "d", "n", "day", "j", "vb" }));
    // Integer types, YEAR included, become int64, but an unsigned BIGINT beyond int64 stays text.
    // FLOAT and DOUBLE become double, while DECIMAL, DATE and JSON stay text. VARBINARY becomes a
    // binary cell with its byte count.
    EXPECT_EQ(result.rows[0],
        row_of({ std::int64_t { -1 }, std::int64_t { 300 }, std::int64_t { -70000 }, std::int64_t { -5 },
            std::int64_t { -9000000000 }, std::string("18446744073709551615"), std::int64_t { 2024 }, 1.5, 2.5,
            std::string("12.50"), std::string("2024-01-02"), std::string("{\"a\": 1}"), BinaryCell { 2, std::string("\xff\0", 2) } }));
    EXPECT_TRUE(result.returns_rows);
    EXPECT_FALSE(result.truncated);
    // A statement that returns rows reports no affected count.
    EXPECT_EQ(result.affected, std::nullopt);
    // Only the unsigned BIGINT and the DECIMAL column carry the Decimal kind; every other column
    // is a plain cell.
    std::vector<ValueKind> kinds(13, ValueKind::Cell);
    kinds[5] = kinds[9] = ValueKind::Decimal;
    EXPECT_EQ(result.kinds, kinds);
}

TEST_F(MysqlExecute, BitsBytesAndGeometryShowAsBitsAndByteCounts)
{
    auto const table = name("bytes");
    run("CREATE TABLE " + table + " (bits BIT(3), wide BIT(10), fixed BINARY(4), var_bytes VARBINARY(8), empty BLOB, "
        "place POINT, words TEXT)");
    run("INSERT INTO " + table + " VALUES (b'101', b'1000000001', 'ab', 'plain', '', POINT(1, 2), '')");
    auto result = run("SELECT * FROM " + table);
    ASSERT_EQ(result.rows.size(), 1u);
    // BINARY pads 'ab' to four bytes; byte strings are counted even when they look like text.
    EXPECT_EQ(result.rows[0],
        row_of({ std::string("b'101'"), std::string("b'1000000001'"), BinaryCell { 4, std::string("ab\0\0", 4) }, BinaryCell { 5, "plain" }, BinaryCell {},
            BinaryCell { 25, std::string("\0\0\0\0\1\1\0\0\0\0\0\0\0\0\0\xf0\x3f\0\0\0\0\0\0\0\x40", 25) },
            std::string() }));
    // An empty binary cell displays as a zero byte count rather than as empty text.
    EXPECT_EQ(cell_display_text(result.rows[0][4]), "«0 bytes»");
}

struct ValueCase {
    char const* name;
    char const* sql;
    Row expected;

    friend void PrintTo(ValueCase const& value, std::ostream* out) { *out << value.name; }
};

class MysqlValue : public MysqlServerTest, public testing::WithParamInterface<ValueCase> { };

TEST_P(MysqlValue, BecomesTheCellOfItsType)
{
    auto result = run(GetParam().sql);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0], GetParam().expected);
}

// The literal 2.5 is a DECIMAL and stays text, while 1e3 is a double. x'ff' is not UTF-8 and
// becomes a one-byte binary cell. A 9000-character text keeps its first 8192 characters plus a
// truncation marker.
INSTANTIATE_TEST_SUITE_P(Cases, MysqlValue,
    testing::Values(ValueCase { "int_text_decimal", "SELECT 1, 'x', 2.5", row_of({ std::int64_t { 1 }, std::string("x"), std::string("2.5") }) },
        ValueCase { "double", "SELECT CAST(2.5 AS DOUBLE), 1e3", row_of({ 2.5, 1000.0 }) },
        ValueCase { "unsigned_max", "SELECT CAST(18446744073709551615 AS UNSIGNED)", row_of({ std::string("18446744073709551615") }) },
        ValueCase { "not_utf8", "SELECT x'ff'", row_of({ BinaryCell { 1, "\xff" } }) },
        ValueCase { "null", "SELECT NULL", row_of({ NullCell {} }) },
        ValueCase { "four_byte_utf8", "SELECT 'ü€🎵'", row_of({ std::string("ü€🎵") }) },
        ValueCase { "long_text_cut", "SELECT REPEAT('é', 9000)", row_of({ repeated("é", 8192) + "… [truncated]" }) }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MysqlExecute, NowIsTextAsTheServerFormatsIt)
{
    auto result = run("SELECT NOW()");
    ASSERT_EQ(result.rows.size(), 1u);
    // NOW() comes back as a string in the server's date-time format, not as a parsed time.
    ASSERT_TRUE(std::holds_alternative<std::string>(result.rows[0][0]));
    EXPECT_THAT(std::get<std::string>(result.rows[0][0]), MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

TEST_F(MysqlExecute, StatementsForTheirEffectReportAffectedRows)
{
    auto const table = name("items");
    auto const created = run("CREATE TABLE " + table + " (id INT PRIMARY KEY)");
    // CREATE reports zero affected rows rather than none.
    EXPECT_EQ(created.affected, 0u);
    EXPECT_FALSE(created.returns_rows);
    EXPECT_EQ(run("INSERT INTO " + table + " VALUES (1), (2), (3), (4)").affected, 4u);
    // An UPDATE that matches nothing still reports 0.
    EXPECT_EQ(run("UPDATE " + table + " SET id = id WHERE id > 100").affected, 0u);
    auto const deleted = run("DELETE FROM " + table);
    EXPECT_EQ(deleted.affected, 4u);
    EXPECT_FALSE(deleted.returns_rows);
    // A statement without rows has no column names.
    EXPECT_TRUE(deleted.columns.empty());
}

struct ErrorCase {
    char const* name;
    char const* sql;
    char const* error;

    friend void PrintTo(ErrorCase const& value, std::ostream* out) { *out << value.name; }
};

class MysqlError : public MysqlServerTest, public testing::WithParamInterface<ErrorCase> { };

TEST_P(MysqlError, IsTheOutcomeAndLeavesTheSessionUsable)
{
    auto outcome = execute(*m_connection, GetParam().sql);
    ASSERT_FALSE(outcome);
    EXPECT_THAT(outcome.error(), HasSubstr(GetParam().error));
    EXPECT_EQ(run("SELECT 7").rows, (std::vector<Row> { { std::int64_t { 7 } } }));
}

// Two statements in one call fail as a syntax error at the second, so multi-statement text is not
// run. A signal with an empty message text falls back to the error number and SQLSTATE.
INSTANTIATE_TEST_SUITE_P(Cases, MysqlError,
    testing::Values(ErrorCase { "two_statements", "SELECT 1; SELECT 2", "right syntax to use near 'SELECT 2'" },
        ErrorCase { "unknown_table", "SELECT * FROM no_such_table", "Table 'app.no_such_table' doesn't exist" },
        ErrorCase { "empty_text_falls_back_to_number_and_state", "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = ''",
            "MySQL error 1644 (SQLSTATE 45000)" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MysqlExecute, AnErrorWhileRowsArriveDiscardsThemForTheError)
{
    auto const failing = name("fail_at_five");
    run("CREATE FUNCTION " + failing + " (n INT) RETURNS INT BEGIN IF n = 5 THEN SIGNAL SQLSTATE '45000' "
        "SET MESSAGE_TEXT = 'no five'; END IF; RETURN n; END");
    // The function fails on row 5 of MariaDB's ten-row sequence table. Rows already received are
    // dropped, and the error text alone is the outcome.
    auto outcome = execute(*m_connection, "SELECT seq, " + failing + "(seq) FROM seq_1_to_10");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "no five");
    EXPECT_EQ(run("SELECT 7").rows, (std::vector<Row> { { std::int64_t { 7 } } }));
}

TEST_F(MysqlExecute, FurtherResultSetsAreDroppedAndALaterErrorIsTheOutcome)
{
    auto const two_results = name("two_results");
    auto const late_failure = name("late_failure");
    run("CREATE PROCEDURE " + two_results + " () BEGIN SELECT 1 AS first; SELECT 2 AS second; END");
    run("CREATE PROCEDURE " + late_failure + " () BEGIN SELECT 1; SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'late'; END");

    // Only the first result set of a CALL is kept; the second SELECT's rows are read and dropped.
    auto result = run("CALL " + two_results + "()");
    EXPECT_EQ(result.columns, (std::vector<std::string> { "first" }));
    EXPECT_EQ(result.rows, (std::vector<Row> { { std::int64_t { 1 } } }));

    // A failure that follows a good first result set still makes the whole call fail with the
    // signalled text.
    auto outcome = execute(*m_connection, "CALL " + late_failure + "()");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "late");
    EXPECT_EQ(run("SELECT 7").rows, (std::vector<Row> { { std::int64_t { 7 } } }));
}

} // namespace
} // namespace db_client
