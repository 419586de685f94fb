/*
 * Exercises the divider between the query editor and the results on a fresh standard workspace.
 * Keys, a pointer drag and the right-click menu each change the app's optional manual height, and
 * an empty manual height means the layout picks the editor height itself. Each test checks the
 * state directly and the laid-out editor rect. The divider's accessibility value is read only
 * after run_frame, because it updates only when a frame is laid out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::Key;

class QueryDividerTest : public ::testing::Test {
protected:
    DbClientApp& app() { return m_workspace.app(); }
    vesk_ui::testing::Harness& harness() { return m_workspace.harness(); }
    std::string divider_value()
    {
        // The lookup result is dereferenced without a check, so every caller needs the
        // db.query-divider node to be present in the current access tree.
        return vesk_ui::find_access_node(harness().access_tree(), "db.query-divider")->value;
    }
    /// The divider's value reads "<mode>, <height> pixels" with the height it was laid out at.
    void expect_value(std::string_view mode, double height)
    {
        std::string const value = divider_value();
        ASSERT_TRUE(value.starts_with(std::string(mode) + ", ")) << value;
        ASSERT_TRUE(value.ends_with(" pixels")) << value;
        // Parses the number after the mode and its comma-space, and stod stops at the space before
        // "pixels". For "Manual, 324 pixels" it skips 6 + 2 = 8 characters, reads 324 and compares
        // it as a double.
        EXPECT_DOUBLE_EQ(std::stod(value.substr(mode.size() + 2)), height) << value;
    }

    // Google Test builds a new fixture for each test, so a height set in one test never carries
    // into the next.
    Workspace m_workspace = Workspace::standard();
};

TEST_F(QueryDividerTest, KeysNudgeAndResetOnlyWhileFocused)
{
    // The automatic height is captured first so that later checks are relative to it rather than
    // to a fixed window size.
    double const automatic = app().rects().editor.height();
    expect_value("Automatic", automatic);
    harness().key(Key::Up);
    EXPECT_FALSE(app().manual_height()); // the key went to the editor

    // Pressing and releasing on the same point gives the divider focus without dragging it, so no
    // manual height is set yet.
    harness().click(app().rects().divider.center());
    harness().release(app().rects().divider.center());
    ASSERT_TRUE(app().divider().is_focused());
    harness().key(Key::Down);
    // Down turns on the manual height one 24-pixel step above the automatic height.
    EXPECT_EQ(app().manual_height(), automatic + 24);
    harness().run_frame();
    expect_value("Manual", automatic + 24);
    // Home clears the manual height and returns the editor to automatic layout.
    harness().key(Key::Home);
    EXPECT_FALSE(app().manual_height());
    harness().run_frame();
    expect_value("Automatic", automatic);
}

TEST_F(QueryDividerTest, HeightsAreKeptNonNegativeAndLaidOutWithinLimits)
{
    // A negative height is clamped to zero rather than refused, and on the next line NaN is stored
    // as zero too.
    app().set_manual_height(true, -5);
    EXPECT_EQ(app().manual_height(), 0);
    app().set_manual_height(true, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(app().manual_height(), 0);
    // Even with a stored height of zero, the layout keeps the editor at least three lines tall.
    double const line = app().editor().line_height();
    EXPECT_DOUBLE_EQ(app().rects().editor.height(), 3 * line);

    // A height far beyond the window is stored as given, and only the laid-out rect is limited,
    // here to under 800 pixels.
    app().set_manual_height(true, 5000);
    EXPECT_EQ(app().manual_height(), 5000);
    double const available = app().rects().editor.height();
    EXPECT_LT(available, 800);
    // Resizing to 1280×1000 should add exactly 200 pixels to the capped editor height, which shows
    // that the cap follows the window.
    harness().resize({ 1280, 1000 });
    harness().run_frame();
    EXPECT_DOUBLE_EQ(app().rects().editor.height(), available + 200);

    // Switching manual mode off first makes the next set start clean. Then 60 − 24 = 36, and the
    // layout uses the larger of 36 and three lines.
    app().set_manual_height(false, 0);
    app().set_manual_height(true, 60);
    app().nudge_height(-24);
    EXPECT_EQ(app().manual_height(), 36);
    EXPECT_DOUBLE_EQ(app().rects().editor.height(), std::max(36.0, 3 * line));
}

TEST_F(QueryDividerTest, DraggingSetsAManualHeight)
{
    // Moving the pressed pointer 40 pixels down sets the manual height at once, before release or
    // a frame, to the old height + 40.
    vesk_ui::Point const start = app().rects().divider.center();
    double const height = app().rects().editor.height();
    harness().press(start);
    harness().move_pointer({ start.x, start.y + 40 });
    EXPECT_DOUBLE_EQ(*app().manual_height(), height + 40);
    // Dragging 1000 pixels up would give a negative height, so it is clamped to 0 and the editor
    // falls back to the three-line minimum.
    harness().move_pointer({ start.x, start.y - 1000 });
    harness().release({ start.x, start.y - 1000 });
    EXPECT_EQ(app().manual_height(), 0);
    harness().run_frame();
    EXPECT_DOUBLE_EQ(app().rects().editor.height(), 3 * app().editor().line_height());
}

TEST_F(QueryDividerTest, MenuChangesTheHeightAndTabsHideIt)
{
    double const height = app().rects().editor.height();
    // The menu items appear in the access tree only after the frame that follows the right-click.
    harness().click(app().rects().divider.center(), vesk_ui::PointerButton::Right);
    harness().run_frame();
    ASSERT_TRUE(app().resize_menu().is_open());
    EXPECT_NE(vesk_ui::find_access_node(harness().access_tree(), "db.increase-query-height"), nullptr);
    // Invoking the item by its id adds one 24-pixel step and closes the menu.
    EXPECT_TRUE(harness().invoke("db.increase-query-height"));
    EXPECT_EQ(app().manual_height(), height + 24);
    EXPECT_FALSE(app().resize_menu().is_open());

    harness().click(app().rects().divider.center(), vesk_ui::PointerButton::Right);
    harness().run_frame();
    ASSERT_TRUE(app().resize_menu().is_open());
    // A click beside the menu only closes it; the next one reaches the tab.
    harness().click(app().hits().tabs[1].second.center());
    EXPECT_FALSE(app().resize_menu().is_open());
    EXPECT_EQ(app().session().results_tab(), ResultsTab::Query);
    // Switching to the Data tab must also leave the divider unfocused.
    harness().click(app().hits().tabs[1].second.center());
    harness().run_frame();
    EXPECT_FALSE(app().divider().is_focused());
    EXPECT_EQ(app().session().results_tab(), ResultsTab::Data);
}

} // namespace
} // namespace db_client::app
