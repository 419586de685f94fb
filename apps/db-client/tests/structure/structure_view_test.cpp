/*
 * Paints one table's structure into a test harness and checks both the resulting sections and what
 * reached the scene. The fixture's draw callback reads `table` and `rect` on every frame, so a
 * test sets them, runs a frame and then inspects the scene's text runs. `structure_sections` gives
 * the row data separately from painting. Expected positions are rebuilt from measured text heights
 * with the same floors and gaps the view is expected to use, and one test writes a PNG snapshot.
 */
#include "structure_view.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "view_fixture.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {
namespace {

using ::testing::ElementsAre;
using vesk_ui::Rect;

/// The structure view of one table in a window, as the workspace's Structure tab shows it.
class StructureTest : public ::testing::Test {
protected:
    // The harness is created only after the draw callback is set. The callback paints nothing
    // while `table` is empty, so frames run before `show` leave the scene blank.
    StructureTest()
    {
        auto host = std::make_unique<testing::ViewHost>();
        // The callback captures `this` and reads the members when it runs, so changes to `rect` or
        // `table` take effect at the next `run_frame`.
        host->on_draw = [this](vesk_ui::DrawContext& context) {
            if (table)
                draw_structure(context.scene, context.text, context.theme, rect, *table);
        };
        // A 720 by 560 window, matched by the default `rect`, which leaves an 8 pixel margin on
        // every side.
        harness.emplace(std::move(host), vesk_ui::Size { 720, 560 });
    }

    void show(TableInfo const& shown)
    {
        table = shown;
        harness->run_frame();
    }

    std::vector<std::string> texts() const { return harness->scene().texts(); }

    // Returns the first text run whose text matches exactly. On a miss it records a non-fatal
    // failure and hands back a static default run, so the test goes on to its comparisons instead
    // of stopping.
    vesk_ui::scene::TextRun const& run_of(std::string_view text) const
    {
        for (auto const& command : harness->scene().commands()) {
            auto const* run = std::get_if<vesk_ui::scene::TextRun>(&command);
            if (run && run->text == text)
                return *run;
        }
        ADD_FAILURE() << "no text " << text;
        static vesk_ui::scene::TextRun const none;
        return none;
    }

    /// The texts of every row of a section, each row's cells joined by "|".
    static std::vector<std::string> rows_of(StructureSection const& section)
    {
        std::vector<std::string> rows;
        for (StructureRow const& row : section.rows) {
            // Striped rows get a "striped:" prefix. Empty cells still get their separator, so
            // "title|TEXT|NOT NULL||" shows an empty key cell and an empty default cell.
            std::string line = row.striped ? "striped:" : "";
            for (std::size_t index = 0; index < row.cells.size(); ++index)
                line += (index ? "|" : "") + row.cells[index].text;
            rows.push_back(line);
        }
        return rows;
    }

    // Empty until `show` is called. `rect` is the area given to `draw_structure`, and tests may
    // change it before a frame.
    std::optional<TableInfo> table;
    Rect rect { 8, 8, 712, 552 };
    std::optional<vesk_ui::testing::Harness> harness;
};

// A view's title gives only its column count, and only the COLUMNS section is painted. So the
// title comes first, followed by the heading and the five column headers.
TEST_F(StructureTest, AViewShowsItsTitleWithoutRowsAndOnlyItsColumns)
{
    Catalog const catalog = testing::sample_catalog();
    show(testing::table_named(catalog, "track_catalog"));
    auto const painted = texts();
    ASSERT_GE(painted.size(), 7u);
    EXPECT_EQ(painted[0], "track_catalog   (6 columns)");
    EXPECT_THAT(std::vector<std::string>(painted.begin() + 1, painted.begin() + 7),
        ElementsAre("COLUMNS", "Name", "Type", "Null", "Key", "Default"));
    EXPECT_THAT(painted, ::testing::Not(::testing::Contains("KEYS")));
    EXPECT_THAT(painted, ::testing::Not(::testing::Contains("INDEXES")));
    EXPECT_EQ(structure_sections(*table).size(), 1u);
}

// A table with a primary key, a foreign key and an index gets three sections.
TEST_F(StructureTest, ATableShowsColumnsKeysAndIndexesAtTheirOffsets)
{
    Catalog const catalog = testing::sample_catalog();
    show(testing::table_named(catalog, "albums"));
    auto const sections = structure_sections(*table);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_THAT(rows_of(sections[0]),
        ElementsAre("album_id|INTEGER|nullable|PK|", "striped:title|TEXT|NOT NULL||",
            "artist_id|INTEGER|NOT NULL||", "striped:release_date|DATE|nullable||", "rating|REAL|nullable||"));
    EXPECT_THAT(rows_of(sections[1]),
        ElementsAre("striped:PRIMARY KEY|album_id|—", "FOREIGN KEY|artist_id|artists.artist_id"));
    EXPECT_THAT(rows_of(sections[2]), ElementsAre("idx_albums_artist|—|artist_id"));

    vesk_ui::TextRenderer const& text = harness->text();
    // Each band is the measured height of "Ag" at that band's font plus padding, but never less
    // than a floor. For example, if "Ag" at 12.5 measured 14, the row height would be max(24, 26)
    // = 26.
    double const row = std::max(text.measure("Ag", 12.5).height + 10, 26.0);
    double const heading = std::max(text.measure("Ag", 11.5).height + 12, 28.0);
    double const title = std::max(text.measure("Ag", 16, vesk_ui::Font::UiStrong).height + 10, 30.0);
    double const label = std::max(text.measure("Ag", 11).height + 4, 18.0);
    EXPECT_EQ(texts().front(), "albums   (5 columns, 8 rows)");
    EXPECT_EQ(run_of("COLUMNS").origin, (vesk_ui::Point { rect.left, rect.top + title }));
    // KEYS starts below the title, the COLUMNS label, the header band and five column rows, plus
    // an 18 pixel gap.
    double const keys_top = rect.top + title + label + heading + 5 * row + 18;
    EXPECT_EQ(run_of("KEYS").origin.y, keys_top);
    // The key section's third column begins 360 right of the rect's left edge, and its text is
    // inset by 6.
    EXPECT_EQ(run_of("References").origin.x, rect.left + 360 + 6);
    EXPECT_EQ(run_of("artists.artist_id").origin.x, rect.left + 366);
    // INDEXES follows the same pattern under KEYS: label, header band, two key rows and the same
    // 18 pixel gap.
    EXPECT_EQ(run_of("INDEXES").origin.y, keys_top + label + heading + 2 * row + 18);
    EXPECT_EQ(run_of("idx_albums_artist").origin.x, rect.left + 6);
}

// A two-column primary key gives one key row per column, and the column row shows "PK". The title
// shows "0 rows".
TEST_F(StructureTest, ACompositeKeyGivesOneStripedRowPerKeyColumn)
{
    Catalog const catalog = testing::catalog_of_script(
        "CREATE TABLE playlist_tracks (playlist_id INTEGER NOT NULL, track_id INTEGER NOT NULL, added_at DATETIME,"
        " PRIMARY KEY (playlist_id, track_id));");
    show(testing::table_named(catalog, "playlist_tracks"));
    auto const sections = structure_sections(*table);
    ASSERT_EQ(sections.size(), 2u); // the key's own index is not in the catalog
    EXPECT_THAT(rows_of(sections[1]),
        ElementsAre("striped:PRIMARY KEY|playlist_id|—", "striped:PRIMARY KEY|track_id|—"));
    EXPECT_THAT(rows_of(sections[0]).front(), "playlist_id|INTEGER|NOT NULL|PK|");
    EXPECT_EQ(texts().front(), "playlist_tracks   (3 columns, 0 rows)");
}

// A table whose only key is a foreign key still gets a KEYS section. Index columns are joined with
// ", ", and a unique index is marked UNIQUE.
TEST_F(StructureTest, ATableWithOnlyForeignKeysShowsThemUnderKeys)
{
    Catalog const catalog = testing::catalog_of_script(
        "CREATE TABLE reviews (album_id INTEGER REFERENCES albums(album_id), body TEXT NOT NULL DEFAULT 'none');"
        "CREATE INDEX idx_reviews_album ON reviews(album_id, body);"
        "CREATE UNIQUE INDEX idx_reviews_body ON reviews(body);");
    show(testing::table_named(catalog, "reviews"));
    auto const sections = structure_sections(*table);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_THAT(rows_of(sections[1]), ElementsAre("FOREIGN KEY|album_id|albums.album_id"));
    EXPECT_THAT(rows_of(sections[2]), // in catalog order
        ElementsAre("idx_reviews_body|UNIQUE|body", "striped:idx_reviews_album|—|album_id, body"));
    // Row 1 of the columns section is `body`, and cell 4 is its default, painted with its quotes
    // kept.
    EXPECT_EQ(sections[0].rows[1].cells[4].text, "'none'");
    vesk_ui::Colors const& colors = harness->host().theme().colors;
    EXPECT_EQ(run_of("FOREIGN KEY").color, colors.kind_d);
    EXPECT_EQ(run_of("UNIQUE").color, colors.kind_a);
    EXPECT_EQ(run_of("NOT NULL").color, colors.kind_c);
}

// Rows whose top falls below `rect.bottom` are skipped. With only 120 pixels, the first column row
// is painted but later rows and the KEYS section are not. Restoring the bottom and running another
// frame paints them again.
TEST_F(StructureTest, RowsStartingBelowTheRectangleAreNotDrawn)
{
    Catalog const catalog = testing::sample_catalog();
    rect.bottom = rect.top + 120;
    show(testing::table_named(catalog, "tracks"));
    auto const painted = texts();
    EXPECT_THAT(painted, ::testing::Contains("track_id"));
    EXPECT_THAT(painted, ::testing::Not(::testing::Contains("composer")));
    EXPECT_THAT(painted, ::testing::Not(::testing::Contains("KEYS")));
    rect.bottom = 552;
    harness->run_frame();
    EXPECT_THAT(texts(), ::testing::Contains("0.99"));
}

TEST_F(StructureTest, SnapshotOfTracks)
{
    Catalog const catalog = testing::sample_catalog();
    rect = { 8, 8, 712, 552 };
    show(testing::table_named(catalog, "tracks"));
    ASSERT_TRUE(harness->write_png(testing::snapshot_path("structure.png")));
    vesk_ui::Color const ground = vesk_ui::chrome::shell::panel_ground(harness->host().theme());
    // The sample point is the rect's top (8) plus the title's floor of 30, the label's floor of 18
    // and 5 pixels into the heading band. It stays inside the band only while the measured heights
    // do not exceed those floors.
    EXPECT_NE(harness->pixel({ 700, 8 + 30 + 18 + 5 }), ground); // the COLUMNS heading band
    EXPECT_THAT(texts(), ::testing::Contains("idx_tracks_genre"));
}

} // namespace
} // namespace db_client
