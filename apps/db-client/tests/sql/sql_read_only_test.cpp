/*
 * Checks, per SQL dialect, which scripts `needs_confirmation` lets run without asking and which it
 * flags. The Reads suite lists scripts expected to give false and the Asks suite lists scripts
 * expected to give true. Both suites share one parameterised test body. A last test pins down how
 * `is_read_only_statement` treats text after a semicolon.
 */
#include "sql_read_only.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

// One table row. `name` becomes the test's name suffix through the lambda given to each suite, so
// it must be unique within its suite and use only letters, digits and underscores. `confirm` is
// the expected result of `needs_confirmation`.
struct Case {
    char const* name;
    SqlDialect dialect;
    char const* sql;
    bool confirm;
};

class NeedsConfirmation : public testing::TestWithParam<Case> { };

TEST_P(NeedsConfirmation, AsksUnlessKnownToOnlyRead)
{
    // The script is streamed into the failure message, so a failing row shows its SQL and not only
    // its name.
    EXPECT_EQ(needs_confirmation(GetParam().sql, GetParam().dialect), GetParam().confirm) << GetParam().sql;
}

constexpr auto PG = SqlDialect::Postgres;
constexpr auto MY = SqlDialect::Mysql;
constexpr auto LITE = SqlDialect::Sqlite;

INSTANTIATE_TEST_SUITE_P(Reads, NeedsConfirmation,
    testing::Values(Case { "select", PG, "SELECT * FROM tracks", false }, Case { "trailing_semicolon", PG, "select 1;", false },
        Case { "several_reads", PG, "SELECT 1; SELECT 2", false },
        Case { "quoted_keyword", PG, "SELECT 'DROP TABLE x', \"delete\" FROM t", false },
        Case { "comments", PG, "-- drop it\nSELECT /* delete */ 1", false },
        Case { "name_holding_a_keyword", PG, "SELECT last_update, created_at FROM t", false },
        Case { "read_only_with", PG, "WITH x AS (SELECT 1) SELECT * FROM x", false },
        Case { "parenthesised_union", PG, "(SELECT 1) UNION (SELECT 2)", false },
        Case { "values_and_table", PG, "VALUES (1); TABLE tracks", false },
        Case { "show", MY, "SHOW PROCESSLIST", false }, Case { "describe", MY, "DESCRIBE tracks; desc albums", false },
        Case { "explain", PG, "EXPLAIN SELECT * FROM t", false },
        Case { "explain_of_a_delete_does_not_run_it", PG, "EXPLAIN DELETE FROM t", false },
        Case { "pragma_reads_setting", LITE, "PRAGMA main.journal_mode", false },
        Case { "pragma_lists_columns", LITE, "PRAGMA table_info(tracks)", false },
        Case { "dollar_string_in_select", PG, "SELECT $$ DROP $$", false }),
    [](auto const& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Asks, NeedsConfirmation,
    testing::Values(Case { "empty", PG, "", true }, Case { "only_comment", PG, "-- nothing", true },
        Case { "insert", PG, "/* x */ INSERT INTO t VALUES (1)", true }, Case { "mixed_case_update", PG, "uPdAtE t SET a = 1", true },
        Case { "read_then_write", PG, "SELECT 1; DELETE FROM t", true },
        Case { "data_changing_cte", PG, "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", true },
        Case { "select_into", PG, "SELECT * INTO copy FROM t", true },
        Case { "into_outfile", MY, "SELECT * FROM t INTO OUTFILE '/tmp/x'", true },
        Case { "for_update", PG, "SELECT * FROM t FOR UPDATE", true },
        Case { "for_no_key_update", PG, "SELECT * FROM t FOR NO KEY UPDATE", true },
        Case { "for_share", PG, "SELECT * FROM t FOR SHARE", true },
        Case { "lock_in_share_mode", MY, "SELECT * FROM t LOCK IN SHARE MODE", true },
        Case { "explain_analyze", PG, "EXPLAIN ANALYZE DELETE FROM t", true },
        Case { "explain_analyze_option", PG, "EXPLAIN (ANALYZE, BUFFERS) SELECT 1", true },
        Case { "rename", MY, "RENAME TABLE a TO b", true }, Case { "truncate", PG, "TRUNCATE t", true },
        Case { "grant", PG, "GRANT SELECT ON t TO bob", true }, Case { "call", MY, "CALL refresh()", true },
        Case { "do", PG, "DO $$ BEGIN END $$", true }, Case { "copy", PG, "COPY t TO STDOUT", true },
        Case { "lock", PG, "LOCK TABLE t", true }, Case { "unknown_word", PG, "VACUUM", true },
        Case { "number", PG, "123", true }, Case { "fetch", PG, "FETCH 5000 FROM c", true },
        Case { "pragma_sets", LITE, "PRAGMA foreign_keys = OFF", true },
        Case { "pragma_call_form_sets", LITE, "PRAGMA journal_mode(WAL)", true },
        Case { "pragma_that_acts", LITE, "PRAGMA optimize", true },
        Case { "executable_comment", MY, "/*! DELETE FROM t */ SELECT 1", true },
        Case { "mariadb_executable_comment", MY, "/*M!100500 DELETE FROM t */", true },
        Case { "mysql_double_dash_without_blank", MY, "--1\nSELECT 1", true },
        Case { "word_starting_like_select", PG, "SELECTED", true }),
    [](auto const& info) { return std::string(info.param.name); });

// A lone trailing semicolon still passes, but any statement after it makes the single-statement
// check give false.
TEST(ReadOnlyStatement, TextAfterASemicolonIsNeverTrusted)
{
    EXPECT_TRUE(is_read_only_statement("SELECT 1;", SqlDialect::Postgres));
    EXPECT_FALSE(is_read_only_statement("SELECT 1; DELETE FROM t", SqlDialect::Postgres));
}

} // namespace
} // namespace db_client
