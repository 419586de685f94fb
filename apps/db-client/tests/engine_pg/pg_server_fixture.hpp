#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "pg_connection.hpp"
#include "page_query.hpp"
#include "test_servers.hpp"

namespace db_client::testing_support {

/// A connection to the test server and a schema of the test's own (first on the search path),
/// dropped afterwards, so tests can run in parallel against one server.
class PgServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto saved = test_server_connection(Engine::Postgres);
        ASSERT_TRUE(saved) << saved.error();
        m_saved = *saved;
        auto opened = pg_connect(m_saved);
        ASSERT_TRUE(opened) << opened.error();
        m_connection.emplace(std::move(*opened));
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '_';
        // Built by appending: GCC 12 at -O3 warns (-Wrestrict) on a one-letter literal + string.
        m_schema = "t";
        m_schema += std::to_string(getpid());
        m_schema += "_";
        m_schema += name.substr(0, 40);
        run("DROP SCHEMA IF EXISTS " + schema_ident() + " CASCADE");
        run("CREATE SCHEMA " + schema_ident());
        run("SET search_path TO " + schema_ident());
    }

    void TearDown() override
    {
        if (!m_connection)
            return;
        (void)execute(*m_connection, "ROLLBACK");
        (void)execute(*m_connection, "DROP SCHEMA IF EXISTS " + schema_ident() + " CASCADE");
    }

    PgConnection& connection() { return *m_connection; }
    SavedConnection const& saved() const { return m_saved; }
    std::string const& schema() const { return m_schema; }
    std::string schema_ident() const { return quote_identifier(m_schema, '"'); }

    /// Runs a statement that must succeed.
    QueryResult run(std::string const& sql)
    {
        auto outcome = execute(*m_connection, sql);
        EXPECT_TRUE(outcome) << sql << "\n" << (outcome ? "" : outcome.error());
        return outcome ? std::move(*outcome) : QueryResult {};
    }

    /// The only cell of a one-row, one-column SELECT.
    CellValue cell(std::string const& sql)
    {
        auto result = run(sql);
        EXPECT_EQ(result.rows.size(), 1u) << sql;
        if (result.rows.size() != 1 || result.rows[0].size() != 1)
            return NullCell {};
        return result.rows[0][0];
    }

    /// The display text of the only cell.
    std::string text(std::string const& sql) { return cell_display_text(cell(sql)); }

private:
    SavedConnection m_saved;
    std::optional<PgConnection> m_connection;
    std::string m_schema;
};

} // namespace db_client::testing_support
