/*
 * Tests how the MySQL catalog loader reads the test database: tables, views, columns, foreign
 * keys, indexes and row counts. Each test creates its own prefixed objects through the fixture's
 * run helper and loads the catalog from the fixture's connection. Two small search helpers then
 * look tables and indexes up by name. Further cases cover a session with no default database, a
 * row count blocked by another session's table lock, the number of statements the structure load
 * sends, and paging through a table whose name holds a backquote.
 */
#include "mysql_server_test.hpp"

#include <algorithm>

#include "page_query.hpp"

namespace db_client {
namespace {

// Looks only in the first schema, which these tests expect to be the only one; returns nullptr
// when no table has exactly that name.
TableInfo const* find_table(Catalog const& catalog, std::string const& name)
{
    for (auto const& table : catalog.at(0).tables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

// Returns a pointer into the table's own index list, valid while the catalog lives, or nullptr
// when no index has that name.
IndexInfo const* find_index(TableInfo const& table, std::string const& name)
{
    auto found = std::find_if(table.indexes.begin(), table.indexes.end(), [&](auto const& index) { return index.name == name; });
    return found == table.indexes.end() ? nullptr : &*found;
}

class MysqlCatalog : public MysqlServerTest { };

TEST_F(MysqlCatalog, ReadsTablesViewsColumnsKeysAndIndexes)
{
    auto const parent = name("parent");
    auto const child = name("child");
    auto const view = name("view");
    // A name holding a backquote checks that the loader and its row counts quote identifiers; in
    // the test's own SQL it must go through quote_identifier, unlike the plain names.
    auto const backquoted = name("back`quote");
    run("CREATE TABLE " + parent + " (id INT PRIMARY KEY, code VARCHAR(10) NOT NULL DEFAULT 'x', UNIQUE KEY by_code (code))");
    run("CREATE TABLE " + child + " (id INT AUTO_INCREMENT PRIMARY KEY, parent_id INT, a INT, b DECIMAL(10,2), "
        "KEY by_a_b (a, b), FOREIGN KEY (parent_id) REFERENCES " + parent + " (id))");
    run("CREATE VIEW " + view + " AS SELECT id FROM " + child);
    run("CREATE TABLE " + quote_identifier(backquoted, '`') + " (id INT)");
    run("INSERT INTO " + parent + " VALUES (1, 'a')");
    run("INSERT INTO " + child + " (parent_id) VALUES (1), (1), (NULL)");
    run("INSERT INTO " + quote_identifier(backquoted, '`') + " VALUES (1), (2)");

    auto catalog = load_catalog(*m_connection);
    ASSERT_TRUE(catalog) << catalog.error();
    // The fixture's connection has the database "app", which comes back as the catalog's single
    // schema.
    ASSERT_EQ(catalog->size(), 1u);
    EXPECT_EQ(catalog->front().name, "app");

    auto const* parent_table = find_table(*catalog, parent);
    auto const* child_table = find_table(*catalog, child);
    auto const* view_table = find_table(*catalog, view);
    auto const* backquoted_table = find_table(*catalog, backquoted);
    ASSERT_TRUE(parent_table && child_table && view_table && backquoted_table);

    // Defaults come back as the server's text: quoted for a string, "NULL" for a nullable column
    // without one, and absent for the primary key. The two flags are set for id, only the first
    // for code, and neither for the nullable non-key column b.
    EXPECT_EQ(parent_table->columns,
        (std::vector<ColumnInfo> { { "id", "int(11)", std::nullopt, true, true, ColumnKind::Integer },
            { "code", "varchar(10)", "'x'", true, false, ColumnKind::Text } }));
    EXPECT_EQ(child_table->columns.at(3), (ColumnInfo { "b", "decimal(10,2)", "NULL", false, false, ColumnKind::Numeric }));
    // A foreign key is read as referencing column, referenced table and referenced column.
    EXPECT_EQ(child_table->foreign_keys, (std::vector<ForeignKeyInfo> { { "parent_id", parent, "id" } }));

    ASSERT_TRUE(find_index(*child_table, "by_a_b"));
    EXPECT_EQ(*find_index(*child_table, "by_a_b"), (IndexInfo { "by_a_b", { "a", "b" }, false }));
    ASSERT_TRUE(find_index(*child_table, "PRIMARY"));
    EXPECT_EQ(*find_index(*child_table, "PRIMARY"), (IndexInfo { "PRIMARY", { "id" }, true }));
    ASSERT_TRUE(find_index(*parent_table, "by_code"));
    EXPECT_TRUE(find_index(*parent_table, "by_code")->unique);

    // Counts are exact: three child rows, including the one with a NULL parent, and two in the
    // backquoted table.
    EXPECT_EQ(parent_table->row_count, 1u);
    EXPECT_EQ(child_table->row_count, 3u);
    EXPECT_EQ(backquoted_table->row_count, 2u);
    EXPECT_FALSE(child_table->is_view);
    EXPECT_TRUE(view_table->is_view);
    // A view gets no row count but still has its one column.
    EXPECT_EQ(view_table->row_count, std::nullopt);
    EXPECT_EQ(view_table->columns.size(), 1u);
}

TEST_F(MysqlCatalog, WithoutADefaultDatabaseIsOneEmptySchemaNamedMysql)
{
    auto saved = mysql_test_server();
    saved.database.clear();
    // Opened directly with the database cleared, the session has no default schema. The loader
    // then reports one schema named "mysql" with no tables.
    auto opened = open_mysql(saved);
    ASSERT_TRUE(opened) << opened.error();
    auto catalog = load_catalog(*opened);
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_EQ(*catalog, (Catalog { SchemaInfo { "mysql", {} } }));
}

TEST_F(MysqlCatalog, ACountThatCannotFinishInTimeLeavesOnlyThatCountAbsent)
{
    auto const locked = name("locked");
    auto const unlocked = name("unlocked");
    run("CREATE TABLE " + locked + " (id INT)");
    run("CREATE TABLE " + unlocked + " (id INT)");
    run("INSERT INTO " + unlocked + " VALUES (1)");
    // Another session's write lock makes COUNT(*) wait; unbounded, it would wait for the
    // server's lock timeout (a day by default).
    auto holder = open_mysql(mysql_test_server());
    ASSERT_TRUE(holder) << holder.error();
    ASSERT_TRUE(execute(*holder, "LOCK TABLES " + locked + " WRITE"));

    // The load runs while the lock is held. The lock is released before the catalog is checked, so
    // a failed assertion cannot leave it held.
    auto catalog = load_catalog(*m_connection);
    ASSERT_TRUE(execute(*holder, "UNLOCK TABLES"));
    ASSERT_TRUE(catalog) << catalog.error();
    auto const* locked_table = find_table(*catalog, locked);
    auto const* unlocked_table = find_table(*catalog, unlocked);
    ASSERT_TRUE(locked_table && unlocked_table);
    // Only the blocked count is missing; the locked table's columns were still read, and the other
    // table's count is intact.
    EXPECT_EQ(locked_table->row_count, std::nullopt);
    EXPECT_EQ(locked_table->columns.size(), 1u);
    EXPECT_EQ(unlocked_table->row_count, 1u);
}

TEST_F(MysqlCatalog, TheStructureTakesTheSameFewStatementsHoweverManyTables)
{
    // The server's own count of the statements this session sent.
    auto const questions = [&] {
        auto result = execute(*m_connection, "SHOW SESSION STATUS LIKE 'Questions'");
        EXPECT_TRUE(result) << (result ? "" : result.error());
        // Gives -1 when the SHOW fails or returns no row, so such a failure shows up as a count
        // mismatch.
        return result && !result->rows.empty() ? std::stoll(cell_display_text(result->rows[0].at(1))) : -1;
    };
    auto const statements_for_structure = [&] {
        // Measures one structure load by reading the server's Questions counter before and after
        // it.
        auto const before = questions();
        auto catalog = load_structure(*m_connection, {});
        EXPECT_TRUE(catalog) << catalog.error();
        // Less the SHOW that reads the count.
        return questions() - before - 1;
    };
    run("CREATE TABLE " + name("t0") + " (id INT PRIMARY KEY)");
    // Measured once with a single table, then again after 40 more tables that each carry an index
    // and a foreign key. Equal counts show the load does not issue statements per table.
    auto const few = statements_for_structure();
    for (int index = 1; index <= 40; ++index)
        run("CREATE TABLE " + name("t" + std::to_string(index)) + " (id INT PRIMARY KEY, up INT, KEY by_up (up), "
            "FOREIGN KEY (up) REFERENCES " + name("t0") + " (id))");
    EXPECT_EQ(statements_for_structure(), few);
    // The fixed count must also stay at five statements or fewer.
    EXPECT_LE(few, 5);
}

TEST_F(MysqlCatalog, PagesOfATableWithABackquoteInItsName)
{
    auto const table = name("odd`name");
    run("CREATE TABLE " + quote_identifier(table, '`') + " (id INT)");
    run("INSERT INTO " + quote_identifier(table, '`') + " VALUES (1), (2), (3)");
    auto live = connect(mysql_test_server());
    ASSERT_TRUE(live) << live.error();
    // FromStart{1} with a page size of 2 skips the first row, so ids 2 and 3 come back. The page
    // query on a fresh live connection therefore quoted the odd name correctly.
    auto page = fetch_page(*live, PageRequest { { "app", table }, {}, page_anchor::FromStart { 1 }, 2 });
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->result.rows, (std::vector<Row> { { std::int64_t { 2 } }, { std::int64_t { 3 } } }));
}

} // namespace
} // namespace db_client
