/*
 * Checks how `split_statements` cuts a script into statement ranges for each dialect, and how
 * `statement_at` picks the statement under a caret offset. Ranges are turned back into text so
 * that expectations read as SQL. The split cases cover quoting, comment and routine-body rules per
 * dialect. The caret cases all use the Postgres dialect and a "|" marker in the script.
 */
#include "sql_statements.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace db_client {
namespace {

// Each range is a half-open [begin, end) offset pair into `sql`. For example, "SELECT 1; SELECT
// 2;" yields 0..8 and 10..18, which excludes the semicolons and the blank between them.
std::vector<std::string> statement_texts(std::string_view sql, SqlDialect dialect)
{
    std::vector<std::string> texts;
    for (auto const& range : split_statements(sql, dialect))
        texts.emplace_back(sql.substr(range.begin, range.end - range.begin));
    return texts;
}

// `statements` is the expected list in order. It is empty when the script holds only blanks,
// comments and semicolons.
struct SplitCase {
    char const* name;
    SqlDialect dialect;
    char const* sql;
    std::vector<std::string> statements;
};

class SplitStatements : public testing::TestWithParam<SplitCase> { };

TEST_P(SplitStatements, FindsTheStatements)
{
    EXPECT_EQ(statement_texts(GetParam().sql, GetParam().dialect), GetParam().statements) << GetParam().sql;
}

using S = std::vector<std::string>;
constexpr auto PG = SqlDialect::Postgres;
constexpr auto MY = SqlDialect::Mysql;
constexpr auto LITE = SqlDialect::Sqlite;

// The rows cover several quoting rules: doubled quotes, Postgres E-strings escaping with a
// backslash while standard strings keep it, MySQL backslashes, backticks and "#" comments, and
// SQLite brackets. Block comments nest in Postgres but not in MySQL, and dollar quotes may be
// tagged. An unterminated quote runs to the end of the script. A trigger or procedure BEGIN … END
// body keeps its inner semicolons, while a bare Postgres BEGIN is a statement of its own.
INSTANTIATE_TEST_SUITE_P(Cases, SplitStatements,
    testing::Values(SplitCase { "two", PG, "SELECT 1; SELECT 2;", S { "SELECT 1", "SELECT 2" } },
        SplitCase { "empty_pieces_and_blanks", PG, " ;; SELECT 1 ;\n ; \n", S { "SELECT 1" } },
        SplitCase { "nothing", PG, "  \n-- only a note\n/* and a block */ ;", S {} },
        SplitCase { "semicolon_in_string", PG, "SELECT ';' AS s; SELECT 'it''s;'", S { "SELECT ';' AS s", "SELECT 'it''s;'" } },
        SplitCase { "semicolon_in_quoted_name", PG, "SELECT 1 AS \"a;b\"; SELECT 2", S { "SELECT 1 AS \"a;b\"", "SELECT 2" } },
        SplitCase { "comments_between", PG, "-- first\nSELECT 1; /* ; */ SELECT 2 -- end;\n",
            S { "SELECT 1", "SELECT 2" } },
        SplitCase { "nested_block_comment", PG, "/* a /* b; */ c; */ SELECT 1; SELECT 2", S { "SELECT 1", "SELECT 2" } },
        SplitCase { "mysql_block_comments_do_not_nest", MY, "/* a /* b */ SELECT 1; SELECT 2", S { "SELECT 1", "SELECT 2" } },
        SplitCase { "dollar_quote", PG, "CREATE FUNCTION f() RETURNS int AS $$ BEGIN; RETURN 1; END $$ LANGUAGE plpgsql; SELECT f()",
            S { "CREATE FUNCTION f() RETURNS int AS $$ BEGIN; RETURN 1; END $$ LANGUAGE plpgsql", "SELECT f()" } },
        SplitCase { "tagged_dollar_quote", PG, "SELECT $body$ a $$; $ b $body$; SELECT $1", S { "SELECT $body$ a $$; $ b $body$", "SELECT $1" } },
        SplitCase { "e_string_backslash", PG, "SELECT E'a\\';b'; SELECT 2", S { "SELECT E'a\\';b'", "SELECT 2" } },
        SplitCase { "standard_string_keeps_backslash", PG, "SELECT 'a\\'; SELECT 2", S { "SELECT 'a\\'", "SELECT 2" } },
        SplitCase { "mysql_backslash_and_backtick", MY, "SELECT 'a\\';b', `x;y` FROM t; SELECT \"q;\"",
            S { "SELECT 'a\\';b', `x;y` FROM t", "SELECT \"q;\"" } },
        SplitCase { "mysql_hash_comment", MY, "SELECT 1 # ; not here\n; SELECT 2", S { "SELECT 1", "SELECT 2" } },
        SplitCase { "mysql_double_dash_needs_blank", MY, "SELECT 1 --1; SELECT 2", S { "SELECT 1 --1", "SELECT 2" } },
        SplitCase { "sqlite_brackets", LITE, "SELECT [a;b] FROM t; SELECT 2", S { "SELECT [a;b] FROM t", "SELECT 2" } },
        SplitCase { "unterminated_quote_runs_to_end", PG, "SELECT 1; SELECT 'open; SELECT 2", S { "SELECT 1", "SELECT 'open; SELECT 2" } },
        SplitCase { "sqlite_trigger_body", LITE,
            "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = CASE WHEN 1 THEN 2 END; DELETE FROM c; END; SELECT 1",
            S { "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = CASE WHEN 1 THEN 2 END; DELETE FROM c; END",
                "SELECT 1" } },
        SplitCase { "mysql_procedure_body", MY,
            "CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; SELECT 2; END; CALL p()",
            S { "CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; SELECT 2; END", "CALL p()" } },
        SplitCase { "begin_outside_routine", PG, "BEGIN; UPDATE t SET a = 1; COMMIT", S { "BEGIN", "UPDATE t SET a = 1", "COMMIT" } }),
    [](auto const& info) { return std::string(info.param.name); });

// `statement` is the expected text. An empty value means `statement_at` should pick nothing.
struct CaretCase {
    char const* name;
    /// The script with "|" where the caret is.
    char const* sql;
    char const* statement;
};

class StatementAtCaret : public testing::TestWithParam<CaretCase> { };

TEST_P(StatementAtCaret, PicksTheStatementUnderTheCaret)
{
    std::string sql = GetParam().sql;
    // The marker's offset becomes the caret once the marker is erased, so it points at the
    // character that followed it. For example, "SEL|ECT 1;" gives caret 3, on the 'E'.
    std::size_t const caret = sql.find('|');
    ASSERT_NE(caret, std::string::npos);
    sql.erase(caret, 1);
    auto const statements = split_statements(sql, SqlDialect::Postgres);
    // `statement_at` returns an optional index into `statements`. An empty result maps to "",
    // which is what the only_blanks row expects.
    auto const index = statement_at(statements, sql, caret);
    std::string const picked = index ? sql.substr(statements[*index].begin, statements[*index].end - statements[*index].begin) : "";
    EXPECT_EQ(picked, GetParam().statement) << GetParam().sql;
}

// A caret after a semicolon on the same line picks the statement before it, while one on the next
// line picks the statement after. A caret before the first statement gets the first, and one after
// the last gets the last. A caret in a comment gets the statement that follows. Semicolons inside
// strings or dollar bodies do not move the boundary.
INSTANTIATE_TEST_SUITE_P(Cases, StatementAtCaret,
    testing::Values(CaretCase { "inside_first", "SEL|ECT 1;\nSELECT 2;", "SELECT 1" },
        CaretCase { "inside_second", "SELECT 1;\nSELECT |2;", "SELECT 2" },
        CaretCase { "just_after_semicolon", "SELECT 1;|\nSELECT 2;", "SELECT 1" },
        CaretCase { "same_line_after_semicolon", "SELECT 1;  |\nSELECT 2;", "SELECT 1" },
        CaretCase { "blank_line_between", "SELECT 1;\n|\nSELECT 2;", "SELECT 2" },
        CaretCase { "before_the_first", "|  SELECT 1; SELECT 2", "SELECT 1" },
        CaretCase { "after_the_last", "SELECT 1; SELECT 2;\n\n|", "SELECT 2" },
        CaretCase { "in_leading_comment", "SELECT 1;\n-- next |one\nSELECT 2", "SELECT 2" },
        CaretCase { "semicolon_in_string", "SELECT ';' |AS a; SELECT 2", "SELECT ';' AS a" },
        CaretCase { "in_dollar_body", "SELECT 1; DO $$ BEGIN PERFORM 1;| END $$; SELECT 3", "DO $$ BEGIN PERFORM 1; END $$" },
        CaretCase { "only_blanks", " | ", "" }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
