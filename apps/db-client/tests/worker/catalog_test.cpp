#include "catalog.hpp"
#include "page_query.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

TEST(ColumnKind, ClassifiesByTheFirstMatchingSubstring)
{
    struct Case {
        char const* type;
        ColumnKind kind;
    };
    Case const cases[] = {
        { "int4", ColumnKind::Integer }, { "point", ColumnKind::Integer }, { "interval", ColumnKind::Integer },
        { "Boolean", ColumnKind::Boolean }, { "character varying(20)", ColumnKind::Text }, { "", ColumnKind::Blob },
        { "BLOB", ColumnKind::Blob }, { "double precision", ColumnKind::Real }, { "float8", ColumnKind::Real },
        { "timestamp with time zone", ColumnKind::Temporal }, { "DATE", ColumnKind::Temporal },
        { "NUMERIC(10,2)", ColumnKind::Numeric }, { "money", ColumnKind::Numeric }, { "jsonb", ColumnKind::Other },
        { "bytea", ColumnKind::Other }, { "geometry", ColumnKind::Other },
    };
    for (auto const& c : cases)
        EXPECT_EQ(column_kind_for_type(c.type), c.kind) << c.type;
    EXPECT_EQ(column_kind_mark(ColumnKind::Integer), "#");
    EXPECT_EQ(column_kind_mark(ColumnKind::Other), "•");
}

TEST(PageQuery, QuotesAndDoublesTheQuoteCharacter)
{
    EXPECT_EQ(page_sql("main", "tracks", '"', 100, 0), "SELECT * FROM \"main\".\"tracks\" LIMIT 100 OFFSET 0");
    EXPECT_EQ(page_sql("s", "we\"ird", '"', 5, 10), "SELECT * FROM \"s\".\"we\"\"ird\" LIMIT 5 OFFSET 10");
    EXPECT_EQ(page_sql("shop", "or`ders", '`', 100, 200), "SELECT * FROM `shop`.`or``ders` LIMIT 100 OFFSET 200");
}

} // namespace
} // namespace db_client
