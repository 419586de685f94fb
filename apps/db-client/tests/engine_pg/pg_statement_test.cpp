/*
 * Checks the classification of SQL text as read-only. Only statements that begin with SELECT,
 * VALUES, TABLE, a parenthesis or a WITH whose parts all select count as read-only; data changes,
 * FETCH and EXPLAIN ANALYZE do not.
 */
#include <gtest/gtest.h>

#include "pg_statement.hpp"

namespace db_client {
namespace {

struct ReadOnlyCase {
    std::string_view name;
    std::string_view sql;
    bool read_only;
};

class PgReadOnlyQuery : public ::testing::TestWithParam<ReadOnlyCase> { };

TEST_P(PgReadOnlyQuery, Classifies)
{
    EXPECT_EQ(is_read_only_query(GetParam().sql), GetParam().read_only) << GetParam().sql;
}

// A data-changing query inside WITH makes the statement not read-only even though it ends in
// SELECT. A leading comment and empty text are both classed as not read-only.
INSTANTIATE_TEST_SUITE_P(Cases, PgReadOnlyQuery,
    ::testing::Values(ReadOnlyCase { "select", "SELECT * FROM generate_series(1, 10)", true },
        ReadOnlyCase { "lower_case_values", "values (1), (2)", true },
        ReadOnlyCase { "table", "TABLE tracks", true },
        ReadOnlyCase { "parenthesised", "(SELECT 1) UNION (SELECT 2)", true },
        ReadOnlyCase { "with_select", "WITH t AS (SELECT 1) SELECT * FROM t", true },
        ReadOnlyCase { "insert_returning", "INSERT INTO t SELECT g FROM generate_series(1, 5000) g RETURNING *", false },
        ReadOnlyCase { "with_delete", "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false },
        ReadOnlyCase { "update_returning", "UPDATE t SET a = 1 RETURNING a", false },
        ReadOnlyCase { "fetch", "FETCH 5000 FROM c", false },
        ReadOnlyCase { "explain", "EXPLAIN ANALYZE SELECT 1", false },
        ReadOnlyCase { "leading_comment_is_not_trusted", "-- note\nSELECT 1", false },
        ReadOnlyCase { "empty", "", false }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
