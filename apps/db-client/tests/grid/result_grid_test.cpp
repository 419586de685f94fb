/*
 * Drives ResultGrid through a test harness the way the workspace does and checks what it paints.
 * This covers header-click sorting, column widths and the cutting of long texts, alignment and
 * colour by value kind, selection and copying, keyboard and wheel movement, the value panel, paged
 * results, and snapshots. The GridTest fixture routes the harness's draw, move, press and scroll
 * events into free functions that share its result, grid and rect. show replaces the result
 * through set_result and runs a frame, so every later check sees a painted scene.
 */
#include "result_grid.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grid_selection.hpp"
#include "grid_text.hpp"
#include "sample_database.hpp"
#include "view_fixture.hpp"
#include "vesk_ui/row_scroll.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using vesk_ui::Point;
using vesk_ui::Rect;
using vesk_ui::scene::TextRun;

/// A grid in a window, driven as the workspace drives it: a header press toggles the sort, the
/// wheel scrolls rows (horizontally with Shift).
class GridTest : public ::testing::Test {
protected:
    // The handlers capture this; harness is declared last, so it is destroyed before the grid and
    // result its handlers reach.
    GridTest()
    {
        auto host = std::make_unique<testing::ViewHost>();
        host->on_draw = [this](vesk_ui::DrawContext& context) {
            // Each frame places the grid in rect and remeasures row heights before drawing, so a
            // change a test makes to rect takes effect on the next frame.
            place(grid, rect);
            update_heights(grid, context.text);
            draw(grid, context.scene, context.text, context.theme, result);
        };
        host->on_move = [this](Point point) { pointer_moved(grid, point); };
        host->on_press = [this](Point point) {
            // Only a press on a header does anything here; tests select cells by calling
            // select_cell directly.
            if (auto const column = header_hit(grid, point))
                toggle_sort(grid, *column, result);
        };
        // With Shift, each wheel unit scrolls 40 pixels sideways, its sign flipped so that a
        // negative delta scrolls right. Otherwise wheel_rows turns the delta into rows, and the
        // row total lets scroll_rows stop at the last full page.
        host->on_scroll = [this](vesk_ui::Wheel const& wheel) {
            if (wheel.modifiers.shift)
                scroll_horizontally(grid, -40 * wheel.delta_y);
            else
                scroll_rows(grid, vesk_ui::rows::wheel_rows(wheel.delta_y), result.rows.size());
        };
        harness.emplace(std::move(host), vesk_ui::Size { 820, 440 });
    }

    void show(QueryResult shown)
    {
        result = std::move(shown);
        // set_result gets the text measurer to size the columns, and the frame that follows paints
        // the new result.
        set_result(grid, result, harness->text());
        harness->run_frame();
    }

    void click_header(std::size_t column)
    {
        // A header's x is the sum of the widths before it, from the grid's left edge less the
        // horizontal scroll; the click lands 12 pixels in and 5 down, inside that header.
        double left = rect.left - grid.horizontal_scroll;
        for (std::size_t index = 0; index < column; ++index)
            left += grid.widths[index];
        harness->click({ left + 12, rect.top + 5 });
        harness->run_frame();
    }

    std::vector<TextRun const*> runs() const
    {
        std::vector<TextRun const*> found;
        for (auto const& command : harness->scene().commands()) {
            if (auto const* run = std::get_if<TextRun>(&command))
                found.push_back(run);
        }
        return found;
    }

    TextRun const* run_of(std::string_view text) const
    {
        for (TextRun const* run : runs()) {
            if (run->text == text)
                return run;
        }
        ADD_FAILURE() << "no text " << text;
        return nullptr;
    }

    /// The painted texts without the header labels.
    std::vector<std::string> cell_texts() const
    {
        // Header labels are painted first, one per column, so dropping that many texts leaves the
        // cells; min keeps a scene with fewer texts than columns from being overrun.
        std::vector<std::string> texts = harness->scene().texts();
        texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(std::min(texts.size(), result.columns.size())));
        return texts;
    }

    QueryResult result;
    ResultGrid grid;
    Rect rect { 10, 10, 810, 430 };
    // Optional so that it can be built in the constructor body once its handlers are set.
    std::optional<vesk_ui::testing::Harness> harness;
};

struct SortCase {
    char const* name;
    char const* sql;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
};

class GridSortClicks : public GridTest, public ::testing::WithParamInterface<SortCase> { };

// Clicks cycle between two directions only: ascending, descending, then ascending again, never
// back to unsorted, and the header label carries the arrow.
TEST_P(GridSortClicks, HeaderClicksSortAscendingThenDescendingThenAscending)
{
    auto const& c = GetParam();
    show(testing::sample_result(c.sql));
    click_header(0);
    EXPECT_EQ(harness->scene().texts().front(), "column1 ▲");
    EXPECT_THAT(cell_texts(), ElementsAreArray(c.ascending));
    click_header(0);
    EXPECT_EQ(harness->scene().texts().front(), "column1 ▼");
    EXPECT_THAT(cell_texts(), ElementsAreArray(c.descending));
    click_header(0);
    EXPECT_THAT(cell_texts(), ElementsAreArray(c.ascending));
}

INSTANTIATE_TEST_SUITE_P(ResultGrid, GridSortClicks,
    ::testing::Values(SortCase { "numbers", "VALUES (10), (NULL), (9)", { "NULL", "9", "10" }, { "10", "9", "NULL" } },
        SortCase { "texts", "VALUES ('b'), ('A'), ('a')", { "A", "a", "b" }, { "b", "A", "a" } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(GridTest, SortingKeepsTheFirstVisibleRowAndANewResultComesInServerOrder)
{
    // The body is sized for five and a half 26-pixel rows under a 30-pixel header; one wheel unit
    // down then scrolls three rows.
    rect.bottom = rect.top + 30 + 5.5 * 26;
    show(testing::sample_result("SELECT track_id, name FROM tracks ORDER BY track_id"));
    harness->wheel({ 300, 200 }, 0, -1);
    ASSERT_EQ(grid.first_row, 3u);
    // Sorting by name keeps first_row at 3, so the fourth name in sort order is at the top, and
    // cell_texts index 1 is that name.
    click_header(1);
    EXPECT_EQ(grid.first_row, 3u);
    EXPECT_EQ(cell_texts().at(1), "Glass Elevator"); // the fourth name in alphabetical order

    // Sorted descending by name, then a query that orders by name ascending itself.
    click_header(1);
    // A new result clears both the sort and the scroll: the header shows its plain label, and
    // order is the identity.
    show(testing::sample_result("SELECT track_id, name FROM tracks ORDER BY name ASC"));
    EXPECT_EQ(grid.first_row, 0u);
    EXPECT_EQ(grid.sort, std::nullopt);
    EXPECT_EQ(harness->scene().texts().at(1), "name");
    EXPECT_TRUE(std::ranges::is_sorted(grid.order));
    EXPECT_EQ(cell_texts().at(1), cell_display_text(result.rows.at(0).at(1)));
}

TEST_F(GridTest, CellsLongerThanSixtyCharactersShowFiftySevenAndAnEllipsis)
{
    // hex(zeroblob(61)) is 61 pairs of zeros, each replaced by an i. The 61 i's are cut to 57 plus
    // an ellipsis, while 60 show whole.
    show(testing::sample_result("SELECT replace(hex(zeroblob(61)), '00', 'i') AS a_column_wide_enough_for_sixty_characters_of_text "
                                "UNION ALL SELECT replace(hex(zeroblob(60)), '00', 'i')"));
    EXPECT_THAT(cell_texts(), ElementsAre(std::string(57, 'i') + "…", std::string(60, 'i')));
}

TEST_F(GridTest, WidthsComeFromTheHeaderAndTheFirstSixtyRows)
{
    std::string const long_name(80, 'n');
    // Sixty-one rows: wide is 200 characters in every row, the third column's name is 80
    // characters, and late is long only in row 61, past the sixty rows that are measured.
    show(testing::sample_result("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 61) "
                                "SELECT i AS id, replace(hex(zeroblob(200)), '00', 'w') AS wide, 1 AS "
        + long_name + ", CASE WHEN i = 61 THEN replace(hex(zeroblob(40)), '00', 'w') ELSE 'x' END AS late FROM n"));
    auto const& text = harness->text();
    ASSERT_EQ(grid.widths.size(), 4u);
    // A column of short values gets 70, as late does, and the cut text of the wide column, not its
    // 200 characters, sizes it at 360.
    EXPECT_EQ(grid.widths[0], 70);
    EXPECT_EQ(grid.widths[1], 360);
    // The header is sized by its label, cut as a value would be.
    std::string const label = std::string(57, 'n') + "…";
    // The header label is cut to 57 characters plus an ellipsis, and the width is that label's
    // measured width plus 36 to 40 pixels.
    EXPECT_GE(grid.widths[2], text.measure(label, GRID_TEXT_SIZE).width + 36);
    EXPECT_GT(grid.widths[2], 360);
    EXPECT_LT(grid.widths[2], text.measure(label, GRID_TEXT_SIZE).width + 40);
    EXPECT_EQ(grid.widths[3], 70); // its long value is in row 61
}

TEST_F(GridTest, TheWidestCellOfAColumnShowsWhole)
{
    // The column must be at least the widest cell's measured width plus 20, so no cell in it is
    // cut.
    show(testing::sample_result("SELECT name AS n FROM artists UNION ALL SELECT 'AVATAR Ty To WAVY fi ffl'"));
    EXPECT_THAT(cell_texts(), ::testing::Each(::testing::Not(::testing::HasSubstr("…"))));
    EXPECT_GE(grid.widths[0], harness->text().measure("AVATAR Ty To WAVY fi ffl", GRID_TEXT_SIZE).width + 20);
}

TEST_F(GridTest, ResultsWithoutColumnsShowOneLineAndNothingElse)
{
    // A statement without rows paints only a status line. A row-returning result with no columns
    // paints another line, 16 pixels in from the corner, with no clip or frame.
    show(testing::sample_result("CREATE TABLE notes (body TEXT)"));
    EXPECT_THAT(harness->scene().texts(), ElementsAre("Statement executed."));
    QueryResult no_columns;
    no_columns.returns_rows = true;
    show(no_columns);
    EXPECT_THAT(harness->scene().texts(), ElementsAre("Query returned no columns."));
    EXPECT_EQ(run_of("Query returned no columns.")->origin, (Point { rect.left + 16, rect.top + 16 }));
    for (auto const& command : harness->scene().commands()) {
        EXPECT_FALSE(std::holds_alternative<vesk_ui::scene::PushClip>(command));
        EXPECT_FALSE(std::holds_alternative<vesk_ui::scene::StrokeRect>(command));
    }
}

TEST_F(GridTest, NumbersAreRightAlignedAndTintedAndNullsDimmed)
{
    // Numbers of either type are right-aligned 10 pixels inside their column and mixed 25% toward
    // kind_d, while NULL is muted. Plain text is left-aligned 10 pixels in and centred vertically
    // in the first row.
    show(testing::sample_result("SELECT 42 AS answer, NULL AS missing, 'plain' AS word, 2.5 AS ratio"));
    vesk_ui::Colors const& colors = harness->host().theme().colors;
    TextRun const* answer = run_of("42");
    ASSERT_NE(answer, nullptr);
    double const answer_right = rect.left + grid.widths[0] - 10;
    EXPECT_NEAR(answer->origin.x + harness->text().measure("42", GRID_TEXT_SIZE).width, answer_right, 1e-9);
    EXPECT_EQ(answer->color, vesk_ui::paint::mix(colors.text, colors.kind_d, 0.25));
    EXPECT_EQ(run_of("2.5")->color, answer->color);
    EXPECT_EQ(run_of("NULL")->color, colors.muted);
    TextRun const* word = run_of("plain");
    EXPECT_EQ(word->color, colors.text);
    EXPECT_EQ(word->origin.x, rect.left + grid.widths[0] + grid.widths[1] + 10);
    EXPECT_NEAR(word->origin.y + harness->text().line_metrics(GRID_TEXT_SIZE).height / 2,
        rect.top + grid.header_height + grid.row_height / 2, 1e-9);
}

TEST_F(GridTest, DecimalColumnsAreRightAlignedTintedAndSortedByValue)
{
    QueryResult decimals;
    decimals.returns_rows = true;
    decimals.columns = { "price", "code" };
    // The same strings sit in a Decimal column and a Cell column; only the Decimal one is
    // right-aligned, tinted and sorted by value.
    decimals.kinds = { ValueKind::Decimal, ValueKind::Cell };
    for (char const* price : { "100.00", "1.25", "10.00", "0.00" })
        decimals.rows.push_back({ std::string(price), std::string(price) });
    show(decimals);
    vesk_ui::Colors const& colors = harness->host().theme().colors;
    TextRun const* price = nullptr;
    TextRun const* code = nullptr;
    // The first 1.25 painted is taken as the price and the second as the code.
    for (TextRun const* run : runs()) {
        if (run->text == "1.25")
            (price ? code : price) = run;
    }
    ASSERT_TRUE(price && code);
    EXPECT_NEAR(price->origin.x + harness->text().measure("1.25", GRID_TEXT_SIZE).width, rect.left + grid.widths[0] - 10, 1e-9);
    EXPECT_EQ(price->color, vesk_ui::paint::mix(colors.text, colors.kind_d, 0.25));
    EXPECT_EQ(code->origin.x, rect.left + grid.widths[0] + 10);
    EXPECT_EQ(code->color, colors.text);
    click_header(0);
    // Each row's price and code are equal, so each value appears twice running in sort order.
    EXPECT_THAT(cell_texts(), ElementsAre("0.00", "0.00", "1.25", "1.25", "10.00", "10.00", "100.00", "100.00"));
}

TEST_F(GridTest, NamesAndValuesAreCutAndShowTheirHiddenCharacters)
{
    QueryResult odd;
    odd.returns_rows = true;
    // A million-character name, a right-to-left override and a line feed: long names and values
    // are cut to 57 characters plus an ellipsis, bidi controls are shown as ‹U+…›, and a line
    // break, CRLF included, is shown as one ↵.
    odd.columns = { std::string(1'000'000, 'n'), "rtl\u202Egnp.exe", "two\nlines" };
    odd.rows.push_back({ std::string(1 << 20, 'v'), std::string("a\r\nb"), std::string("x\u2067y") });
    show(odd);
    EXPECT_THAT(harness->scene().texts(),
        ElementsAre(std::string(57, 'n') + "…", "rtl‹U+202E›gnp.exe", "two↵lines", std::string(57, 'v') + "…", "a↵b",
            "x‹U+2067›y"));
    EXPECT_LT(grid.widths[0], harness->text().measure(std::string(57, 'n') + "…", GRID_TEXT_SIZE).width + 40);
    // The cut is made only for display; the result still holds the whole name.
    EXPECT_EQ(odd.columns[0].size(), 1'000'000u); // the result keeps the whole name
}

// Every cell's text names its own place, r<row>c<column>, so a painted text tells which cell it
// came from.
QueryResult generated_result(std::size_t rows, std::size_t columns)
{
    QueryResult result;
    result.returns_rows = true;
    for (std::size_t column = 0; column < columns; ++column)
        result.columns.push_back("column_" + std::to_string(column));
    for (std::size_t row = 0; row < rows; ++row) {
        Row cells;
        for (std::size_t column = 0; column < columns; ++column)
            cells.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
        result.rows.push_back(std::move(cells));
    }
    return result;
}

// Builds a key press; character is set only for Key::Character presses such as Ctrl+C.
vesk_ui::KeyPress key_press(vesk_ui::Key key, bool shift = false, char32_t character = 0, bool control = false)
{
    vesk_ui::KeyPress press;
    press.key = key;
    press.character = character;
    press.modifiers.shift = shift;
    press.modifiers.control = control;
    return press;
}

TEST_F(GridTest, CopyingARectangleGivesExactTabSeparatedValues)
{
    QueryResult values;
    values.returns_rows = true;
    values.columns = { "id", "note", "ratio", "extra" };
    values.rows.push_back({ std::int64_t(1), std::string("plain"), 989.6790479175402, std::string("x") });
    values.rows.push_back({ std::int64_t(2), NullCell {}, 1e-7, std::string("y") });
    values.rows.push_back({ std::int64_t(3), std::string("tab\there \"and\"\nline"), 0.1, std::string("z") });
    show(values);

    // Click the first row's note, Shift+click the third row's ratio: three rows by two columns.
    auto const centre = [&](std::size_t row, std::size_t column) {
        double left = rect.left;
        for (std::size_t index = 0; index < column; ++index)
            left += grid.widths[index];
        // The centre of a cell in the unscrolled grid: column widths summed from rect.left, and
        // rows counted below the header.
        return Point { left + grid.widths[column] / 2, rect.top + grid.header_height + (double(row) + 0.5) * grid.row_height };
    };
    ASSERT_EQ(cell_hit(grid, centre(0, 1)), (CellPosition { 0, 1 }));
    // A plain select sets the anchor and a Shift select moves the focus, spanning rows 0 to 2 and
    // columns 1 and 2.
    select_cell(grid, *cell_hit(grid, centre(0, 1)), false);
    select_cell(grid, *cell_hit(grid, centre(2, 2)), true);
    // Cells are separated by tabs and rows by line feeds, and NULL copies as nothing. Doubles keep
    // full precision (989.6790479175402, 1e-7), and a cell holding a tab, quote or line feed is
    // quoted with its quotes doubled.
    EXPECT_EQ(selection_text(grid, values, false), "plain\t989.6790479175402\n\t1e-7\n\"tab\there \"\"and\"\"\nline\"\t0.1");
    EXPECT_EQ(selection_text(grid, values, true),
        "note\tratio\nplain\t989.6790479175402\n\t1e-7\n\"tab\there \"\"and\"\"\nline\"\t0.1");
    // Ctrl+C asks the caller to copy, and Ctrl+Shift+C to copy with the header line.
    EXPECT_EQ(grid_key(grid, key_press(vesk_ui::Key::Character, false, U'c', true), values), GridKeyOutcome::Copy);
    EXPECT_EQ(grid_key(grid, key_press(vesk_ui::Key::Character, true, U'c', true), values), GridKeyOutcome::CopyWithHeader);

    // A sort changes which rows a display rectangle holds; the copy follows what is shown.
    click_header(0);
    // Two clicks sort id descending, so display row 0 holds id 3 and the copy gives 3.
    click_header(0);
    select_cell(grid, { 0, 0 }, false);
    EXPECT_EQ(selection_text(grid, values, false), "3");
    harness->run_frame();
    // A point two pixels into the header is no cell.
    EXPECT_EQ(cell_hit(grid, { rect.left + 1, rect.top + 2 }), std::nullopt); // the header
}

TEST_F(GridTest, KeysMoveAndExtendTheSelectionAndScrollToIt)
{
    // Four whole rows fit with half a row left over.
    rect.bottom = rect.top + 30 + 4.5 * 26;
    show(generated_result(50, 30));
    ASSERT_EQ(visible_rows(grid), 4u);
    // Arrow keys do nothing until a cell is selected.
    EXPECT_EQ(grid_key(grid, key_press(vesk_ui::Key::Down), result), GridKeyOutcome::Ignored); // nothing selected yet
    select_cell(grid, { 0, 0 }, false);
    grid_key(grid, key_press(vesk_ui::Key::Down), result);
    grid_key(grid, key_press(vesk_ui::Key::Right, true), result);
    grid_key(grid, key_press(vesk_ui::Key::Down, true), result);
    EXPECT_EQ(selection_text(grid, result, false), "r1c0\tr1c1\nr2c0\tr2c1");
    // PageDown moves the focus one page of four rows, from row 2 to row 6, and scrolls so that row
    // 6 is the last whole visible row, which leaves first_row at 3.
    grid_key(grid, key_press(vesk_ui::Key::PageDown), result);
    EXPECT_EQ(grid.selection->focus, (CellPosition { 6, 1 }));
    EXPECT_EQ(grid.first_row, 3u); // the focus row is the last whole visible row
    // End goes to the last column and scrolls fully right.
    grid_key(grid, key_press(vesk_ui::Key::End), result);
    EXPECT_EQ(grid.selection->focus, (CellPosition { 6, 29 }));
    EXPECT_NEAR(grid.horizontal_scroll, total_width(grid) - rect.width(), 1e-9);
    // Ctrl+Home goes to the first row and keeps the column.
    grid_key(grid, key_press(vesk_ui::Key::Home, false, 0, true), result);
    EXPECT_EQ(grid.selection->focus, (CellPosition { 0, 29 }));
    EXPECT_EQ(grid.first_row, 0u);
    grid_key(grid, key_press(vesk_ui::Key::Up), result); // stays in the first row
    EXPECT_EQ(grid.selection->focus, (CellPosition { 0, 29 }));
    // Ctrl+A selects everything, anchoring at the top-left cell with the focus at the bottom-right
    // one.
    EXPECT_EQ(grid_key(grid, key_press(vesk_ui::Key::Character, false, U'a', true), result), GridKeyOutcome::Moved);
    EXPECT_EQ(grid.selection->anchor, (CellPosition { 0, 0 }));
    EXPECT_EQ(grid.selection->focus, (CellPosition { 49, 29 }));
    // A new result drops the selection.
    show(generated_result(2, 2));
    EXPECT_EQ(grid.selection, std::nullopt);
}

TEST_F(GridTest, TheValuePanelShowsTheWholeValueAndSaysWhenItWasCut)
{
    QueryResult values;
    values.returns_rows = true;
    values.columns = { "id", "document" };
    // 1e400 does not fit a double, and the panel must still show it as written.
    values.rows.push_back({ std::int64_t(1), std::string(R"({"name":"Ada","tags":["x",1e400],"ok":true})") });
    values.rows.push_back({ std::int64_t(2), make_text_cell(std::string(TEXT_VALUE_LIMIT + 500, 'w')) });
    show(values);
    select_cell(grid, { 0, 1 }, false);
    // grid_key opens the panel itself; place then divides rect between the grid and the panel on
    // its right.
    EXPECT_EQ(grid_key(grid, key_press(vesk_ui::Key::Space), values), GridKeyOutcome::TogglePanel);
    place(grid, rect);
    harness->run_frame();
    ASSERT_TRUE(grid.panel_open);
    EXPECT_LT(grid.rect.right, grid.panel_rect.left + 1e-9);
    EXPECT_EQ(grid.panel_rect.right, rect.right);
    auto const texts = harness->scene().texts();
    auto const has = [&](std::string const& text) { return std::ranges::find(texts, text) != texts.end(); };
    EXPECT_THAT(texts, ::testing::Contains(::testing::HasSubstr("JSON")));
    EXPECT_TRUE(has(R"("name")") && has(R"("Ada")") && has("1e400") && has("true"));
    // A whole value shows no cut notice.
    EXPECT_FALSE(has("Cut at 16 KiB: the database holds more; shown is its beginning."));

    // The panel follows the selection: the next row's value was cut at the text limit.
    grid_key(grid, key_press(vesk_ui::Key::Down), values);
    harness->run_frame();
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains(::testing::HasSubstr("Cut at 16 KiB")));
    // The second row's text was made longer than TEXT_VALUE_LIMIT, so it is reported as 16384
    // characters, with the cut notice.
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("text · 16384 characters"));
    grid_key(grid, key_press(vesk_ui::Key::Space), values);
    place(grid, rect);
    EXPECT_FALSE(grid.panel_open);
    // After place, the closed panel hands the whole rect back to the grid.
    EXPECT_EQ(grid.rect, rect);
}

TEST_F(GridTest, SnapshotsOfASelectionTheValuePanelAndADecimalColumn)
{
    // The grid fills a 900 by 300 window for these snapshots.
    rect = { 0, 0, 900, 300 };
    harness->resize({ 900, 300 });
    QueryResult values = testing::sample_result(
        "SELECT invoice_id, total, CASE invoice_id % 3 WHEN 0 THEN '{\"lines\":[{\"sku\":\"A-' || invoice_id || "
        "'\",\"qty\":2,\"gift\":false}],\"note\":null}' ELSE 'plain note ' || invoice_id END AS details "
        "FROM invoices ORDER BY invoice_id LIMIT 8");
    // The sample database reports total as Decimal, so the snapshot shows that column's decimal
    // styling.
    ASSERT_EQ(values.kinds.at(1), ValueKind::Decimal);
    show(values);
    select_cell(grid, { 1, 0 }, false);
    select_cell(grid, { 3, 1 }, true);
    harness->run_frame();
    ASSERT_TRUE(harness->write_png(testing::snapshot_path("result-grid-selection.png")));
    select_cell(grid, { 2, 2 }, false);
    // The panel has no rect to draw in until place runs after toggle_panel.
    toggle_panel(grid);
    place(grid, rect);
    harness->run_frame();
    ASSERT_TRUE(harness->write_png(testing::snapshot_path("result-grid-value-panel.png")));
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains(R"("sku")"));
}

// Ten rows with four visible.
TEST_F(GridTest, WheelScrollsWithinTheLastFullPageAndThePointerHoversARow)
{
    rect.bottom = rect.top + 30 + 4.5 * 26;
    show(testing::sample_result("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) SELECT i FROM n"));
    ASSERT_EQ(visible_rows(grid), 4u);
    // One wheel unit up moves three rows back, from row 3 to row 0.
    grid.first_row = 3;
    harness->wheel({ 100, 100 }, 0, 1);
    EXPECT_EQ(grid.first_row, 0u);
    // One unit down from row 5 would reach 8, but with ten rows and four visible the last full
    // page starts at 6.
    grid.first_row = 5;
    harness->wheel({ 100, 100 }, 0, -1);
    EXPECT_EQ(grid.first_row, 6u);

    // One and a half rows below the header is display row 1, which is row 7 with first_row at 6.
    harness->move_pointer({ 100, rect.top + grid.header_height + 1.5 * grid.row_height });
    EXPECT_EQ(grid.hover, 7u);
    harness->run_frame();
    // The hover band is hover_ink at alpha 18; exactly one is painted, over the second visible
    // row.
    vesk_ui::Color const hover_band = vesk_ui::paint::with_alpha(harness->host().theme().colors.hover_ink, 18);
    int bands = 0;
    for (auto const& command : harness->scene().commands()) {
        auto const* fill = std::get_if<vesk_ui::scene::FillRect>(&command);
        if (fill && fill->color == hover_band) {
            ++bands;
            EXPECT_EQ(fill->rect.top, rect.top + grid.header_height + grid.row_height);
        }
    }
    EXPECT_EQ(bands, 1);
    // A point in the half-visible fifth row hovers nothing.
    harness->move_pointer({ 100, rect.top + grid.header_height + 4.2 * grid.row_height }); // the partial row
    EXPECT_EQ(grid.hover, std::nullopt);
}

TEST_F(GridTest, OnlyTheVisibleCellsAreDrawnAndHorizontalScrollMovesTheHeaders)
{
    // A thousand rows by three hundred columns: only the visible cells and their headers are
    // painted.
    show(generated_result(1000, 300));
    std::size_t const columns = visible_columns(grid).size();
    EXPECT_LT(columns, 12u);
    // One header plus one cell per visible row in each visible column.
    EXPECT_EQ(harness->scene().texts().size(), columns * (visible_rows(grid) + 1));

    vesk_ui::Modifiers shift;
    shift.shift = true;
    // A large Shift wheel clamps the horizontal scroll to its range, the total width less the
    // view's width.
    harness->wheel({ 100, 100 }, 0, -1000, shift);
    double const range = total_width(grid) - rect.width();
    EXPECT_EQ(grid.horizontal_scroll, range);
    // click_header allows for the scroll, so the press hits the last column's header.
    click_header(299);
    EXPECT_EQ(grid.sort, 299u);
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("column_299 ▲"));
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("r0c299"));
    click_header(299);
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("r999c299"));
    vesk_ui::Color const muted = harness->host().theme().colors.muted;
    // The first muted fill is the scroll thumb, which must end at the grid's right edge when
    // scrolled fully right.
    auto const thumb = std::ranges::find_if(harness->scene().commands(), [&](auto const& command) {
        auto const* fill = std::get_if<vesk_ui::scene::FillRect>(&command);
        return fill && fill->color == muted;
    });
    ASSERT_NE(thumb, harness->scene().commands().end());
    EXPECT_NEAR(std::get<vesk_ui::scene::FillRect>(*thumb).rect.right, rect.right, 1e-9);
}

TEST_F(GridTest, APagedTableScrollsOverAllItsRowsAndDrawsThoseNotInHandAsPlaceholders)
{
    constexpr std::size_t total = 2'000'000;
    // The rows in hand: the last page, whose rows are named by their place in the page.
    result = generated_result(100, 3);
    set_result(grid, result, harness->text());
    // The 100 rows in hand start at display row total − 100 of two million; display rows outside
    // that range have no row behind them.
    set_paged_rows(grid, result, PagedRows { total, total - 100 }, harness->text());
    harness->run_frame();
    // Only the three header labels are texts, since the top rows are not in hand.
    EXPECT_EQ(display_row_count(grid), total);
    // The top of the table is not in hand: only the headers are written, and a bar per cell.
    EXPECT_EQ(harness->scene().texts().size(), 3u);

    // Ctrl+End scrolls to the last page, which is the page in hand.
    ASSERT_TRUE(scroll_to_row_edge(grid, key_press(vesk_ui::Key::End, false, 0, true)));
    harness->run_frame();
    std::size_t const visible = visible_rows(grid);
    EXPECT_EQ(grid.first_row, total - visible);
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("r99c0"));
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("r" + std::to_string(100 - visible) + "c0"));
    // displayed_row maps the last display row to the last row in hand, and a row just before the
    // page to nullptr.
    EXPECT_EQ(displayed_row(grid, result, total - 1), &result.rows.back());
    EXPECT_EQ(displayed_row(grid, result, total - 101), nullptr);
    // End without Ctrl does not scroll rows.
    EXPECT_FALSE(scroll_to_row_edge(grid, key_press(vesk_ui::Key::End)));

    // The scroll bar's track maps the pointer's place to the place in the table.
    auto const track = row_scrollbar_track(grid);
    ASSERT_TRUE(track);
    // The track's middle maps to the middle of the scroll range, within one row.
    EXPECT_TRUE(scroll_to_track_point(grid, { track->center().x, track->top + track->height() / 2 }));
    EXPECT_NEAR(double(grid.first_row), double(total - visible) / 2, 1.0);
    // A point left of the track misses it and scrolls nothing.
    EXPECT_FALSE(scroll_to_track_point(grid, { rect.left + 20, track->top + 10 }));
    EXPECT_TRUE(scroll_to_row_edge(grid, key_press(vesk_ui::Key::Home, false, 0, true)));
    EXPECT_EQ(grid.first_row, 0u);

    // A result that is not paged has no vertical bar and ends at its last row.
    show(generated_result(100, 3));
    // Without paging there is no vertical bar, and the row count is simply the rows in hand.
    EXPECT_FALSE(row_scrollbar_track(grid));
    EXPECT_EQ(display_row_count(grid), 100u);
}

TEST_F(GridTest, SnapshotOfTheFirstQuery)
{
    rect = { 0, 0, 640, 260 };
    harness->resize({ 640, 260 });
    // Sorted by the fourth column with the pointer over the third row, so the snapshot shows the
    // arrow, the stripes and the hover.
    show(testing::sample_result(FIRST_QUERY));
    click_header(3);
    harness->move_pointer({ 300, grid.header_height + 2.5 * grid.row_height });
    harness->run_frame();
    ASSERT_TRUE(harness->write_png(testing::snapshot_path("result-grid.png")));

    vesk_ui::Theme const& theme = harness->host().theme();
    // Samples the header fill, then the first row's plain surface, the striped second row and the
    // hovered third row, each darker in red than the one before.
    EXPECT_EQ(harness->pixel({ 200, 4 }), header_fill(theme));
    vesk_ui::Color const plain = harness->pixel({ 300, grid.header_height + 0.2 * grid.row_height });
    vesk_ui::Color const striped = harness->pixel({ 300, grid.header_height + 1.2 * grid.row_height });
    vesk_ui::Color const hovered = harness->pixel({ 300, grid.header_height + 2.2 * grid.row_height });
    EXPECT_EQ(plain, theme.colors.surface);
    EXPECT_LT(striped.r, plain.r);
    EXPECT_LT(hovered.r, striped.r);
}

} // namespace
} // namespace db_client
