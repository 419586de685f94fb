/*
 * Checks the other export formats. format_for_path picks a format from a file name, and json_keys
 * plus append_json_object turn a row into a JSON object with unique keys and typed values.
 * append_sql_insert turns a row into one INSERT statement, quoted by each engine's rules.
 */
#include "export_format.hpp"
#include "json_format.hpp"
#include "sql_format.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

using namespace std::string_literals;

TEST(ExportFormat, IsNamedByTheExtension)
{
    // The extension of the last path part decides, in any letter case. A dot in a folder name, a
    // name that is only an extension, or an unknown extension gives no format.
    EXPECT_EQ(format_for_path("/home/ann/rows.csv"), ExportFormat::Csv);
    EXPECT_EQ(format_for_path("rows.TSV"), ExportFormat::Tsv);
    EXPECT_EQ(format_for_path("a.b/rows.Json"), ExportFormat::Json);
    EXPECT_EQ(format_for_path("rows.sql"), ExportFormat::SqlInsert);
    EXPECT_EQ(format_for_path("rows"), std::nullopt);
    EXPECT_EQ(format_for_path("a.csv/rows"), std::nullopt);
    EXPECT_EQ(format_for_path(".csv"), std::nullopt);
    EXPECT_EQ(format_for_path("rows.txt"), std::nullopt);
}

TEST(JsonObject, TypedValuesAndUniqueKeys)
{
    std::vector<std::string> const columns { "id", "id", "id_2", "note" };
    // Repeated names get _2 appended, checked against names already taken: the second id becomes
    // id_2, so the real id_2 column moves on to id_2_2.
    auto const keys = json_keys(columns);
    EXPECT_EQ(keys, (std::vector<std::string> { "id", "id_2", "id_2_2", "note" }));

    Row const row { std::int64_t { -3 }, 1e-7, std::numeric_limits<double>::quiet_NaN(), NullCell {},
        std::string("=\"a\\b\"\n\x01"), BinaryCell { 2, "\0\xff"s }, std::string("12.50"),
        std::string("1234567890.1234567"), std::string("NaN") };
    std::vector<std::string> const names { "a", "b", "c", "d", "e", "f", "g", "h", "i" };
    std::vector<ValueKind> kinds(9, ValueKind::Cell);
    // The last three columns are Decimal. 12.50 is written as a bare number with its trailing
    // zero, while the longer 1234567890.1234567 and NaN stay strings.
    kinds[6] = kinds[7] = kinds[8] = ValueKind::Decimal;
    std::string out;
    append_json_object(out, names, row, kinds);
    EXPECT_EQ(out,
        R"({"a":-3,"b":1e-7,"c":"NaN","d":null,"e":"=\"a\\b\"\n\u0001","f":"00ff","g":12.50,)"
        R"("h":"1234567890.1234567","i":"NaN"})");
}

struct SqlCase {
    std::string_view name;
    Engine engine;
    std::string insert;
};

class SqlInsert : public ::testing::TestWithParam<SqlCase> { };

TEST_P(SqlInsert, QuotesByTheEnginesRules)
{
    // The s suffix makes these std::string literals, so the embedded NUL bytes are kept instead of
    // ending the text.
    Row const row { std::int64_t { -3 }, NullCell {}, std::string("it's a \\ back\0slash"s), BinaryCell { 2, "\0\xff"s },
        std::string("-12.50"), -1.5 };
    std::vector<std::string> const columns { "id", "n", "te\"x`t", "b", "d", "f" };
    // Only five kinds are given for six columns, so f has none and is still written as the plain
    // number -1.5.
    std::vector<ValueKind> const kinds { ValueKind::Cell, ValueKind::Cell, ValueKind::Cell, ValueKind::Cell,
        ValueKind::Decimal };
    std::string out;
    append_sql_insert(out, "my \"table\"", columns, row, kinds, GetParam().engine);
    EXPECT_EQ(out, GetParam().insert);
}

// PostgreSQL and SQLite quote names with doubled double quotes and keep backslash and NUL as they
// are. MySQL uses backticks, doubles a backtick inside a name, and escapes backslash and NUL with
// a backslash. Blobs are a bytea hex literal in PostgreSQL and X'..' elsewhere.
INSTANTIATE_TEST_SUITE_P(Engines, SqlInsert,
    ::testing::Values(
        SqlCase { "postgres", Engine::Postgres,
            "INSERT INTO \"my \"\"table\"\"\" (\"id\", \"n\", \"te\"\"x`t\", \"b\", \"d\", \"f\") VALUES "
            "(-3, NULL, 'it''s a \\ back\0slash', '\\x00ff'::bytea, -12.50, -1.5);\n"s },
        SqlCase { "sqlite", Engine::Sqlite,
            "INSERT INTO \"my \"\"table\"\"\" (\"id\", \"n\", \"te\"\"x`t\", \"b\", \"d\", \"f\") VALUES "
            "(-3, NULL, 'it''s a \\ back\0slash', X'00ff', -12.50, -1.5);\n"s },
        SqlCase { "mysql", Engine::Mysql,
            "INSERT INTO `my \"table\"` (`id`, `n`, `te\"x``t`, `b`, `d`, `f`) VALUES "
            "(-3, NULL, 'it''s a \\\\ back\\0slash', X'00ff', -12.50, -1.5);\n"s }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
