#include "session.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "page_query.hpp"
#include "server_log.hpp"
#include "test_servers.hpp"

namespace db_client {
namespace {

/// A session connected to the PostgreSQL test server, with a schema of its own holding a
/// thousand tables, its statements logged by the server.
class PgSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto saved = testing_support::test_server_connection(Engine::Postgres);
        ASSERT_TRUE(saved) << saved.error();
        auto log = testing_support::PgServerLog::open();
        ASSERT_TRUE(log) << log.error();
        m_log.emplace(std::move(*log));
        std::string const password = saved->password;
        m_session.remember_password(saved->id, password);
        saved->password.clear();
        m_session.set_connections({ *saved });
        m_session.connect_active();
        m_session.wait_for_replies();
        ASSERT_TRUE(m_session.connected()) << m_session.status().text;
        m_schema = "s" + std::to_string(getpid()) + "_thousand";
        run_and_wait("DROP SCHEMA IF EXISTS " + schema_ident() + " CASCADE");
        run_and_wait("CREATE SCHEMA " + schema_ident());
        // A hundred per transaction: a thousand in one would take most of the server's lock slots
        // from the tests running beside it.
        for (int first = 1; first <= 1000; first += 100)
            run_and_wait("DO $$ BEGIN FOR i IN " + std::to_string(first) + ".." + std::to_string(first + 99)
                + " LOOP EXECUTE format('CREATE TABLE " + quote_identifier(m_schema, '"')
                + ".%I (id int PRIMARY KEY, parent int, label text, code varchar(12), added timestamptz)', "
                  "'t' || lpad(i::text, 4, '0')); END LOOP; END $$");
        run_and_wait("SET log_statement = 'all'");
        run_and_wait("SELECT pg_backend_pid()");
        ASSERT_TRUE(m_session.current_result());
        m_pid = std::stoi(cell_display_text(m_session.current_result()->rows.at(0).at(0)));
    }

    void TearDown() override
    {
        for (int batch = 0; batch < 10; ++batch)
            run_and_wait("DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = '"
                + m_schema + "' LIMIT 100 LOOP EXECUTE format('DROP TABLE " + schema_ident()
                + ".%I', r.tablename); END LOOP; END $$");
        run_and_wait("DROP SCHEMA IF EXISTS " + schema_ident() + " CASCADE");
    }

    void run_and_wait(std::string const& sql)
    {
        m_session.run_query(sql);
        m_session.wait_for_replies();
        EXPECT_NE(m_session.status().kind, SessionStatus::Kind::Failed) << sql << ": " << m_session.status().text;
    }

    /// Runs a statement and applies replies only until its own has arrived.
    void run_until_answered(std::string const& sql)
    {
        m_session.run_query(sql);
        while (m_session.running()) {
            m_session.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string schema_ident() const { return quote_identifier(m_schema, '"'); }

    TableInfo const* table(std::string_view name) const
    {
        for (auto const& schema : m_session.catalog())
            if (schema.name == m_schema)
                for (auto const& info : schema.tables)
                    if (info.name == name)
                        return &info;
        return nullptr;
    }

    static bool mentions(std::vector<std::string> const& statements, std::string_view text)
    {
        return std::any_of(statements.begin(), statements.end(),
            [&](std::string const& statement) { return statement.find(text) != std::string::npos; });
    }

    Session m_session;
    std::optional<testing_support::PgServerLog> m_log;
    std::string m_schema;
    int m_pid = 0;
};

TEST_F(PgSessionTest, AnInsertAnswersBeforeAnyCatalogWorkAndRecountsOnlyItsTable)
{
    ASSERT_TRUE(table("t0500"));
    EXPECT_EQ(table("t0500")->row_count, 0u);
    auto const mark = m_log->mark();
    run_until_answered("INSERT INTO " + schema_ident() + ".t0500 (id) VALUES (1), (2)");
    ASSERT_EQ(m_session.status().kind, SessionStatus::Kind::Done) << m_session.status().text;
    // The INSERT went first; the only catalog work, its table's count, is asked for after the
    // answer (it may already be running when the log is read).
    auto const answered = m_log->statements_since(mark, m_pid);
    ASSERT_FALSE(answered.empty());
    EXPECT_TRUE(answered.front().find("INSERT INTO") != std::string::npos) << answered.front();
    EXPECT_FALSE(mentions(answered, "pg_attribute"));
    EXPECT_FALSE(m_session.catalog_activity().reading);

    m_session.wait_for_replies();
    EXPECT_EQ(table("t0500")->row_count, 2u);
    auto const after = m_log->statements_since(mark, m_pid);
    EXPECT_FALSE(mentions(after, "pg_attribute")) << "the structure was read again";
    EXPECT_TRUE(mentions(after, "COUNT(*) FROM " + schema_ident() + ".\"t0500\""));
    EXPECT_FALSE(mentions(after, "\"t0499\""));
}

TEST_F(PgSessionTest, DdlReloadsTheCatalogAfterTheAnswerAndAStatementSentMeanwhileGoesFirst)
{
    auto const mark = m_log->mark();
    run_until_answered("CREATE TABLE " + schema_ident() + ".added (id int)");
    EXPECT_TRUE(m_session.catalog_activity().reading);
    EXPECT_FALSE(table("added"));
    // Sent while the reload is queued or running: it is answered, and the reload still lands.
    run_until_answered("SELECT 42");
    ASSERT_TRUE(m_session.current_result());
    EXPECT_EQ(cell_display_text(m_session.current_result()->rows.at(0).at(0)), "42");
    m_session.wait_for_replies();
    EXPECT_FALSE(m_session.catalog_activity().reading);
    EXPECT_TRUE(m_session.catalog_activity().last_read_ms);
    ASSERT_TRUE(table("added"));
    EXPECT_EQ(table("added")->row_count, 0u);
    EXPECT_EQ(table("t0001")->row_count, 0u);
    auto const statements = m_log->statements_since(mark, m_pid);
    EXPECT_TRUE(mentions(statements, "pg_attribute"));
    EXPECT_TRUE(mentions(statements, "SELECT 42"));
    // The connection is left as the user had it.
    run_and_wait("SHOW statement_timeout");
    EXPECT_EQ(cell_display_text(m_session.current_result()->rows.at(0).at(0)), "0");

    // The count the INSERT asks for gives way to the next statement, which fails the
    // transaction: the count cannot be taken then, and is not asked for again and again.
    run_and_wait("BEGIN");
    run_until_answered("INSERT INTO " + schema_ident() + ".t0002 (id) VALUES (1)");
    run_until_answered("SELECT 1 / 0");
    EXPECT_EQ(m_session.status().kind, SessionStatus::Kind::Failed);
    m_session.wait_for_replies();
    run_and_wait("ROLLBACK");
    run_and_wait("SELECT count(*) FROM " + schema_ident() + ".t0002");
    EXPECT_EQ(cell_display_text(m_session.current_result()->rows.at(0).at(0)), "0");
}

} // namespace
} // namespace db_client
