/*
 * Checks the layout state kept per user across starts: sidebar width, editor height, last
 * connection and table, and theme. These live in a user settings file kept apart from the shared
 * workspace folder. A later start on another copy of the workspace, reading the same settings
 * file, restores them. A stored width is bounded by the window, and a value that does not parse is
 * ignored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::settings::UserSettings;

// Reads the whole file; a file that cannot be opened yields an empty string, so a search in it
// finds nothing.
std::string file_text(std::filesystem::path const& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Panes dragged, a table opened: the next start on the same workspace comes back to them.
TEST(KeptLayout, PanesAndTheLastTableComeBackAtTheNextStart)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "kept_layout";
    // Clearing the folder first keeps a run from seeing files left by an earlier one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto const settings = folder / "settings";
    std::string connection_id;
    {
        Workspace first(empty_start(testing::document_in(folder / "workspace")), { 1280, 800 }, UserSettings::load(settings));
        DbClientApp& app = first.app();
        SavedConnection added = new_saved_connection(Engine::Sqlite);
        added.name = "Shop";
        added.file_path = (folder / "shop.sqlite").string();
        connection_id = added.id.to_text();
        app.add_connection(added);
        first.settle();
        ASSERT_TRUE(app.session().connected());
        app.run_sql("CREATE TABLE tracks (id INTEGER PRIMARY KEY)");
        first.settle();
        // The table selected here is the one stored as last_table.
        app.session().select_table("main", "tracks");

        // The sidebar's edge dragged 60 pixels to the right, the editor set to 210 high.
        double const edge = app.rects().sidebar.right;
        double const middle = app.rects().sidebar.center().y;
        // A drag is a move, a press on the sidebar's right edge, a move 60 pixels right and a
        // release, so the width grows by exactly 60.
        first.harness().move_pointer({ edge, middle });
        first.harness().press({ edge, middle });
        first.harness().move_pointer({ edge + 60, middle });
        first.harness().release({ edge + 60, middle });
        EXPECT_DOUBLE_EQ(app.rects().sidebar.width(), SIDEBAR_WIDTH + 60);
        app.set_manual_height(true, 210);
        first.harness().run_frame();

        UserSettings const& kept = first.harness().host().user_settings();
        // The width is stored as integer text, SIDEBAR_WIDTH plus 60.
        EXPECT_EQ(kept.get("sidebar_width"), std::to_string(int(SIDEBAR_WIDTH) + 60));
        EXPECT_EQ(kept.get("editor_height"), "210");
        EXPECT_EQ(kept.get("last_connection"), connection_id);
        EXPECT_EQ(kept.get("last_table"), "tracks");
        // The launcher saves them when the window closes.
        ASSERT_TRUE(kept.save());
    }
    // The shared folder's bytes are searched for the key, to show the layout never goes into the
    // shared document.
    EXPECT_EQ(testing::folder_bytes(folder / "workspace").find("sidebar_width"), std::string::npos)
        << "never in the shared folder";

    Workspace second(empty_start(testing::another_copy_in(folder / "workspace")), { 1280, 800 }, UserSettings::load(settings));
    DbClientApp& app = second.app();
    // Reconnecting and reselecting the table take several frames, so this settles up to 20 times
    // and stops as soon as a table is selected.
    for (int frame = 0; frame < 20 && !app.session().selected_table(); ++frame)
        second.settle();
    ASSERT_TRUE(app.session().connected());
    EXPECT_EQ(app.session().active_connection()->id.to_text(), connection_id);
    EXPECT_EQ(app.session().selected_table(), (TableRef { "main", "tracks" }));
    EXPECT_DOUBLE_EQ(app.rects().sidebar.width(), SIDEBAR_WIDTH + 60);
    EXPECT_EQ(app.manual_height(), 210.0);
}

// A stored width too wide for the window leaves the content its room; a damaged value is passed over.
TEST(KeptLayout, KeptSizesAreBoundedByTheWindowAndDamagedOnesIgnored)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "kept_layout_bounds";
    std::filesystem::remove_all(folder);
    UserSettings user = UserSettings::load(folder / "settings");
    // "5000" is wider than the 900 wide window, and "tall" is not a number.
    user.set("sidebar_width", "5000");
    user.set("editor_height", "tall");
    Workspace workspace(empty_start(testing::document_in(folder / "workspace")), { 900, 700 }, std::move(user));
    SavedConnection added = new_saved_connection(Engine::Sqlite);
    added.file_path = (folder / "any.sqlite").string();
    workspace.app().add_connection(added);
    workspace.settle();
    // The width is clamped so the content keeps CONTENT_MIN: 900 minus CONTENT_MIN. The unparsable
    // height leaves no manual height at all.
    EXPECT_DOUBLE_EQ(workspace.app().rects().sidebar.width(), 900 - CONTENT_MIN);
    EXPECT_FALSE(workspace.app().manual_height());
}

// The palette's theme choice draws at once and is kept in the user's own settings file.
TEST(KeptLayout, TheThemeChosenInThePaletteIsKeptForThisUser)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "kept_theme";
    std::filesystem::remove_all(folder);
    Workspace workspace = Workspace(empty_start(testing::document_in(folder / "workspace")), { 1280, 800 },
        UserSettings::load(folder / "config" / "settings"));
    // The theme is written to the settings file right away; there is no explicit save call before
    // the file is read.
    ASSERT_TRUE(workspace.harness().invoke("db.theme.dark"));
    workspace.settle();
    EXPECT_EQ(workspace.harness().host().theme().colors.surface, vesk_ui::Theme::dark().colors.surface);
    EXPECT_NE(file_text(folder / "config" / "settings").find("theme=dark"), std::string::npos);
    // No settle comes between this invoke and the read, and the file already holds the new choice.
    ASSERT_TRUE(workspace.harness().invoke("db.theme.system"));
    EXPECT_NE(file_text(folder / "config" / "settings").find("theme=system"), std::string::npos);
}

} // namespace
} // namespace db_client::app
