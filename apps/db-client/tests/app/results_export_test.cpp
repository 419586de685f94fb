/*
 * Drives the results export end to end on a standard workspace. The Export… button, or its access
 * id, starts an export, the harness save dialog or a pick script supplies the path, and the
 * session status settles on Done, Failed or Idle. Helpers give each test a fresh temp path, read
 * files back, and pump the event loop in 10 ms steps while a status holds or until the
 * confirmation card opens. The tests cover the button's layout and accessibility, refusal without
 * a row result, an export started by an immediate typed action, the overwrite prompt and a failed
 * write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
namespace typed = vesk_ui::typed;

// The same id names the button's access node and is what harness().invoke targets.
constexpr std::string_view EXPORT_ID = "db.results.export";

std::filesystem::path fresh_path(std::string_view name)
{
    auto const path = std::filesystem::path(::testing::TempDir()) / name;
    // Removes any file left by an earlier run, so later checks of existence and contents see only
    // this run's writes.
    std::filesystem::remove(path);
    return path;
}

std::string file_text(std::filesystem::path const& path)
{
    // Reads in binary so that newlines are counted exactly as written. A file that cannot be
    // opened yields an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

vesk_ui::AccessNode const& export_node(vesk_ui::AccessNode const& tree)
{
    auto const* found = vesk_ui::find_access_node(tree, EXPORT_ID);
    // A missing node records a non-fatal failure and returns a static default node, so callers can
    // read fields without a null check.
    EXPECT_NE(found, nullptr);
    static vesk_ui::AccessNode const missing;
    return found ? *found : missing;
}

/// Runs the event loop and a frame at a time, for at most five seconds, while the session's
/// status is `kind`.
void run_while(Workspace& workspace, SessionStatus::Kind kind)
{
    // The status is re-read on each turn, and the loop ends as soon as it leaves `kind`, whatever
    // it becomes.
    for (int turn = 0; turn < 500 && workspace.app().session().status().kind == kind; ++turn) {
        workspace.harness().idle_for(std::chrono::milliseconds(10));
        workspace.harness().run_frame();
    }
}

TEST(ResultsExport, ClickingTheButtonWritesTheResultWhereThePersonChose)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::Rect const button = app.hits().export_csv;
    ASSERT_FALSE(button.is_empty());
    // At the results header's right end, level with the row count on its left.
    EXPECT_EQ(button.right, app.rects().results_header.right);
    EXPECT_TRUE(app.rects().results_header.contains(button.center()));
    auto const before = workspace.harness().access_tree();
    vesk_ui::AccessNode const& node = export_node(before);
    EXPECT_EQ(node.role, vesk_ui::AccessRole::Button);
    EXPECT_EQ(node.label, "Export…");
    EXPECT_FALSE(node.states.disabled);
    // The label must reach the bridge outline as well as the access tree.
    EXPECT_NE(workspace.harness().bridge_outline().find("Export…"), std::string::npos);
    workspace.harness().move_pointer(button.center());
    // Hovering the enabled button shows a pointer cursor. While it is disabled during the dialog,
    // the cursor stays at the default.
    EXPECT_EQ(workspace.harness().host().cursor_shape(), vesk_ui::CursorShape::Pointer);

    workspace.harness().click(button.center());
    EXPECT_EQ(app.session().status().text, "Choose where to save the export…");
    ASSERT_TRUE(workspace.harness().wait_for_save_dialog());
    // While the dialog is open the button does not offer a second export.
    workspace.harness().run_frame();
    EXPECT_TRUE(export_node(workspace.harness().access_tree()).states.disabled);
    EXPECT_EQ(workspace.harness().host().cursor_shape(), vesk_ui::CursorShape::Default);

    auto const path = fresh_path("clicked_export.csv");
    ASSERT_TRUE(workspace.harness().accept_save_dialog(path.string()));
    run_while(workspace, SessionStatus::Kind::Working);
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Done);
    // The sample result has 8 rows, so the file holds one header line plus 8 rows, which is the 9
    // newlines counted below.
    EXPECT_EQ(app.session().status().text, "Exported 8 rows to " + path.string());
    EXPECT_NE(workspace.drawn_text().find("Exported 8 rows to " + path.string()), std::string::npos);
    std::string const written = file_text(path);
    // Text values are quoted, while the numeric rating is written bare.
    EXPECT_TRUE(written.starts_with("\"album\",\"artist\",\"rating\",\"release_date\"\n"
                                    "\"Blue Hour Sessions\",\"Quiet Harbor Quartet\",4.9,\"1994-09-02\"\n"))
        << written;
    EXPECT_EQ(std::ranges::count(written, '\n'), 9);
    EXPECT_FALSE(export_node(workspace.harness().access_tree()).states.disabled);
}

TEST(ResultsExport, OfferedOnlyForAResultTheExportAccepts)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    std::string const id = workspace.connection_id(0);

    // A result without rows: the button is there but disabled, and a click does nothing.
    app.run_sql("CREATE TABLE scratch (x INTEGER)");
    workspace.settle();
    // The status after CREATE TABLE is kept so the disabled click can be shown to leave it
    // unchanged.
    SessionStatus const done = app.session().status();
    vesk_ui::Rect const button = app.hits().export_csv;
    ASSERT_FALSE(button.is_empty());
    EXPECT_TRUE(export_node(workspace.harness().access_tree()).states.disabled);
    workspace.harness().click(button.center());
    workspace.harness().run_frame();
    EXPECT_EQ(app.session().status().text, done.text);
    // Invoked by id all the same, it answers with the operation's refusal.
    EXPECT_TRUE(workspace.harness().invoke(EXPORT_ID));
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Failed);
    EXPECT_EQ(app.session().status().text, "only row-returning query results can be exported as CSV");

    // No result at all (connecting again drops it): no button, no node, nothing to invoke.
    ASSERT_TRUE(app.execute_operation(operation::Connect { id }));
    workspace.settle();
    ASSERT_FALSE(app.session().current_result());
    EXPECT_TRUE(app.hits().export_csv.is_empty());
    EXPECT_EQ(vesk_ui::find_access_node(workspace.harness().access_tree(), EXPORT_ID), nullptr);
    SessionStatus const connected = app.session().status();
    // With no result the invoke returns false, and the status stays equal to the one after
    // connecting.
    EXPECT_FALSE(workspace.harness().invoke(EXPORT_ID));
    EXPECT_EQ(app.session().status(), connected);
}

TEST(ResultsExport, AnExportNoPollAwaitsStillFinishes)
{
    // Started by an immediate perform, which answers at once: nothing polls it, yet the
    // dialog's answer must still be taken, or every later export would be refused.
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::Context context(workspace.harness().host());
    // Encodes an export of the first connection's current result generation, to be performed in
    // Immediate mode.
    std::string const payload
        = encode_operation(operation::ExportCsv { workspace.connection_id(0), app.session().result_generation() });
    auto const answer
        = app.perform_typed_action(context, vesk_ui::TypedActionMode::Immediate, DB_CLIENT_OPERATION_KIND, payload);
    ASSERT_TRUE(std::holds_alternative<typed::Done>(answer));
    ASSERT_TRUE(workspace.harness().wait_for_save_dialog());
    ASSERT_TRUE(workspace.harness().cancel_save_dialog());
    // Cancelling the dialog returns the status to Idle, which is drawn as "Ready".
    run_while(workspace, SessionStatus::Kind::Working);
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Idle);
    EXPECT_NE(workspace.drawn_text().find("Ready"), std::string::npos);

    // A second export that starts normally shows that the first dialog's answer was taken.
    EXPECT_TRUE(workspace.harness().invoke(EXPORT_ID));
    EXPECT_EQ(app.session().status().text, "Choose where to save the export…");
    ASSERT_TRUE(workspace.harness().wait_for_save_dialog());
    ASSERT_TRUE(workspace.harness().cancel_save_dialog());
    run_while(workspace, SessionStatus::Kind::Working);
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Idle);
}

/// Runs frames until the confirmation card is open, for at most five seconds.
bool run_until_card_opens(Workspace& workspace)
{
    // Returns the card's state after the loop, so a timeout reads as false.
    for (int turn = 0; turn < 500 && !workspace.app().confirmation().is_open(); ++turn) {
        workspace.harness().idle_for(std::chrono::milliseconds(10));
        workspace.harness().run_frame();
    }
    return workspace.app().confirmation().is_open();
}

TEST(ResultsExport, ATakenNameIsAskedAboutInTheProgramBeforeAnythingIsWritten)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    auto const path = fresh_path("taken_export.csv");
    // These contents must survive the cancelled first pass.
    std::ofstream(path) << "precious\n";
    // Both passes go through the same dialog and card. Cancel leaves the file alone, and only the
    // run answer replaces it.
    for (std::string_view const answer : { "db.confirm.cancel", "db.confirm.run" }) {
        ASSERT_TRUE(workspace.harness().invoke(EXPORT_ID));
        ASSERT_TRUE(workspace.harness().wait_for_save_dialog());
        ASSERT_TRUE(workspace.harness().accept_save_dialog(path.string()));
        ASSERT_TRUE(run_until_card_opens(workspace));
        auto const tree = workspace.harness().access_tree();
        auto const* card = vesk_ui::find_access_node(tree, "db.confirmation");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->label, "Replace the existing file?");
        EXPECT_EQ(card->value, path.string());
        EXPECT_NE(workspace.harness().bridge_outline().find("Replace"), std::string::npos);
        // Nothing is written while the card waits for an answer.
        EXPECT_EQ(file_text(path), "precious\n");
        ASSERT_TRUE(workspace.harness().invoke(answer));
        workspace.harness().run_frame();
        EXPECT_FALSE(app.confirmation().is_open());
    }
    EXPECT_EQ(app.session().status().text, "Exported 8 rows to " + path.string());
    EXPECT_TRUE(file_text(path).starts_with("\"album\",\"artist\""));
}

TEST(ResultsExport, AFailedExportIsShownAsOneAndNotAsAFailedQuery)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    // A pick script stands in for the save dialog, so the test answers with a path directly.
    vesk_ui::portal::PickScript script;
    app.answer_exports_with(script);
    // The parent folder does not exist, so writing fails with the system's missing-path message.
    auto const path = std::filesystem::path(::testing::TempDir()) / "no-such-folder" / "out.csv";
    ASSERT_TRUE(workspace.harness().invoke(EXPORT_ID));
    script.answer(vesk_ui::portal::Picked { path.string() });
    run_while(workspace, SessionStatus::Kind::Working);
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Failed);
    std::string const drawn = workspace.drawn_text();
    EXPECT_NE(drawn.find("✕ Export failed: No such file or directory"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Query failed"), std::string::npos) << drawn;
    // The export must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

} // namespace
} // namespace db_client::app
