/*
 * Exercises how input is routed between the app's layers and regions. A pending confirmation card
 * and the connection dialog take every key and click. A press beside the snippets menu only closes
 * it. A snippet item can be chosen anywhere over its rect, and the insert can be undone. The menu
 * also works from the keyboard. F6 and Control+Tab move focus between regions and the keys follow,
 * and Control+Q asks to close. Workspace::standard(StartSwitch::Confirm) starts with a
 * confirmation already pending.
 */
#include <gtest/gtest.h>

#include "snippets.hpp"
#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::Key;

TEST(Layers, TheCardAndTheDialogTakeEveryKey)
{
    Workspace workspace = Workspace::standard(StartSwitch::Confirm);
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    std::string const sql = app.editor().text();
    std::size_t const ran = app.session().history().size();

    // Typing, editing keys, Control+A, committed text and a click on the editor all reach nothing
    // under the card: the text is unchanged and the card is still pending.
    harness.type("xyz");
    harness.key(Key::Backspace);
    harness.key(Key::Delete);
    harness.key('a', { .control = true });
    harness.commit_text("typed");
    harness.click(app.rects().editor.center());
    ASSERT_TRUE(app.pending_confirmation());
    EXPECT_EQ(app.editor().text(), sql);

    // Escape dismisses the card; the dialog opened next is the second layer tested.
    harness.key(Key::Escape);
    ASSERT_FALSE(app.pending_confirmation());
    app.open_connection_dialog();
    harness.run_frame();
    harness.type("q1 q2");
    // These shortcuts, Control+Q among them, would otherwise act on the window. The checks after
    // them show the editor, the palette, the close request, history and the run state all
    // untouched while the dialog is open.
    harness.key('z', { .control = true });
    harness.key('k', { .control = true });
    harness.key('q', { .control = true });
    EXPECT_EQ(app.editor().text(), sql);
    EXPECT_TRUE(app.connection_dialog().is_open());
    EXPECT_FALSE(app.palette().is_open());
    EXPECT_FALSE(harness.host().close_requested());
    EXPECT_EQ(app.session().history().size(), ran);
    EXPECT_FALSE(app.session().running());
}

TEST(Layers, APressBesideAMenuOnlyClosesIt)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    std::string const sql = app.editor().text();
    // The snippets menu is opened by a click on its button's hit rect.
    harness.click(app.hits().snippets.center());
    harness.run_frame();
    ASSERT_TRUE(app.snippets_open());
    // Run lies under nothing but the press beside the menu, which must not run the query.
    harness.click(app.hits().run.center());
    harness.run_frame();
    EXPECT_FALSE(app.snippets_open());
    EXPECT_FALSE(app.session().running());
    EXPECT_EQ(app.editor().text(), sql);
}

TEST(Snippets, EveryPixelOfAnItemChoosesItAndControlZTakesItBack)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    std::string const before = app.editor().text();
    harness.click(app.hits().snippets.center());
    harness.run_frame();
    ASSERT_TRUE(app.snippets_open());
    // The last item is used for the test that its lower part also chooses it.
    std::size_t const last = SNIPPETS.size() - 1;
    vesk_ui::Rect const item = app.snippets_menu().item_rect(last);
    harness.click({ item.center().x, item.bottom - 2 }); // the lower half sits over the divider
    harness.run_frame();
    ASSERT_EQ(app.editor().text(), SNIPPETS[last].sql);

    // The editor is clicked first so that Control+Z goes to it; undo brings back the text from
    // before the snippet.
    harness.click(app.rects().editor.center());
    harness.key('z', { .control = true });
    EXPECT_EQ(app.editor().text(), before);
}

TEST(Snippets, TheMenuWorksFromTheKeyboard)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    ASSERT_TRUE(harness.invoke("db.query.snippets"));
    harness.run_frame();
    // Down moves from the first item to the second, so Enter inserts SNIPPETS[1].
    harness.key(Key::Down);
    harness.key(Key::Enter);
    harness.run_frame();
    EXPECT_FALSE(app.snippets_open());
    EXPECT_EQ(app.editor().text(), SNIPPETS[1].sql);
}

TEST(Focus, ADividerDragLeavesTheKeysWithTheEditor)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    // The editor is emptied so that the typed text ends up exactly "q1 q2".
    app.replace_sql("");
    vesk_ui::Point const start = app.rects().divider.center();
    // The divider is dragged 30 pixels down, then the results tabs are switched and switched back.
    // After that, a click on the editor must still give it the keys, and the resize menu must not
    // be open.
    harness.press(start);
    harness.move_pointer({ start.x, start.y + 30 });
    harness.release({ start.x, start.y + 30 });
    harness.click(app.hits().tabs[1].second.center());
    harness.run_frame();
    harness.click(app.hits().tabs[0].second.center());
    harness.run_frame();
    harness.click(app.rects().editor.center());
    harness.type("q1 q2");
    EXPECT_EQ(app.editor().text(), "q1 q2");
    EXPECT_FALSE(app.resize_menu().is_open());
}

TEST(Focus, F6MovesBetweenRegionsAndTheKeysFollow)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    std::string const sql = app.editor().text();
    // The order seen here is Editor, Results, Connections and Tree; Shift+F6 steps back one
    // region.
    ASSERT_EQ(app.focused_region(), Region::Editor);
    harness.key(Key::F6);
    EXPECT_EQ(app.focused_region(), Region::Results);
    harness.key(Key::F6);
    EXPECT_EQ(app.focused_region(), Region::Connections);
    harness.key(Key::Down);
    // Within the Connections region, Down and Up move the connection cursor.
    EXPECT_EQ(app.connection_cursor(), 1u);
    harness.key(Key::Up);
    EXPECT_EQ(app.connection_cursor(), 0u);
    harness.key(Key::F6, { .shift = true });
    EXPECT_EQ(app.focused_region(), Region::Results);
    harness.key(Key::F6);
    harness.key(Key::F6);
    ASSERT_EQ(app.focused_region(), Region::Tree);

    // In the tree the letters pick an item, and Enter opens that table on the Data tab with its
    // six rows.
    harness.type("gen");
    harness.key(Key::Enter);
    workspace.settle();
    EXPECT_EQ(app.session().results_tab(), ResultsTab::Data);
    ASSERT_TRUE(app.session().current_page());
    EXPECT_EQ(app.session().current_page()->rows.size(), 6u);
    EXPECT_EQ(app.editor().text(), sql); // the letters went to the tree
    harness.run_frame();
    // The accessibility tree also reports the schema tree as focused, not only the app's own
    // region state.
    vesk_ui::AccessNode const window = harness.access_tree();
    auto const* tree = vesk_ui::find_access_node(window, "db.schema-tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->states.focused);

    // Off the Query tab the editor is not a stop.
    harness.key(Key::Tab, { .control = true });
    EXPECT_EQ(app.focused_region(), Region::Results);
    harness.key(Key::Tab, { .control = true });
    EXPECT_EQ(app.focused_region(), Region::Connections);
}

TEST(Shortcuts, ControlQAsksToCloseAndRunShowsTheLinuxShortcut)
{
    Workspace workspace = Workspace::standard();
    // The Run button's drawn shortcut reads "Ctrl+↵", and no "⌘" appears anywhere on screen.
    EXPECT_NE(workspace.drawn_text().find("Ctrl+↵"), std::string::npos);
    EXPECT_EQ(workspace.drawn_text().find("⌘"), std::string::npos);
    EXPECT_FALSE(workspace.harness().host().close_requested());
    workspace.harness().key('q', { .control = true });
    EXPECT_TRUE(workspace.harness().host().close_requested());
}

} // namespace
} // namespace db_client::app
