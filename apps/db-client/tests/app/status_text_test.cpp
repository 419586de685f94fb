/*
 * Checks two pure text helpers. status_summary joins the active connection's name, engine and
 * table count with a word for the status, or uses the Done status's own text. results_header_text
 * picks the results header from a status and whether a result is still held.
 */
#include "status_text.hpp"

#include <gtest/gtest.h>

#include "sample_database.hpp"

namespace db_client::app {
namespace {

using Kind = SessionStatus::Kind;

TEST(StatusSummary, NamesTheConnectionAndTheStatus)
{
    Session session;
    EXPECT_EQ(status_summary(session), "No connection  ·  ready");

    session.set_connections({ sample_connection() });
    session.connect_active();
    // The summary is checked only after wait_for_replies, once the connect has answered and the
    // table count is known.
    session.wait_for_replies();
    EXPECT_EQ(status_summary(session), "Sample · chinook  ·  SQLite  ·  7 tables  ·  ready");

    session.run_query("SELECT 1");
    EXPECT_EQ(status_summary(session), "Sample · chinook  ·  SQLite  ·  7 tables  ·  working…");
    session.wait_for_replies();
    // Done shows its own text instead of a word.
    EXPECT_EQ(status_summary(session), "Sample · chinook  ·  SQLite  ·  7 tables  ·  " + session.status().text);
    EXPECT_TRUE(session.status().text.starts_with("1 row"));

    // A failed status shows the word "error" rather than its text.
    session.show_status({ SessionStatus::Kind::Failed, "boom" });
    EXPECT_EQ(status_summary(session), "Sample · chinook  ·  SQLite  ·  7 tables  ·  error");

    // An active index equal to the list's length is no connection.
    session.set_active_index(1);
    EXPECT_EQ(status_summary(session), "No connection  ·  error");
}

struct HeaderCase {
    char const* name;
    SessionStatus status;
    bool holds_result;
    char const* header;
};

class ResultsHeader : public testing::TestWithParam<HeaderCase> { };

TEST_P(ResultsHeader, SaysWhatTheStatusIs)
{
    EXPECT_EQ(results_header_text(GetParam().status, GetParam().holds_result), GetParam().header);
}

// The note that the previous result remains visible appears only when a result is held, and an
// empty Idle text becomes "Ready".
INSTANTIATE_TEST_SUITE_P(Cases, ResultsHeader,
    testing::Values(HeaderCase { "idle", { Kind::Idle, "" }, false, "Ready" },
        HeaderCase { "working", { Kind::Working, "Running…" }, true, "Running…" },
        HeaderCase { "done", { Kind::Done, "8 rows · 1 ms" }, true, "8 rows · 1 ms" },
        HeaderCase { "failed_with_result", { Kind::Failed, "boom" }, true,
            "✕ Query failed — previous result remains visible: boom" },
        HeaderCase { "failed_without_result", { Kind::Failed, "boom" }, false, "✕ boom" }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client::app
