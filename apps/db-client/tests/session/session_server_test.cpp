// The session against a real server (compiled once per engine): Stop ends the query on the
// server, a lost connection is noticed and connected again on the next run, the transaction
// state follows the server, a script stops at its first failure, and a stalled network cannot
// wedge the session.
#include "live_connection.hpp"
#include "session.hpp"
#include "stalling_proxy.hpp"
#include "test_servers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace db_client {
namespace {

using Kind = SessionStatus::Kind;
using Clock = std::chrono::steady_clock;

// POSTGRES picks between the PostgreSQL and MySQL forms of each statement and expectation
// throughout the file.
constexpr Engine ENGINE = Engine::SESSION_TEST_ENGINE;
constexpr bool POSTGRES = ENGINE == Engine::Postgres;

/// A word no other test's statement holds, to find this test's statement on the server.
std::string marker(std::string_view stem)
{
    // Appends the first 8 characters of a random v4 UUID, so tests running at the same time on the
    // same server match only their own statements.
    return std::string(stem) + "_" + Uuid::random_v4().to_text().substr(0, 8);
}

std::string sleep_sql(std::string const& name)
{
    // The 30-second sleep outlasts every wait in the tests, so only a stop ends it. The alias puts
    // the marker into the statement text that the server's activity views show.
    return std::string(POSTGRES ? "SELECT pg_sleep(30) AS " : "SELECT SLEEP(30) AS ") + name;
}

/// A second session on the same server, to look at the session under test from outside.
class Observer {
public:
    // If connecting fails, this records a non-fatal failure and leaves m_live empty, so later
    // calls return "no connection" instead of touching a missing connection.
    explicit Observer(SavedConnection const& saved)
    {
        auto opened = connect(saved);
        if (!opened)
            ADD_FAILURE() << opened.error();
        else
            m_live.emplace(std::move(*opened));
    }

    /// The first value of the first row, as displayed.
    std::string scalar(std::string const& sql)
    {
        if (!m_live)
            return "no connection";
        auto outcome = execute(*m_live, sql);
        // A failed execution returns its error text and an empty result returns "no rows". Neither
        // equals a count, so poll_until keeps waiting on them.
        if (!outcome || outcome->rows.empty() || outcome->rows[0].empty())
            return outcome ? "no rows" : outcome.error();
        return cell_display_text(outcome->rows[0][0]);
    }

    /// How many sessions run a statement holding `name` now.
    std::string running(std::string const& name)
    {
        // The observer's own query contains the name inside its LIKE pattern, so its own session
        // is excluded by id. On PostgreSQL only active sessions are counted.
        return scalar(POSTGRES ? "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%" + name
                    + "%' AND pid <> pg_backend_pid()"
                               : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%" + name
                    + "%' AND ID <> CONNECTION_ID()");
    }

    void terminate(std::string const& session_id)
    {
        // Ends another server session by its id; the reply is not checked.
        scalar(POSTGRES ? "SELECT pg_terminate_backend(" + session_id + ")" : "KILL " + session_id);
    }

private:
    std::optional<LiveConnection> m_live;
};

class SessionOnServer : public testing::Test {
protected:
    void SetUp() override
    {
        auto saved = testing_support::test_server_connection(ENGINE);
        ASSERT_TRUE(saved) << saved.error();
        m_saved = *saved;
    }

    // ASSERT_TRUE inside a void helper only returns from the helper, so the calling test goes on
    // after a failed connection.
    void connect_to(SavedConnection const& connection)
    {
        m_session.set_connections({ connection });
        m_session.connect_active();
        m_session.wait_for_replies();
        ASSERT_TRUE(m_session.connected()) << m_session.status().text;
    }

    void run_and_wait(std::string const& sql)
    {
        m_session.run_query(sql);
        m_session.wait_for_replies();
    }

    /// Polls the session as the window's frames do until `done` holds; false after `limit`.
    bool poll_until(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // The deadline is taken once. done is checked before the clock, so a condition that
        // already holds returns true even past the limit. Each round sleeps 5 ms and then polls
        // once, as a frame would.
        auto const end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_session.poll();
        }
        return true;
    }

    // Returns an empty string when there is no result or it has no rows.
    std::string first_cell() const
    {
        auto const& result = m_session.current_result();
        return result && !result->rows.empty() ? cell_display_text(result->rows[0][0]) : "";
    }

    SavedConnection m_saved;
    Session m_session;
};

TEST_F(SessionOnServer, StatusSaysHowTheSessionIsEncrypted)
{
    struct Case {
        TlsMode mode;
        std::string_view shown;
    };
    // The same session connects again for each mode; the status ends with the same label that
    // encryption_label gives.
    for (Case const c : { Case { TlsMode::Require, "TLS 1.3" }, Case { TlsMode::Disable, "not encrypted" } }) {
        SavedConnection saved = m_saved;
        saved.tls_mode = c.mode;
        connect_to(saved);
        EXPECT_EQ(m_session.status().text, "Connected to " + saved.name + " · " + std::string(c.shown));
        ASSERT_TRUE(m_session.encryption());
        EXPECT_EQ(encryption_label(*m_session.encryption()), c.shown);
    }
}

TEST_F(SessionOnServer, StopEndsTheQueryOnTheServer)
{
    connect_to(m_saved);
    Observer observer(m_saved);
    std::string const name = marker("stopped");
    m_session.run_query(sleep_sql(name));
    // Cancelling only after the observer sees the statement ensures the stop reaches a query the
    // server is already running.
    ASSERT_TRUE(poll_until([&] { return observer.running(name) == "1"; }));

    auto const asked = Clock::now();
    ASSERT_TRUE(m_session.request_cancel());
    ASSERT_TRUE(poll_until([&] { return !m_session.running(); }));
    auto const answered = Clock::now();
    EXPECT_EQ(observer.running(name), "0") << "the server still runs the statement";
    // The elapsed time is only printed, not checked.
    std::printf("stop: %.1f ms from the request to the answer\n",
        std::chrono::duration<double, std::milli>(answered - asked).count());
    EXPECT_EQ(m_session.status().kind, Kind::Done);
    // A stop counts as Done, not Failed, and the connection is kept, as the next statement shows.
    EXPECT_TRUE(m_session.status().text.starts_with("Stopped after ")) << m_session.status().text;
    EXPECT_FALSE(m_session.connection_lost());

    run_and_wait("SELECT 'after stop'");
    EXPECT_EQ(first_cell(), "after stop");
}

TEST_F(SessionOnServer, LostConnectionIsSaidAndTheNextRunConnectsAgain)
{
    connect_to(m_saved);
    run_and_wait(POSTGRES ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    std::string const first_id = first_cell();
    // The temporary Observer closes its own connection once this line ends.
    Observer(m_saved).terminate(first_id);

    run_and_wait("SELECT 'never reaches the server'");
    EXPECT_EQ(m_session.status().kind, Kind::Failed);
    EXPECT_TRUE(m_session.status().text.starts_with("Connection lost: ")) << m_session.status().text;
    EXPECT_TRUE(m_session.connection_lost());

    // The failed statement is not sent again; the next one runs on a new connection.
    run_and_wait(POSTGRES ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    EXPECT_EQ(m_session.status().kind, Kind::Done) << m_session.status().text;
    EXPECT_FALSE(m_session.connection_lost());
    // A different server id shows the statement ran on a new connection.
    EXPECT_NE(first_cell(), first_id);

    // Lost again: refreshing the schema connects again too, since it reads over the connection.
    Observer(m_saved).terminate(first_cell());
    run_and_wait("SELECT 'never reaches the server'");
    ASSERT_TRUE(m_session.connection_lost());
    m_session.refresh_catalog();
    m_session.wait_for_replies();
    EXPECT_FALSE(m_session.connection_lost());
    EXPECT_EQ(m_session.status().kind, Kind::Done);
    EXPECT_TRUE(m_session.status().text.starts_with("Connected to " + m_saved.name)) << m_session.status().text;
}

TEST_F(SessionOnServer, TransactionStateFollowsBeginCommitAndRollback)
{
    connect_to(m_saved);
    EXPECT_EQ(m_session.transaction(), TransactionState::None);
    run_and_wait("BEGIN");
    EXPECT_EQ(m_session.transaction(), TransactionState::Open);
    run_and_wait("COMMIT");
    EXPECT_EQ(m_session.transaction(), TransactionState::None);
    run_and_wait("BEGIN");
    run_and_wait("SELECT 1 / 0");
    // After an error, PostgreSQL holds the transaction as aborted, while MySQL leaves it open.
    EXPECT_EQ(m_session.transaction(), POSTGRES ? TransactionState::Aborted : TransactionState::Open);
    run_and_wait("ROLLBACK");
    EXPECT_EQ(m_session.transaction(), TransactionState::None);
}

TEST_F(SessionOnServer, ScriptStopsAtTheFirstFailingStatement)
{
    connect_to(m_saved);
    std::string const table = marker("script");
    std::vector<ScriptStatement> script {
        { "CREATE TABLE " + table + " (n int)", 0 },
        { "INSERT INTO " + table + " VALUES (1)", 40 },
        { " SELECT * FROM missing_" + table, 80 },
        { "INSERT INTO " + table + " VALUES (2)", 120 },
        { "DROP TABLE " + table, 160 },
    };
    // The second numbers are the statements' offsets in the editor. The third statement starts
    // with a blank, which the error offset below counts.
    m_session.run_script(script);
    m_session.wait_for_replies();
    EXPECT_EQ(m_session.status().kind, Kind::Failed);
    // Statements are counted from 1, so the missing table is statement 3 of 5.
    EXPECT_TRUE(m_session.status().text.starts_with("Statement 3 of 5 failed: ")) << m_session.status().text;
    auto const failure = m_session.take_failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statement.offset, 80u);
    // PostgreSQL names the place, counted from the statement as given (its blank included);
    // MySQL names only a line.
    EXPECT_EQ(failure->error_offset, POSTGRES ? std::optional<std::size_t>(15) : std::nullopt);
    Observer observer(m_saved);
    // Only the first INSERT ran, so the table holds one row, and the DROP did not run either.
    EXPECT_EQ(observer.scalar("SELECT count(*) FROM " + table), "1") << "the fourth and fifth never ran";
    observer.scalar("DROP TABLE " + table);
}

TEST_F(SessionOnServer, StalledNetworkIsDroppedByStopAndTheNextRunWorks)
{
    // The session connects through the proxy while the observer connects straight to the server,
    // so the observer can still see the statement running.
    testing_support::StallingProxy proxy(m_saved.port);
    SavedConnection through_proxy = m_saved;
    through_proxy.port = proxy.port();
    connect_to(through_proxy);
    Observer observer(m_saved);
    std::string const name = marker("stalled");
    m_session.run_query(sleep_sql(name));
    ASSERT_TRUE(poll_until([&] { return observer.running(name) == "1"; }));

    // Forwarding stops before the cancel, so no reply can arrive. The session has to give up on
    // its own within 5 seconds and mark the connection lost.
    proxy.set_forwarding(false);
    auto const asked = Clock::now();
    ASSERT_TRUE(m_session.request_cancel());
    ASSERT_TRUE(poll_until([&] { return !m_session.running(); }));
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, std::string(DROPPED_TEXT) }));
    EXPECT_TRUE(m_session.connection_lost());

    // Once forwarding resumes, the next run connects again through the same proxy port.
    proxy.set_forwarding(true);
    run_and_wait("SELECT 'through again'");
    EXPECT_EQ(m_session.status().kind, Kind::Done) << m_session.status().text;
    EXPECT_EQ(first_cell(), "through again");
    EXPECT_FALSE(m_session.connection_lost());
}

} // namespace
} // namespace db_client
