/*
 * Tests the typed-action interface that runs encoded database operations. begin_typed_action
 * answers Pending, Done or Rejected, and poll_typed_action returns the outcome once the operation
 * has finished. The fixture keeps one Context on the harness host for all calls, with FIRST and
 * SECOND as invocation ids. Only one operation runs at a time, editor queries included, and an
 * operation stays in flight until a plain poll reports it. The outcome kind is 0 for a query and 1
 * for browsing a table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::TypedActionMode;
namespace typed = vesk_ui::typed;

constexpr vesk_ui::InvocationId FIRST { 1 };
constexpr vesk_ui::InvocationId SECOND { 2 };

class TypedActions : public ::testing::Test {
protected:
    vesk_ui::TypedAnswer begin(vesk_ui::InvocationId const& invocation, DbClientOperation const& operation,
        TypedActionMode mode = TypedActionMode::Deferred)
    {
        // Mode defaults to Deferred, which answers Pending and leaves the outcome to poll.
        return app().begin_typed_action(m_context, invocation, mode, DB_CLIENT_OPERATION_KIND, encode_operation(operation));
    }
    std::optional<vesk_ui::TypedOutcome> poll(vesk_ui::InvocationId const& invocation, bool cancel = false)
    {
        return app().poll_typed_action(m_context, invocation, cancel);
    }
    DbClientApp& app() { return m_workspace.app(); }
    // Every query built here targets the first connection's id.
    operation::RunQuery run(std::string sql) { return { m_workspace.connection_id(0), std::move(sql) }; }

    Workspace m_workspace = Workspace::standard();
    vesk_ui::Context m_context { m_workspace.harness().host() };
};

TEST_F(TypedActions, ImmediatePerformAnswersAtOnce)
{
    auto perform = [&](TypedActionMode mode, std::string_view kind, std::string_view payload) {
        return app().perform_typed_action(m_context, mode, kind, payload);
    };
    std::string const payload = encode_operation(run("SELECT 1"));
    // Off mode and an unknown kind are both not handled, while a malformed payload is rejected
    // with a non-empty message.
    EXPECT_TRUE(std::holds_alternative<typed::NotHandled>(perform(TypedActionMode::Off, DB_CLIENT_OPERATION_KIND, payload)));
    EXPECT_TRUE(std::holds_alternative<typed::NotHandled>(perform(TypedActionMode::Immediate, "db_client.action", payload)));
    auto const garbled = perform(TypedActionMode::Immediate, DB_CLIENT_OPERATION_KIND, "{\"Nope\":{}}");
    ASSERT_TRUE(std::holds_alternative<typed::Rejected>(garbled));
    EXPECT_FALSE(std::get<typed::Rejected>(garbled).message.empty());
    EXPECT_TRUE(std::holds_alternative<typed::Done>(perform(TypedActionMode::Immediate, DB_CLIENT_OPERATION_KIND, payload)));
    // A random id names no connection, so even Immediate mode refuses it, and nothing is left in
    // flight.
    auto const refused = begin(FIRST, operation::Connect { Uuid::random_v4().to_text() }, TypedActionMode::Immediate);
    ASSERT_TRUE(std::holds_alternative<typed::Rejected>(refused));
    EXPECT_EQ(std::get<typed::Rejected>(refused).message, "connection is no longer available");
    EXPECT_FALSE(app().in_flight());
}

TEST_F(TypedActions, OneOperationAtATime)
{
    ASSERT_TRUE(std::holds_alternative<typed::Pending>(begin(FIRST, run("SELECT 1"))));
    auto const second = begin(SECOND, run("SELECT 2"));
    ASSERT_TRUE(std::holds_alternative<typed::Rejected>(second));
    EXPECT_EQ(std::get<typed::Rejected>(second).message, "another database operation is already running");
    // The rejected invocation was never registered, so polling it returns nothing.
    EXPECT_FALSE(poll(SECOND));

    app().session().wait_for_replies();
    auto const done = poll(FIRST);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->invocation, FIRST);
    EXPECT_EQ(done->kind, 0);
    EXPECT_TRUE(std::holds_alternative<typed::Completed>(done->end));
    EXPECT_FALSE(app().in_flight());
}

TEST_F(TypedActions, RefusedWhileTheEditorsQueryRuns)
{
    app().replace_sql("SELECT 1");
    // A query run from the editor occupies the same single slot that typed actions use.
    app().request_run();
    auto const refused = begin(FIRST, run("SELECT 2"));
    ASSERT_TRUE(std::holds_alternative<typed::Rejected>(refused));
    EXPECT_EQ(std::get<typed::Rejected>(refused).message, "another database operation is already running");
}

TEST_F(TypedActions, CancelAfterCompletionIsNotActive)
{
    ASSERT_TRUE(std::holds_alternative<typed::Pending>(begin(FIRST, run("SELECT 1"))));
    app().session().wait_for_replies();
    // A cancel that arrives after completion reports a failure, but it does not clear the
    // in-flight operation.
    auto const late = poll(FIRST, true);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->kind, 0);
    auto const* failed = std::get_if<typed::Failed>(&late->end);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "db_client.cancel_not_active");
    EXPECT_EQ(failed->message, "The requested query already completed; no newer query was cancelled");
    // The operation stays in flight until a plain poll reports it.
    ASSERT_TRUE(app().in_flight());
    EXPECT_TRUE(std::holds_alternative<typed::Completed>(poll(FIRST)->end));
}

TEST_F(TypedActions, FailuresCarryTheStatusText)
{
    ASSERT_TRUE(std::holds_alternative<typed::Pending>(begin(FIRST, run("SELEC nonsense"))));
    app().session().wait_for_replies();
    auto const outcome = poll(FIRST);
    ASSERT_TRUE(outcome);
    auto const* failed = std::get_if<typed::Failed>(&outcome->end);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "db_client.operation_failed");
    // The failure message is the session's status text word for word.
    EXPECT_EQ(failed->message, app().session().status().text);
    EXPECT_NE(failed->message.find("syntax error"), std::string::npos);
}

TEST_F(TypedActions, BrowseTableIsOfTheConnectKind)
{
    auto const browse = operation::BrowseTable { m_workspace.connection_id(0), "main", "tracks" };
    ASSERT_TRUE(std::holds_alternative<typed::Pending>(begin(FIRST, browse)));
    // in_flight exposes the kind before completion, and BrowseTable reports 1, the connect kind.
    EXPECT_EQ(app().in_flight()->kind, 1);
    app().session().wait_for_replies();
    EXPECT_EQ(poll(FIRST)->kind, 1);
}

} // namespace
} // namespace db_client::app

namespace db_client::app {
namespace {

TEST_F(TypedActions, ExportWritesTheResultWhereThePersonChose)
{
    std::string const id = m_workspace.connection_id(0);
    auto const generation = app().session().result_generation();
    ASSERT_TRUE(std::holds_alternative<typed::Pending>(begin(FIRST, operation::ExportCsv { id, generation })));
    EXPECT_EQ(app().session().status().text, "Choose where to save the export…");
    ASSERT_TRUE(m_workspace.harness().wait_for_save_dialog());
    // While the dialog is open, a second export through execute_operation fails with an error
    // rather than queuing.
    auto const again = app().execute_operation(operation::ExportCsv { id, generation });
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "an export destination is already being selected");

    auto const path = std::filesystem::path(::testing::TempDir()) / "typed_export.csv";
    std::filesystem::remove(path);
    ASSERT_TRUE(m_workspace.harness().accept_save_dialog(path.string()));
    std::optional<vesk_ui::TypedOutcome> outcome;
    // Polls every 10 ms for up to 500 turns, because the write finishes only after the dialog has
    // been answered.
    for (int turn = 0; turn < 500 && !outcome; ++turn) {
        m_workspace.harness().idle_for(std::chrono::milliseconds(10));
        outcome = poll(FIRST);
    }
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<typed::Completed>(outcome->end));
    EXPECT_EQ(app().session().status().text, "Exported 8 rows to " + path.string());
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
} // namespace db_client::app
