/*
 * Checks is_plain_query, which decides whether a statement only reads, against a table of SQL
 * texts. Reading statements count in lower case, after WITH, inside parentheses and after
 * comments. CALL, RETURNING forms, executable comments, an unterminated comment, a word merely
 * beginning with SELECT, ANALYZE and empty text do not count.
 */
#include "mysql_plain_query.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

struct PlainQueryCase {
    char const* name;
    char const* sql;
    bool is_plain;

    friend void PrintTo(PlainQueryCase const& value, std::ostream* out) { *out << value.name; }
};

class PlainQuery : public testing::TestWithParam<PlainQueryCase> { };

TEST_P(PlainQuery, OnlyReadingStatementsMayBeInterrupted)
{
    EXPECT_EQ(is_plain_query(GetParam().sql), GetParam().is_plain) << GetParam().sql;
}

// "--" starts a comment only when a blank follows, so "--1" leaves text that is not a reading
// statement. Executable comments run their contents, so they are never plain, even when a SELECT
// follows.
INSTANTIATE_TEST_SUITE_P(Cases, PlainQuery,
    testing::Values(PlainQueryCase { "select", "SELECT * FROM t", true },
        PlainQueryCase { "lower_case", "select 1", true },
        PlainQueryCase { "with", "WITH x AS (SELECT 1) SELECT * FROM x", true },
        PlainQueryCase { "parenthesised", "((SELECT 1) UNION (SELECT 2))", true },
        PlainQueryCase { "values", "VALUES (1), (2)", true },
        PlainQueryCase { "show", "SHOW TABLES", true },
        PlainQueryCase { "after_comments", "-- note\n# more\n/* block */ SELECT 1", true },
        PlainQueryCase { "double_dash_without_blank_is_not_a_comment", "--1\nSELECT 1", false },
        PlainQueryCase { "call", "CALL refresh_totals()", false },
        PlainQueryCase { "delete_returning", "DELETE FROM t RETURNING id", false },
        PlainQueryCase { "insert_returning", "INSERT INTO t VALUES (1) RETURNING id", false },
        PlainQueryCase { "executable_comment", "/*! DELETE FROM t */", false },
        PlainQueryCase { "mariadb_executable_comment", "/*M!100500 DELETE FROM t */ SELECT 1", false },
        PlainQueryCase { "unterminated_comment", "/* SELECT 1", false },
        PlainQueryCase { "word_that_starts_like_select", "SELECTED", false },
        PlainQueryCase { "explain_analyze_runs_the_statement", "ANALYZE DELETE FROM t", false },
        PlainQueryCase { "empty", "", false }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
