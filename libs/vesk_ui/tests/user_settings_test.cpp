/*
 * Tests user settings stored as key=value lines in a file: loading, saving, sanitising keys and
 * values, and skipping damaged lines. It also covers where the settings file lives, how window
 * placement is stored and fitted back onto the screens present, and how a theme is chosen from the
 * user's choice and the desktop's preference.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "vesk_ui/appearance.hpp"
#include "vesk_ui/user_settings.hpp"

namespace vesk_ui::settings {
namespace {

// Each test gets its own folder, cleared first, so every load starts from a missing file.
std::filesystem::path fresh_folder(std::string_view name)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "user_settings" / name;
    std::filesystem::remove_all(folder);
    return folder;
}

TEST(UserSettings, RoundTripsThroughTheFileAndPassesOverDamagedLines)
{
    auto const file = fresh_folder("round_trip") / "app" / "settings";
    // Loading a missing file is not an error; the settings start empty.
    auto settings = UserSettings::load(file);
    EXPECT_FALSE(settings.get("theme")) << "a missing file gives the defaults";
    settings.set("theme", "dark");
    // "=" in a key becomes "_", and line breaks in keys and values become spaces, so the entry
    // still fits on one key=value line.
    settings.set("odd=key\n", "two\nlines");
    ASSERT_TRUE(settings.save());

    // The appended lines have no "=", no key, or an integer value with trailing text. Loading
    // skips them and keeps the good entries.
    std::ofstream(file, std::ios::app) << "no equals sign\n=no key\nwindow.width=12x\n";
    auto const read = UserSettings::load(file);
    EXPECT_EQ(read.get("theme"), "dark");
    EXPECT_EQ(read.get("odd_key "), "two lines");
    // get_int rejects "12x" rather than reading 12.
    EXPECT_FALSE(read.get_int("window.width")) << "not a whole number";
    // After saving, the folder holds only the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary file is left";
}

TEST(UserSettings, FileFollowsTheConfigFolderRules)
{
    // An absolute config folder is used as given. A relative one is ignored in favour of the home
    // folder's .config, and with neither the path is unknown.
    EXPECT_EQ(user_settings_file("so.app", "/cfg", "/home/u"), std::filesystem::path("/cfg/so.app/settings"));
    EXPECT_EQ(user_settings_file("so.app", "relative", "/home/u"), std::filesystem::path("/home/u/.config/so.app/settings"));
    EXPECT_EQ(user_settings_file("so.app", std::nullopt, std::nullopt), std::nullopt);
}

TEST(WindowPlacement, IsStoredAndReadBack)
{
    auto settings = UserSettings::load(fresh_folder("placement") / "settings");
    EXPECT_FALSE(read_window_placement(settings));
    // A window 900×700 at (−20, 40) that was maximised; the negative left edge must survive the
    // round trip.
    write_window_placement(settings, { Rect::from_size({ -20, 40 }, { 900, 700 }), true });
    auto const read = read_window_placement(settings);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rect.left, -20);
    EXPECT_EQ(read->rect.width(), 900);
    EXPECT_TRUE(read->maximized);
}

struct PlacementCase {
    std::string_view name;
    Rect stored;
    Rect expected;
};

class PlaceOnScreens : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(PlaceOnScreens, KeepsTheWindowWhollyOnAScreenPresent)
{
    // Two screens side by side: 1920×1080 and 1280×1024 to its right.
    std::array<Rect, 2> const screens { Rect { 0, 0, 1920, 1080 }, Rect { 1920, 0, 3200, 1024 } };
    // Each case must still give a placement, even when its screen is gone.
    auto const placed = place_on_screens(GetParam().stored, screens);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->left, GetParam().expected.left);
    EXPECT_EQ(placed->top, GetParam().expected.top);
    EXPECT_EQ(placed->right, GetParam().expected.right);
    EXPECT_EQ(placed->bottom, GetParam().expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceOnScreens,
    ::testing::Values(PlacementCase { "inside_stays", { 100, 100, 1000, 800 }, { 100, 100, 1000, 800 } },
        PlacementCase { "on_the_second_screen", { 2000, 50, 2800, 650 }, { 2000, 50, 2800, 650 } },
        PlacementCase { "hanging_off_the_edge_moves_in", { 1500, 900, 2100, 1300 }, { 1320, 680, 1920, 1080 } },
        PlacementCase { "larger_than_its_screen_shrinks", { 1900, 0, 3500, 1200 }, { 1920, 0, 3200, 1024 } },
        PlacementCase { "on_a_screen_now_gone_is_centred", { 5000, 100, 5800, 700 }, { 560, 240, 1360, 840 } }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk_ui::settings

namespace vesk_ui::appearance {
namespace {

TEST(Appearance, TheUsersChoiceWinsThenTheDesktopsPreference)
{
    // The themes are told apart by their surface colour.
    Color const light = Theme::light().colors.surface;
    Color const dark = Theme::dark().colors.surface;
    // System follows the desktop, and no preference falls back to light; an explicit Light or Dark
    // choice overrides the desktop.
    EXPECT_EQ(theme_for(ThemeChoice::System, ColorScheme::PreferDark).colors.surface, dark);
    EXPECT_EQ(theme_for(ThemeChoice::System, ColorScheme::NoPreference).colors.surface, light);
    EXPECT_EQ(theme_for(ThemeChoice::System, ColorScheme::PreferLight).colors.surface, light);
    EXPECT_EQ(theme_for(ThemeChoice::Light, ColorScheme::PreferDark).colors.surface, light);
    EXPECT_EQ(theme_for(ThemeChoice::Dark, ColorScheme::PreferLight).colors.surface, dark);
}

TEST(Appearance, ReadsThePortalsAndGnomesValues)
{
    // Portal value 1 means prefer dark and 2 means prefer light; 3 gives no answer.
    EXPECT_EQ(color_scheme_from_portal(1), ColorScheme::PreferDark);
    EXPECT_EQ(color_scheme_from_portal(2), ColorScheme::PreferLight);
    EXPECT_EQ(color_scheme_from_portal(3), std::nullopt);
    // The quoted value is read with its trailing newline; "'default'" means no preference, and
    // text that is not a value gives nothing.
    EXPECT_EQ(color_scheme_from_gnome("'prefer-dark'\n"), ColorScheme::PreferDark);
    EXPECT_EQ(color_scheme_from_gnome("'default'"), ColorScheme::NoPreference);
    EXPECT_EQ(color_scheme_from_gnome("No such key"), std::nullopt);
    // Each choice survives the round trip through its text form.
    for (auto const choice : { ThemeChoice::System, ThemeChoice::Light, ThemeChoice::Dark })
        EXPECT_EQ(theme_choice_from_text(theme_choice_text(choice)), choice);
    // The text form is case-sensitive, so "Dark" is not accepted.
    EXPECT_EQ(theme_choice_from_text("Dark"), std::nullopt);
}

} // namespace
} // namespace vesk_ui::appearance
