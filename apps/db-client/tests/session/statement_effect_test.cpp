/*
 * Table-driven checks of statement_effect, which sorts SQL by its leading keyword into None,
 * Schema or Rows and, for row changes, reads an optional schema and table name. Each name comes as
 * a NamePart that records its text and whether it was quoted. find_named_table then resolves that
 * effect against a Catalog, and the last test shows when a table is found and when the answer is
 * left empty.
 */
#include "statement_effect.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

using Kind = StatementEffect::Kind;

TEST(StatementEffect, JudgesByTheLeadingKeyword)
{
    struct Case {
        char const* sql;
        Kind kind;
    };
    // Comments and opening parentheses before the keyword are skipped, and case does not matter. A
    // WITH statement counts as None even when it deletes and inserts. BEGIN is None but ROLLBACK
    // is Schema. "CREATED" is None, so the keyword must match as a whole word.
    Case const cases[] = {
        { "SELECT 1", Kind::None },
        { "  -- note\n/* block */ ((select 1))", Kind::None },
        { "SET search_path TO x", Kind::None },
        { "BEGIN", Kind::None },
        { "WITH moved AS (DELETE FROM a RETURNING *) INSERT INTO b SELECT * FROM moved", Kind::None },
        { "create table t (id int)", Kind::Schema },
        { "/* first */ ALTER TABLE t ADD c int", Kind::Schema },
        { "DROP VIEW v", Kind::Schema },
        { "RENAME TABLE a TO b", Kind::Schema },
        { "TRUNCATE t", Kind::Schema },
        { "COMMENT ON TABLE t IS 'x'", Kind::Schema },
        { "GRANT SELECT ON t TO r", Kind::Schema },
        { "REVOKE SELECT ON t FROM r", Kind::Schema },
        { "IMPORT FOREIGN SCHEMA s FROM SERVER x INTO y", Kind::Schema },
        { "CALL refresh()", Kind::Schema },
        { "DO $$ BEGIN END $$", Kind::Schema },
        { "EXECUTE prepared", Kind::Schema },
        { "ROLLBACK", Kind::Schema },
        { "INSERT INTO t VALUES (1)", Kind::Rows },
        { "update t set a = 1", Kind::Rows },
        { "DELETE FROM t", Kind::Rows },
        { "REPLACE INTO t VALUES (1)", Kind::Rows },
        { "", Kind::None },
        { "CREATED", Kind::None },
    };
    for (auto const& c : cases)
        EXPECT_EQ(statement_effect(c.sql).kind, c.kind) << c.sql;
}

TEST(StatementEffect, ReadsTheTableARowChangeNames)
{
    struct Case {
        char const* sql;
        std::optional<NamePart> schema;
        std::optional<NamePart> table;
    };
    // Modifiers such as IGNORE, LOW_PRIORITY, ONLY and QUICK are skipped, as is the optional INTO.
    // In a quoted name, a doubled quote character reads as one. Spaces around the dot are allowed.
    // An unterminated quote or a non-name leaves both parts empty, but the kind is still Rows.
    Case const cases[] = {
        { "INSERT INTO tracks VALUES (1)", std::nullopt, NamePart { "tracks", false } },
        { "insert ignore into `Odd``Name` set a = 1", std::nullopt, NamePart { "Odd`Name", true } },
        { "INSERT LOW_PRIORITY tracks VALUES (1)", std::nullopt, NamePart { "tracks", false } },
        { "UPDATE ONLY \"Shop\" . \"say \"\"hi\"\"\" SET a = 1", NamePart { "Shop", true }, NamePart { "say \"hi\"", true } },
        { "DELETE /* x */ FROM public.orders WHERE id = 1", NamePart { "public", false }, NamePart { "orders", false } },
        { "DELETE QUICK IGNORE FROM t", std::nullopt, NamePart { "t", false } },
        { "INSERT INTO \"unterminated", std::nullopt, std::nullopt },
        { "INSERT INTO (", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        StatementEffect const effect = statement_effect(c.sql);
        EXPECT_EQ(effect.kind, Kind::Rows) << c.sql;
        EXPECT_EQ(effect.schema, c.schema) << c.sql;
        EXPECT_EQ(effect.table, c.table) << c.sql;
    }
}

TEST(StatementEffect, FindsTheNamedTableOnlyWhenItCanBeTold)
{
    // Builds a TableInfo with only a name and a view flag. No other field takes part in the
    // lookup.
    auto table = [](std::string name, bool is_view = false) {
        TableInfo info;
        info.name = std::move(name);
        info.is_view = is_view;
        return info;
    };
    Catalog const catalog {
        { "public", { table("orders"), table("Mixed"), table("mixed"), table("shared"), table("report", true) } },
        { "archive", { table("shared"), table("Only") } },
    };
    struct Case {
        char const* sql;
        std::optional<TableRef> found;
    };
    // As the cases show, an exact match wins, and otherwise an unquoted name matches a single
    // case-insensitive candidate. Quoted names must match exactly. If more than one candidate
    // fits, whether two spellings or a table in two schemas without a schema given, the result is
    // empty. Views and non-Rows statements also give no table.
    Case const cases[] = {
        { "INSERT INTO orders VALUES (1)", TableRef { "public", "orders" } },
        { "INSERT INTO ORDERS VALUES (1)", TableRef { "public", "orders" } },
        { "INSERT INTO \"ORDERS\" VALUES (1)", std::nullopt },
        { "DELETE FROM mixed", TableRef { "public", "mixed" } },
        { "DELETE FROM \"Mixed\"", TableRef { "public", "Mixed" } },
        { "DELETE FROM MIXED", std::nullopt },
        { "UPDATE shared SET a = 1", std::nullopt },
        { "UPDATE archive.shared SET a = 1", TableRef { "archive", "shared" } },
        { "UPDATE \"Only\" SET a = 1", TableRef { "archive", "Only" } },
        { "INSERT INTO report VALUES (1)", std::nullopt },
        { "INSERT INTO nowhere VALUES (1)", std::nullopt },
        { "CREATE TABLE orders (id int)", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(find_named_table(catalog, statement_effect(c.sql)), c.found) << c.sql;
}

} // namespace
} // namespace db_client
