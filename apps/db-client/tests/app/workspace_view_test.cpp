/*
 * Drives the standard start state through a real harness window and checks that hit rectangles,
 * drawn text and accessibility nodes agree with the layout: toolbar buttons, the mark on the
 * statement Run would take, the confirmation card, the sidebar sliding on resize, removal buttons,
 * the data tab's row line and the ids of the controls. Workspace::standard settles before any
 * check; steps that change state run frames so that hits and rects are rebuilt before they are
 * read. animate steps the clock 16 ms per frame until the sidebar stops.
 */
#include <gtest/gtest.h>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::Point;

TEST(WorkspaceView, ButtonsAndTreeSitWhereTheLayoutPutsThem)
{
    Workspace workspace = Workspace::standard();
    DbClientApp const& app = workspace.app();
    // At the default 1280 by 800 the app puts the tree at the same 210 that the layout test
    // computes.
    EXPECT_EQ(app.rects().schema_tree.top, 210);
    EXPECT_GE(app.hits().run.width(), 150);
    EXPECT_GE(app.hits().snippets.width(), 110);
    // Snippets sits 8 to the right of Run, and the first of the three tabs is 8 in from the
    // content's left edge.
    EXPECT_EQ(app.hits().snippets.left, app.hits().run.right + 8);
    ASSERT_EQ(app.hits().tabs.size(), 3u);
    EXPECT_EQ(app.hits().tabs[0].second.left, app.rects().content.left + 8);
    // At 1280 the sidebar is docked, so no toggle is offered.
    EXPECT_TRUE(app.hits().sidebar_toggle.is_empty());
}

// Among several statements, the one Run would take is marked under the text, and follows the
// caret; a selection shows itself instead.
TEST(WorkspaceView, TheStatementRunWouldTakeIsMarked)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    app.replace_sql("SELECT 1;\nSELECT 2;");
    // The marked range is a pair of offsets into the text; the expected strings show that it stops
    // before the semicolon, and with the caret after the second statement that one is marked.
    workspace.harness().run_frame();
    auto marked = [&] {
        auto const range = app.editor().marked_statement();
        return range ? app.editor().text().substr(range->first, range->second - range->first) : std::string();
    };
    EXPECT_EQ(marked(), "SELECT 2");
    // Up moves the caret onto the first line, so the mark follows it there.
    workspace.harness().key(vesk_ui::Key::Up);
    workspace.harness().run_frame();
    EXPECT_EQ(marked(), "SELECT 1");
    // Shift+End makes a selection, and with a selection nothing is marked, so marked() returns an
    // empty string.
    workspace.harness().key(vesk_ui::Key::End, { .shift = true });
    workspace.harness().run_frame();
    EXPECT_EQ(marked(), "");
}

TEST(WorkspaceView, ConfirmationCardFillsANarrowWindow)
{
    Workspace workspace = Workspace::standard(StartSwitch::Confirm, {}, { 400, 600 });
    ConfirmationCard const& card = workspace.app().confirmation();
    // The card is min(window, 520) wide: its buttons sit against its right edge at 400.
    EXPECT_EQ(card.run_rect().right, 380);
    // Here the card is 400 wide; Run's right edge is 20 in from it, and Cancel starts at 206.
    EXPECT_EQ(card.cancel_rect().left, 206);
    EXPECT_NE(workspace.drawn_text().find("DROP TABLE albums;"), std::string::npos);
}

/// Runs frames 16 ms apart until the sidebar settles; returns the reveals seen.
std::vector<double> animate(Workspace& workspace)
{
    std::vector<double> reveals;
    // At most 120 frames, about two seconds of clock; the empty check forces one frame even if the
    // sidebar has not started animating yet.
    for (int frame = 0; frame < 120 && (reveals.empty() || workspace.app().sidebar().is_animating()); ++frame) {
        workspace.harness().advance(std::chrono::milliseconds(16));
        workspace.harness().run_frame();
        reveals.push_back(workspace.app().sidebar().reveal);
    }
    return reveals;
}

TEST(WorkspaceView, SidebarSlidesShutWhenNarrowAndOpenAgainWhenWide)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    workspace.harness().resize({ 700, 800 });
    auto const closing = animate(workspace);
    ASSERT_GT(closing.size(), 3u);
    // A first reveal above one half shows that a single 16 ms step moved the sidebar only part of
    // the way.
    EXPECT_GT(closing.front(), 0.5); // it slides, it does not jump
    EXPECT_EQ(app.sidebar().reveal, 0);
    // Automatic means the narrow width closed the sidebar, not the user, so no scrim is laid and
    // the toggle appears instead.
    EXPECT_EQ(app.sidebar().open, vesk_ui::FlapOpen::Automatic);
    EXPECT_TRUE(app.rects().scrim.is_empty());
    EXPECT_FALSE(app.hits().sidebar_toggle.is_empty());

    workspace.harness().resize({ 1280, 800 });
    auto const opening = animate(workspace);
    EXPECT_LT(opening.front(), 0.5);
    EXPECT_EQ(app.sidebar().reveal, 1);
    EXPECT_EQ(app.rects().content.left, 268);

    // Narrow again, opened by the toggle: the sidebar lies over the content behind a scrim,
    // and a click on the scrim closes it.
    workspace.harness().resize({ 700, 800 });
    animate(workspace);
    workspace.harness().click(app.hits().sidebar_toggle.center());
    animate(workspace);
    EXPECT_EQ(app.sidebar().reveal, 1);
    EXPECT_EQ(app.rects().content.left, 0);
    EXPECT_FALSE(app.rects().scrim.is_empty());
    // In a 700-wide window this point lies right of the 268-wide sidebar, on the scrim.
    workspace.harness().click({ 600, 400 });
    animate(workspace);
    EXPECT_EQ(app.sidebar().reveal, 0);
}

TEST(WorkspaceView, SampleConnectionsAreNeverOfferedForRemoval)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    auto const& rows = app.hits().connection_rows;
    ASSERT_EQ(rows.size(), 3u);
    // Hovering the first row offers no remove button; hovering the second offers exactly one,
    // tagged with row index 1.
    workspace.harness().move_pointer(rows[0].second.center());
    workspace.harness().run_frame();
    EXPECT_TRUE(app.hits().remove_buttons.empty());
    workspace.harness().move_pointer(rows[1].second.center());
    workspace.harness().run_frame();
    ASSERT_EQ(app.hits().remove_buttons.size(), 1u);
    EXPECT_EQ(app.hits().remove_buttons[0].first, 1u);

    auto const tree = workspace.harness().access_tree();
    EXPECT_EQ(vesk_ui::find_access_node(tree, "db.connection.remove:" + workspace.connection_id(0)), nullptr);
    EXPECT_NE(vesk_ui::find_access_node(tree, "db.connection.remove:" + workspace.connection_id(1)), nullptr);

    // Removing the row above the active one keeps the same connection active.
    app.session().set_active_index(2);
    std::string const active = workspace.connection_id(2);
    workspace.harness().click(app.hits().remove_buttons[0].second.center());
    EXPECT_EQ(app.session().connections().size(), 2u);
    EXPECT_EQ(app.session().active_connection()->id.to_text(), active);
}

struct DataLineCase {
    char const* name;
    char const* table;
    char const* line;
};

class DataTabLine : public ::testing::TestWithParam<DataLineCase> { };

TEST_P(DataTabLine, CountsRowsOfTheTotalOnceKnown)
{
    Workspace workspace
        = Workspace::standard(StartSwitch::None, { { "DB_CLIENT_TAB", "data" }, { "DB_CLIENT_TABLE", GetParam().table } });
    std::string const drawn = workspace.drawn_text();
    EXPECT_NE(drawn.find(GetParam().line), std::string::npos) << drawn;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataTabLine,
    ::testing::Values(DataLineCase { "table", "tracks", "main.tracks   ·   rows 1–15 of 15\n" },
        // A view has no count in the catalog; its first page shows where it ends.
        DataLineCase { "view_counted_by_its_end", "track_catalog", "main.track_catalog   ·   rows 1–15 of 15\n" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(WorkspaceView, AccessibilityTreeNamesEveryControl)
{
    Workspace workspace = Workspace::standard();
    auto const tree = workspace.harness().access_tree();
    for (std::string const id : { "db.sidebar", "db.connections", "db.new-connection", "db.schema-tree", "db.schema:main",
             "db.workspace", "db.tabs", "db.tab:query", "db.tab:data", "db.tab:structure", "db.tab-panel",
             "db.query-toolbar", "db.query.run", "db.query.snippets", "db.editor.sql", "db.query-results", "db.status",
             "db.query-divider" })
        EXPECT_NE(vesk_ui::find_access_node(tree, id), nullptr) << id;
    EXPECT_EQ(vesk_ui::find_access_node(tree, "db.sidebar.toggle"), nullptr);
    auto const* active = vesk_ui::find_access_node(tree, "db.connection:" + workspace.connection_id(0));
    // The first connection starts active and is described as in-memory.
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->states.active);
    EXPECT_EQ(active->description, "in-memory");
    // The results node carries the last history entry's summary, and the status node's label
    // equals status_summary().
    EXPECT_EQ(vesk_ui::find_access_node(tree, "db.query-results")->value, workspace.app().session().history().back().summary);
    EXPECT_EQ(vesk_ui::find_access_node(tree, "db.status")->label, workspace.app().status_summary());
}

} // namespace
} // namespace db_client::app
