/*
 * Checks that query values survive export exactly, one test per engine. Each test opens a live
 * connection: a fresh SQLite file in a temporary folder, or the engine's test server. It then
 * combines engine-specific SQL expressions with the texts every engine shares and passes them to
 * expect_exported_exactly. That function exports the one-row result as CSV, TSV, JSON and SQL
 * INSERTs and compares what reads back with each case's expected value.
 */
#include "exported_values.hpp"

namespace db_client::testing {
namespace {

using namespace std::string_literals;

/// Connects to the test server of `engine`, or to a new SQLite file in `folder`.
LiveConnection open(Engine engine, TempFolder const& folder)
{
    // Starting from a SQLite record gives value_or something to fall back on: if the server lookup
    // fails, the EXPECT records why and connect still receives a complete record.
    SavedConnection saved = new_saved_connection(Engine::Sqlite);
    if (engine == Engine::Sqlite) {
        saved.file_path = folder.file("values.db");
    } else {
        auto server = testing_support::test_server_connection(engine);
        EXPECT_TRUE(server) << server.error();
        saved = server.value_or(saved);
    }
    auto connection = connect(saved);
    EXPECT_TRUE(connection) << connection.error();
    return std::move(connection.value());
}

/// Texts every engine writes alike: empty, the word NULL, formulas, separators and quotes.
std::vector<ValueCase> with_texts(std::vector<ValueCase> cases)
{
    // The bare NULL expression must come out as an unquoted empty CSV field and a JSON null,
    // unlike the quoted empty text that follows it.
    cases.push_back({ "NULL", Null {} });
    // The word NULL must stay a quoted text, never a NULL. The comma-and-quotes text checks RFC
    // 4180 quoting with doubled quotes.
    for (std::string const& text : { ""s, "NULL"s, "a,\"b\" c"s })
        cases.push_back({ "'" + text + "'", text });
    // Texts starting with = or - are expected back in CSV with a leading apostrophe; expect_member
    // strips that apostrophe again for JSON, where the text is written plainly.
    cases.push_back({ "'=1+1'", "'=1+1"s });
    cases.push_back({ "'-3'", "'-3"s });
    return cases;
}

// Covers the int8 minimum and floats that must parse back to the very same double. It also covers
// numerics wider than a double, which must keep every digit and the trailing zero of 1.50, and a
// bytea holding a zero byte.
TEST(ExportedValues, Postgres)
{
    TempFolder folder;
    LiveConnection connection = open(Engine::Postgres, folder);
    expect_exported_exactly(connection, Engine::Postgres,
        with_texts({ { "CAST(-3 AS int4)", Number { "-3" } },
            { "CAST(-9223372036854775808 AS int8)", Number { "-9223372036854775808" } },
            { "CAST('1e-7' AS float8)", 1e-7 }, { "CAST('0.1234567891' AS float8)", 0.1234567891 },
            { "CAST('-12345678901234567890.000001' AS numeric)", Number { "-12345678901234567890.000001" } },
            { "CAST('1.50' AS numeric(5,2))", Number { "1.50" } },
            { "CAST('\\x00ff41' AS bytea)", Bytes { "\0\xff" "A"s } } }));
}

// MySQL gets a DECIMAL(30,6) for the wide number and an x'' literal for bytes; the e0 suffix makes
// 0.1234567891 a double literal rather than an exact decimal.
TEST(ExportedValues, Mysql)
{
    TempFolder folder;
    LiveConnection connection = open(Engine::Mysql, folder);
    expect_exported_exactly(connection, Engine::Mysql,
        with_texts({ { "-3", Number { "-3" } }, { "CAST(1e-7 AS DOUBLE)", 1e-7 }, { "0.1234567891e0", 0.1234567891 },
            { "CAST('-12345678901234567890.000001' AS DECIMAL(30,6))", Number { "-12345678901234567890.000001" } },
            { "x'00ff41'", Bytes { "\0\xff" "A"s } } }));
}

// SQLite literals already carry integer, real and blob types, so no casts are needed, and no
// exact-decimal case is checked.
TEST(ExportedValues, Sqlite)
{
    TempFolder folder;
    LiveConnection connection = open(Engine::Sqlite, folder);
    expect_exported_exactly(connection, Engine::Sqlite,
        with_texts({ { "-3", Number { "-3" } }, { "1e-7", 1e-7 }, { "0.1234567891", 0.1234567891 },
            { "x'00ff41'", Bytes { "\0\xff" "A"s } } }));
}

} // namespace
} // namespace db_client::testing
