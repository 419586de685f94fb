/*
 * Tests the schema tree sidebar: a fixture hosts the tree in a UI harness that routes draws,
 * pointer moves, presses, wheel notches, accessibility queries and control invocations to the
 * tree's free functions, as the workspace would. Every press or invocation becomes a TreeHit that
 * is applied to the tree, and SelectTable hits are recorded in `opened`. Tests check the drawn
 * texts, the toggle/open boundary, scrolling limits, state kept by name across reloads, row
 * counts, accessibility nodes, badge colours, windowing, rendered pixels and keyboard navigation
 * with type-ahead.
 */
#include "schema_tree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kind_badge.hpp"
#include "view_fixture.hpp"
#include "vesk_ui/row_scroll.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {
namespace {

using ::testing::ElementsAre;
using vesk_ui::Point;
using vesk_ui::Rect;

/// The tree in a sidebar-like window, driven as the workspace drives it: presses are hit-tested
/// and applied, and an opened table is recorded where the workspace would ask the session.
class SchemaTreeTest : public ::testing::Test {
protected:
    // Callbacks capture this, and on_draw copies `rect` into the tree before each draw, so a test
    // that changes `rect` sees the change at the next run_frame.
    SchemaTreeTest()
    {
        auto host = std::make_unique<testing::ViewHost>();
        host->on_draw = [this](vesk_ui::DrawContext& context) {
            tree.rect = rect;
            draw(tree, context.text, context.scene, catalog, context.theme);
        };
        host->on_move = [this](Point point) { tree.pointer = point; };
        host->on_press = [this](Point point) { take(hit_test(tree, catalog, point)); };
        host->on_scroll = [this](vesk_ui::Wheel const& wheel) { scroll_by(tree, vesk_ui::rows::wheel_rows(wheel.delta_y)); };
        host->on_accessibility = [this] {
            vesk_ui::AccessNode node;
            node.id = "db.schema-tree";
            node.label = "Schema";
            return std::move(node).with_children(access_nodes(tree, catalog, session_selection));
        };
        // The returned flag reports whether the id named anything; a monostate hit means no
        // control matched.
        host->on_control = [this](std::string_view id) {
            TreeHit const hit = hit_for_control(catalog, id);
            take(hit);
            return !std::holds_alternative<std::monostate>(hit);
        };
        harness.emplace(std::move(host), vesk_ui::Size { 320, 640 });
        // One frame is run up front so rows, header_height and row_height are set before any test
        // reads them.
        harness->run_frame();
    }

    // The hit is applied before the table is recorded, matching the order the workspace uses.
    void take(TreeHit const& hit)
    {
        apply(tree, hit);
        if (auto const* open = std::get_if<tree_hit::SelectTable>(&hit))
            opened.push_back(open->table);
    }

    /// The vertical centre of visible row `index` at the last draw.
    double row_middle(std::size_t index) const
    {
        // Uses the sizes from the last draw; for example index 2 lies at top + header_height + 2.5
        // × row_height. The index counts visible rows, after scrolling.
        return rect.top + tree.header_height + (double(index) + 0.5) * tree.row_height;
    }

    // Searches only the rows drawn last, so a table scrolled out of view reports a failure and
    // yields 0.
    std::size_t index_of_table(std::string_view name) const
    {
        for (std::size_t index = 0; index < tree.rows.size(); ++index) {
            auto const* row = std::get_if<tree_row::Table>(&tree.rows[index]);
            if (row && row->table.table == name)
                return index;
        }
        ADD_FAILURE() << "no row for " << name;
        return 0;
    }

    // The default offset of 100 lands right of the toggle boundary, so it opens rather than
    // toggles; the frame after the click redraws with the new state.
    void click_row(std::size_t index, double x_offset = 100)
    {
        harness->click({ rect.left + x_offset, row_middle(index) });
        harness->run_frame();
    }

    Catalog catalog = testing::sample_catalog();
    SchemaTree tree;
    Rect rect { 12, 40, 292, 620 };
    // Feeds only the accessibility tree's selected state, apart from tree.selected.
    std::optional<TableRef> session_selection;
    std::vector<TableRef> opened;
    std::optional<vesk_ui::testing::Harness> harness;
};

TEST_F(SchemaTreeTest, SampleCatalogShowsMainExpandedWithTheViewFirstAndRowCounts)
{
    // Eight rows: main, the view first, then six tables, each table followed by its row count and
    // preceded by a collapsed marker.
    EXPECT_THAT(harness->scene().texts(),
        ElementsAre("SCHEMA", "↻", "▾", "main", "7", "▸", "◫", "track_catalog", "▸", "▦", "albums", "8", "▸", "▦", "artists",
            "7", "▸", "▦", "customers", "6", "▸", "▦", "genres", "6", "▸", "▦", "invoices", "7", "▸", "▦", "tracks",
            "15"));
    EXPECT_EQ(tree.row_count, 8u);
    // Row height is the measured text height plus 8, but never below 24.
    EXPECT_DOUBLE_EQ(tree.row_height, std::max(harness->text().measure("Ag", 12.5).height + 8, 24.0));
}

TEST_F(SchemaTreeTest, PressLeftOfTheBoundaryTogglesColumnsAndRightOfItOpensTheTable)
{
    std::size_t const albums = index_of_table("albums");
    // Offsets 30 and 31 from the left edge sit on either side of the boundary: 30 toggles the
    // columns, 31 opens the table.
    click_row(albums, 30);
    EXPECT_TRUE(tree.expanded_tables.contains(TableRef { "main", "albums" }));
    EXPECT_TRUE(opened.empty());
    std::vector<std::string> labels;
    // The five rows after albums are its columns, labelled with name, markers and declared type.
    for (auto const& row : tree_window(tree, catalog, albums + 1, 5).rows)
        labels.push_back(std::get<tree_row::Column>(row).label);
    EXPECT_THAT(labels, ElementsAre("album_id  PK  INTEGER", "title ·  TEXT", "artist_id ·  INTEGER",
                            "release_date  DATE", "rating  REAL"));

    click_row(albums, 31);
    EXPECT_THAT(opened, ElementsAre(TableRef { "main", "albums" }));
    EXPECT_EQ(tree.selected, (TableRef { "main", "albums" }));
    EXPECT_TRUE(tree.expanded_tables.contains(TableRef { "main", "albums" })); // opening does not toggle
}

TEST_F(SchemaTreeTest, ColumnPressOpensItsTableAndTheHighlightStaysOnTheTableRow)
{
    std::size_t const artists = index_of_table("artists");
    // Offset 10 expands artists, so artists+1 is its first column and artists+2 its second.
    click_row(artists, 10);
    click_row(artists + 2); // its second column
    EXPECT_THAT(opened, ElementsAre(TableRef { "main", "artists" }));

    vesk_ui::Color const selection = harness->host().theme().colors.selected;
    std::vector<double> highlight_tops;
    // Exactly one fill uses the selection colour, and it sits at the table row's top, not at the
    // pressed column.
    for (auto const& command : harness->scene().commands()) {
        auto const* fill = std::get_if<vesk_ui::scene::FillRect>(&command);
        if (fill && fill->color == selection)
            highlight_tops.push_back(fill->rect.top);
    }
    EXPECT_THAT(highlight_tops, ElementsAre(rect.top + tree.header_height + double(artists) * tree.row_height));
}

TEST_F(SchemaTreeTest, HeaderAndEmptySpaceBelowTheRowsDoNothing)
{
    // No frame runs between these clicks, so each is hit-tested against the same drawn state; main
    // stays the only expanded schema.
    harness->click({ rect.left + 100, rect.top + 5 });
    harness->click({ rect.left + 100, row_middle(tree.row_count + 2) });
    harness->click({ rect.right + 4, row_middle(1) }); // beside the tree
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(tree.expanded_tables.empty());
    EXPECT_EQ(tree.expanded_schemas, (std::set<std::string, std::less<>> { "main" }));
}

// Ten rows (main, seven tables, the two columns of genres) with four visible.
TEST_F(SchemaTreeTest, WheelScrollsThreeRowsANotchWithinTheLastFullPage)
{
    // Expanding genres makes ten rows; the 4.5-row height leaves four whole rows visible, so the
    // last full page starts at 10 − 4 = 6.
    click_row(index_of_table("genres"), 10);
    rect.bottom = rect.top + tree.header_height + 4.5 * tree.row_height;
    harness->run_frame();
    ASSERT_EQ(tree.row_count, 10u);
    Point const inside { rect.left + 50, row_middle(1) };

    tree.scroll = 3;
    // One notch up from 3 moves three rows and stops at 0; one notch down from 5 would reach 8 but
    // stops at 6, whose first row is genre_id.
    harness->wheel(inside, 0, 1);
    EXPECT_EQ(tree.scroll, 0u);
    tree.scroll = 5;
    harness->wheel(inside, 0, -1);
    EXPECT_EQ(tree.scroll, 6u);
    harness->run_frame();
    ASSERT_EQ(tree.rows.size(), 4u);
    EXPECT_EQ(std::get<tree_row::Column>(tree.rows.front()).label, "genre_id  PK  INTEGER");
}

TEST_F(SchemaTreeTest, ExpansionAndSelectionFollowNamesAcrossReloads)
{
    select(tree, { "main", "tracks" });
    Catalog const sample = catalog;
    // A catalog holding only an empty "archive" schema draws it collapsed with a count of 0, yet
    // main's expansion is kept for when it returns.
    catalog = { SchemaInfo { "archive", {} } };
    harness->run_frame();
    EXPECT_THAT(harness->scene().texts(), ElementsAre("SCHEMA", "↻", "▸", "archive", "0"));
    EXPECT_TRUE(tree.expanded_schemas.contains("main"));

    catalog = sample;
    // After reversing, tracks is row 1 under main, and the selection still names it, so state
    // follows names, not positions.
    std::ranges::reverse(catalog.front().tables);
    harness->run_frame();
    EXPECT_EQ(tree.row_count, 8u);
    auto const* first = std::get_if<tree_row::Table>(&tree.rows.at(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->table.table, "tracks");
    EXPECT_EQ(tree.selected, (TableRef { "main", "tracks" }));
}

TEST_F(SchemaTreeTest, AnEstimatedCountIsMarkedOnTheRowAndInItsAccessibleName)
{
    for (auto& table : catalog.front().tables) {
        if (table.name == "tracks") {
            // An estimated count draws abbreviated with "≈"; an unknown count draws nothing, so
            // the next text after genres is the following row's marker.
            table.row_count = 2'134'567;
            table.row_count_is_estimate = true;
        }
        if (table.name == "genres")
            table.row_count.reset();
    }
    harness->run_frame();
    auto const texts = harness->scene().texts();
    auto const tracks = std::ranges::find(texts, "tracks");
    ASSERT_NE(tracks, texts.end());
    ASSERT_NE(tracks + 1, texts.end());
    EXPECT_EQ(*(tracks + 1), "≈2.1M");
    // A count not known yet shows nothing.
    auto const genres = std::ranges::find(texts, "genres");
    ASSERT_NE(genres + 1, texts.end());
    EXPECT_EQ(*(genres + 1), "▸");

    // The accessible description spells the estimate out in full with "about"; a table without a
    // count gets its name alone.
    vesk_ui::AccessNode const window = harness->access_tree();
    EXPECT_EQ(vesk_ui::find_access_node(window, table_control_id({ "main", "tracks" }))->description,
        "tracks, about 2,100,000 rows");
    EXPECT_EQ(vesk_ui::find_access_node(window, table_control_id({ "main", "albums" }))->description, "albums, 8 rows");
    EXPECT_EQ(vesk_ui::find_access_node(window, table_control_id({ "main", "genres" }))->description, "genres");
}

TEST_F(SchemaTreeTest, TheHeaderOffersARefreshControl)
{
    vesk_ui::AccessNode const window = harness->access_tree();
    auto const* refresh = vesk_ui::find_access_node(window, std::string(REFRESH_CONTROL_ID));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->label, "Refresh schema");
    EXPECT_EQ(refresh->role, vesk_ui::AccessRole::Button);
    // The refresh control lies within the header band, and both a point hit and its id yield the
    // Refresh hit.
    EXPECT_TRUE(rect.contains(refresh->rect.center()));
    EXPECT_LT(refresh->rect.bottom, rect.top + tree.header_height + 0.5);
    EXPECT_EQ(hit_test(tree, catalog, refresh->rect.center()), TreeHit(tree_hit::Refresh {}));
    EXPECT_EQ(hit_for_control(catalog, REFRESH_CONTROL_ID), TreeHit(tree_hit::Refresh {}));
}

TEST_F(SchemaTreeTest, AccessibilityNamesSchemasAndTablesAndActivatesThem)
{
    // The selected state comes from session_selection, not tree.selected, so only invoices is
    // marked.
    session_selection = TableRef { "main", "invoices" };
    vesk_ui::AccessNode const window = harness->access_tree();
    vesk_ui::AccessNode const* main = vesk_ui::find_access_node(window, "db.schema:main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->states.expanded, true);
    // Seven children: the view, then the six tables, each labelled by its kind and described by
    // its name.
    ASSERT_EQ(main->children.size(), 7u);
    EXPECT_EQ(main->children[0].label, "View");
    EXPECT_EQ(main->children[0].description, "track_catalog");
    EXPECT_EQ(main->children[1].label, "Table");
    std::string const invoices = table_control_id({ "main", "invoices" });
    // A table id joins schema and table with a NUL byte, 22 bytes in all.
    EXPECT_EQ(invoices, std::string("db.table:main\0invoices", 22));
    EXPECT_TRUE(vesk_ui::find_access_node(window, invoices)->states.selected);
    EXPECT_FALSE(main->children[1].states.selected);

    EXPECT_TRUE(harness->invoke(table_control_id({ "main", "customers" })));
    EXPECT_THAT(opened, ElementsAre(TableRef { "main", "customers" }));
    // A table absent from the catalog, and an id without a table part, match nothing; the schema
    // id toggles main closed and opens nothing.
    EXPECT_FALSE(harness->invoke(table_control_id({ "main", "playlists" })));
    EXPECT_FALSE(harness->invoke("db.table:main"));
    EXPECT_TRUE(harness->invoke("db.schema:main"));
    EXPECT_FALSE(tree.expanded_schemas.contains("main"));
    EXPECT_THAT(opened, ElementsAre(TableRef { "main", "customers" }));
}

// The badge takes the column's own kind, also for a name with a space whose first word names
// another column.
TEST(SchemaTreeBadges, ColumnBadgesUseTheColumnsOwnKind)
{
    // Four columns give four badges in column order; the quoted name "unit price" keeps its own
    // NUMERIC kind instead of taking that of the column named unit.
    Catalog const catalog = testing::catalog_of_script(
        "CREATE TABLE prices (\"unit price\" NUMERIC(10,2), unit TEXT, listed_at DATETIME, photo BLOB);");
    SchemaTree tree;
    tree.rect = { 0, 0, 268, 400 };
    toggle_table(tree, { "main", "prices" });
    // The harness here only supplies text measurement; the tree is drawn directly into a separate
    // scene with the light theme.
    vesk_ui::testing::Harness harness(std::make_unique<testing::ViewHost>(), { 100, 100 });
    vesk_ui::Theme const theme = vesk_ui::Theme::light();
    vesk_ui::Scene scene;
    draw(tree, harness.text(), scene, catalog, theme);

    std::vector<vesk_ui::Color> badges;
    for (auto const& command : scene.commands()) {
        auto const* fill = std::get_if<vesk_ui::scene::FillRect>(&command);
        // Badge fills are picked out by their width equalling the theme's badge size.
        if (fill && fill->rect.width() == theme.metrics.badge_size)
            badges.push_back(fill->color);
    }
    vesk_ui::Colors const& colors = theme.colors;
    EXPECT_THAT(badges, ElementsAre(colors.accent, colors.kind_b, vesk_ui::paint::mix(colors.kind_d, colors.kind_a, 0.5),
                            colors.muted));
    EXPECT_THAT(scene.texts(), ::testing::Contains("unit price  NUMERIC(10,2)"));
    EXPECT_THAT(scene.texts(), ::testing::Contains("$"));
}

/// Two schemas, some tables expanded (one of them in a collapsed schema, one no longer there).
Catalog mixed_catalog()
{
    // Builds a table with `columns` INTEGER columns named c0, c1, and so on.
    auto table = [](std::string name, std::size_t columns) {
        TableInfo info;
        info.name = std::move(name);
        for (std::size_t index = 0; index < columns; ++index)
            info.columns.push_back({ "c" + std::to_string(index), "INTEGER", {}, false, false, ColumnKind::Integer });
        return info;
    };
    return { SchemaInfo { "main", { table("a", 2), table("b", 0), table("c", 3), table("d", 1), table("e", 2) } },
        SchemaInfo { "other", { table("x", 2) } }, SchemaInfo { "public", { table("p", 4), table("q", 1) } } };
}

// Windows are found by skipping whole blocks; every window must equal the same slice of the
// fully flattened tree.
TEST(SchemaTreeRows, EveryWindowIsASliceOfTheWholeTree)
{
    Catalog const catalog = mixed_catalog();
    SchemaTree tree;
    // main is expanded by default and public by this call. Toggling zz (absent) and other.x (in a
    // collapsed schema) adds no rows.
    expand_schema(tree, "public");
    for (TableRef const& table : std::vector<TableRef> {
             { "main", "a" }, { "main", "b" }, { "main", "d" }, { "main", "e" }, { "main", "zz" }, { "other", "x" },
             { "public", "q" } })
        toggle_table(tree, table);

    std::vector<TreeRow> const whole = tree_window(tree, catalog, 0, 1000).rows;
    std::size_t const count = whole.size();
    // main gives 1 + 5 tables + 2 + 0 + 1 + 2 columns = 11, other collapsed gives 1, public gives
    // 1 + 2 + 1 = 4: 16 rows.
    EXPECT_EQ(count, (1 + 5 + 2 + 0 + 1 + 2) + 1 + (1 + 2 + 1));
    // first runs up to count inclusive, so an empty window at the end is checked too.
    for (std::size_t first = 0; first <= count; ++first) {
        for (std::size_t length : { 1u, 3u, 7u, 40u }) {
            TreeWindow const window = tree_window(tree, catalog, first, length);
            std::size_t const end = std::min(count, first + length);
            ASSERT_EQ(window.row_count, count);
            ASSERT_EQ(window.rows,
                std::vector<TreeRow>(whole.begin() + std::ptrdiff_t(first), whole.begin() + std::ptrdiff_t(end)))
                << "first " << first << " length " << length;
        }
    }
}

TEST_F(SchemaTreeTest, SnapshotOfTheSampleDatabase)
{
    // The rect now fills the resized window, so pixel coordinates match tree coordinates.
    rect = { 0, 0, 268, 420 };
    harness->resize({ 268, 420 });
    select(tree, { "main", "albums" });
    toggle_table(tree, { "main", "albums" });
    harness->run_frame();
    // Row indices are looked up after albums was expanded, since its columns push the later tables
    // down.
    harness->move_pointer({ 100, row_middle(index_of_table("tracks")) });
    harness->run_frame();
    ASSERT_TRUE(harness->write_png(testing::snapshot_path("schema-tree.png")));

    vesk_ui::Color const ground = vesk_ui::chrome::shell::panel_ground(harness->host().theme());
    vesk_ui::Color const selected = harness->pixel({ 200, row_middle(index_of_table("albums")) });
    vesk_ui::Color const hovered = harness->pixel({ 200, row_middle(index_of_table("tracks")) });
    EXPECT_GT(selected.b, selected.r); // the accent shows through
    EXPECT_NE(hovered, ground);
    EXPECT_NE(hovered, selected);
    // An unselected, unhovered row shows the plain panel ground.
    EXPECT_EQ(harness->pixel({ 200, row_middle(index_of_table("customers")) }), ground);
}

} // namespace
} // namespace db_client

namespace db_client {
namespace {

// A named key with no character or text.
vesk_ui::KeyPress press(vesk_ui::Key key) { return { key, 0, {}, {}, false }; }
// A single character key carrying its text, with no modifiers.
vesk_ui::KeyPress typed(char letter) { return { vesk_ui::Key::Character, char32_t(letter), std::string(1, letter), {}, false }; }

/// Presses `key` and carries out what it asks, as the workspace does; the hit, or "unhandled".
std::optional<TreeHit> key_into(SchemaTree& tree, Catalog const& catalog, vesk_ui::KeyPress const& key)
{
    // An empty result means the tree left the key unhandled; only a real hit is applied.
    auto hit = press_key(tree, catalog, key);
    if (hit)
        db_client::apply(tree, *hit);
    return hit;
}

TEST(SchemaTreeKeys, ArrowsWalkExpandAndCollapseAndEnterOpensATable)
{
    using vesk_ui::Key;
    Catalog const catalog = testing::sample_catalog();
    SchemaTree tree;
    tree.rect = { 0, 0, 280, 600 };
    TableRef const albums { "main", "albums" };

    // The cursor starts unset, and the first Down lands on row 0 rather than moving past it.
    key_into(tree, catalog, press(Key::Down));
    EXPECT_EQ(tree.cursor, 0u); // the first key lands on the first row
    EXPECT_EQ(key_into(tree, catalog, press(Key::Left)), TreeHit { tree_hit::ToggleSchema { "main" } });
    EXPECT_FALSE(tree.expanded_schemas.contains("main"));
    key_into(tree, catalog, press(Key::Down));
    EXPECT_EQ(tree.cursor, 0u); // nothing below a collapsed lone schema
    key_into(tree, catalog, press(Key::Right));
    EXPECT_TRUE(tree.expanded_schemas.contains("main"));
    // The second Right moves into the expanded schema, to the view on row 1; Down then reaches
    // albums.
    key_into(tree, catalog, press(Key::Right));
    key_into(tree, catalog, press(Key::Down));
    EXPECT_EQ(tree.cursor, 2u); // albums, after the view
    key_into(tree, catalog, press(Key::Right));
    EXPECT_TRUE(tree.expanded_tables.contains(albums));
    key_into(tree, catalog, press(Key::Right));
    EXPECT_EQ(tree.cursor, 3u); // its first column
    // Enter on a column opens the column's table.
    EXPECT_EQ(key_into(tree, catalog, press(Key::Enter)), TreeHit { tree_hit::SelectTable { albums } });
    key_into(tree, catalog, press(Key::Left));
    EXPECT_EQ(tree.cursor, 2u); // out to the table
    key_into(tree, catalog, press(Key::Left));
    EXPECT_FALSE(tree.expanded_tables.contains(albums));
    key_into(tree, catalog, press(Key::Left));
    EXPECT_EQ(tree.cursor, 0u); // out to the schema
    // With albums collapsed again, End lands on tracks, the last row.
    key_into(tree, catalog, press(Key::End));
    TableRef const tracks { "main", "tracks" };
    EXPECT_EQ(key_into(tree, catalog, press(Key::Enter)), TreeHit { tree_hit::SelectTable { tracks } });
    EXPECT_EQ(tree.selected, (TableRef { "main", "tracks" }));

    vesk_ui::KeyPress copy = typed('c');
    copy.modifiers.control = true;
    EXPECT_FALSE(press_key(tree, catalog, copy)); // shortcuts are the workspace's
}

TEST(SchemaTreeKeys, TypingJumpsToTheNextRowByNameAndScrollsItIntoView)
{
    Catalog const catalog = testing::sample_catalog();
    SchemaTree tree;
    // 'G' matches genres, row 5, ignoring case; scroll 3 makes it the last of the three visible
    // rows (3, 4, 5).
    tree.rect = { 0, 0, 280, 26 + 3 * 24 }; // three rows show
    key_into(tree, catalog, typed('G'));
    EXPECT_EQ(tree.cursor, 5u); // genres, whatever the case
    EXPECT_EQ(tree.scroll, 3u);
    key_into(tree, catalog, typed('e'));
    EXPECT_EQ(tree.cursor, 5u); // still genres while its name is typed out
    // Typed letters extend one prefix: "ge" still matches genres, while "gex" matches nothing and
    // leaves the cursor in place.
    key_into(tree, catalog, typed('x'));
    EXPECT_EQ(tree.cursor, 5u); // no row is "gex…": the cursor stays
    tree.type_ahead.clear();
    // With the prefix cleared, the search starts after the cursor, so "t" finds tracks at 7 rather
    // than the view at row 1.
    key_into(tree, catalog, typed('t'));
    EXPECT_EQ(tree.cursor, 7u); // the next "t…" after genres is tracks, not the view above
    // Home scrolls back to the top and also clears the typed prefix.
    key_into(tree, catalog, press(vesk_ui::Key::Home));
    EXPECT_EQ(tree.scroll, 0u);
    EXPECT_TRUE(tree.type_ahead.empty());
}

} // namespace
} // namespace db_client
