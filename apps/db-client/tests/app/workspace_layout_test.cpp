/*
 * Checks the pure layout functions on fixed numbers: the height of the connections section, an
 * editor height held between three lines and the space available, where the sidebar docks or lies
 * over the content, how the query page stacks, and how the results header splits between text and
 * export button. The parameterised suites name each test after its case's name field.
 */
#include "workspace_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace db_client::app {
namespace {

using vesk_ui::Rect;

TEST(WorkspaceLayout, ConnectionsSectionGrowsWithTheConnections)
{
    // These two points fix the growth: three connections add 80 to the 130 an empty list takes.
    EXPECT_EQ(connections_section_height(0), 130);
    EXPECT_EQ(connections_section_height(3), 210);
}

struct HeightCase {
    char const* name;
    double available;
    std::optional<double> manual;
    double content;
    double expected;
};

class EditorHeight : public testing::TestWithParam<HeightCase> { };

TEST_P(EditorHeight, StaysWithinItsLimits)
{
    HeightCase const& c = GetParam();
    // With a line height of 20, three lines are 60, the floor for empty text or a manual height of
    // 0; 100 of text lays out at 140. The available height caps everything, the three-line floor
    // included, so 20 available gives 20 and 0 gives 0.
    EXPECT_DOUBLE_EQ(editor_height(c.available, c.manual, c.content, 20), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorHeight,
    testing::Values(HeightCase { "follows_the_text", 400, std::nullopt, 100, 140 },
        HeightCase { "never_less_than_three_lines", 400, std::nullopt, 0, 60 },
        HeightCase { "three_lines_give_way_to_the_available_height", 20, std::nullopt, 300, 20 },
        HeightCase { "manual_above_available_lays_out_at_available", 200, 500, 0, 200 },
        HeightCase { "manual_zero_is_raised_to_three_lines", 200, 0, 0, 60 },
        HeightCase { "nothing_available", 0, std::nullopt, 100, 0 }),
    [](auto const& info) { return std::string(info.param.name); });

// The window is 800 tall with three connections; slide is set equal to reveal, so the sidebar is
// either fully shown or fully hidden.
LayoutInput window_of(double width, double reveal = 1)
{
    LayoutInput input;
    input.window = { 0, 0, width, 800 };
    input.reveal = reveal;
    input.slide = reveal;
    input.connection_count = 3;
    return input;
}

TEST(WorkspaceLayout, DocksTheSidebarFrom820AndLaysItOverTheContentBelow)
{
    // 820 is the narrowest width that docks the 268-wide sidebar beside the content. At 819 the
    // sidebar keeps its size, but the content takes the whole window and a scrim covers it.
    WorkspaceRects const wide = lay_out_workspace(window_of(820));
    EXPECT_EQ(wide.sidebar, (Rect { 0, 0, 268, 800 }));
    EXPECT_EQ(wide.content.left, 268);
    EXPECT_TRUE(wide.scrim.is_empty());

    WorkspaceRects const narrow = lay_out_workspace(window_of(819));
    EXPECT_EQ(narrow.sidebar, (Rect { 0, 0, 268, 800 }));
    EXPECT_EQ(narrow.content, (Rect { 0, 0, 819, 800 }));
    EXPECT_EQ(narrow.scrim, narrow.window);

    // A reveal of 0 moves the sidebar fully off to the left, with its right edge at 0, and drops
    // the scrim; at 1280 a hidden sidebar leaves the content the full width.
    WorkspaceRects const hidden = lay_out_workspace(window_of(819, 0));
    EXPECT_EQ(hidden.sidebar.right, 0);
    EXPECT_TRUE(hidden.scrim.is_empty());
    EXPECT_EQ(lay_out_workspace(window_of(1280, 0)).content.left, 0);
}

TEST(WorkspaceLayout, QueryPageStacksEditorDividerHeaderAndResults)
{
    LayoutInput input = window_of(1280);
    input.editor_content_height = 100;
    WorkspaceRects const rects = lay_out_workspace(input);
    EXPECT_EQ(rects.schema_tree.top, 210);
    // The page starts 38 + 40 down and is inset 8 on each side, from 268 + 8 to 1280 - 8. The
    // editor is 140 tall for 100 of text, the divider 10, the results header 26, and the results
    // run down to 792, 8 above the window's bottom.
    double const top = 38 + 40;
    EXPECT_EQ(rects.editor, (Rect { 276, top, 1272, top + 140 }));
    EXPECT_EQ(rects.divider, (Rect { 276, top + 140, 1272, top + 150 }));
    EXPECT_EQ(rects.results_header, (Rect { 276, top + 150, 1272, top + 176 }));
    EXPECT_EQ(rects.results, (Rect { 276, top + 176, 1272, 792 }));
    EXPECT_TRUE(rects.data_grid.is_empty());

    // On the Data tab the grid takes the whole area from the editor's top down to 792, and the
    // editor gets an empty rectangle.
    input.tab = ResultsTab::Data;
    WorkspaceRects const data = lay_out_workspace(input);
    EXPECT_EQ(data.data_grid, (Rect { 276, top, 1272, 792 }));
    EXPECT_TRUE(data.editor.is_empty());
}

struct HeaderCase {
    char const* name;
    double header_width;
    std::optional<double> button_width;
    bool has_button;
};

class ResultsHeaderSplit : public testing::TestWithParam<HeaderCase> { };

TEST_P(ResultsHeaderSplit, ExportButtonNeverCoversTheText)
{
    HeaderCase const& c = GetParam();
    // The header is 26 tall; its text starts 4 in, at 12, and a button keeps 3 clear of the
    // header's top and bottom, at 203 to 223.
    Rect const header { 8, 200, 8 + c.header_width, 226 };
    ResultsHeaderParts const parts = split_results_header(header, c.button_width);
    EXPECT_EQ(parts.text.left, 12);
    EXPECT_EQ(parts.export_button.is_empty(), !c.has_button);
    if (!c.has_button) {
        EXPECT_EQ(parts.text.right, header.right - 4);
        return;
    }
    EXPECT_EQ(parts.export_button, (Rect { header.right - *c.button_width, 203, header.right, 223 }));
    // The text stops 8 short of the button and must stay at least MIN_HEADER_TEXT wide.
    EXPECT_EQ(parts.text.right, parts.export_button.left - 8);
    EXPECT_GE(parts.text.width(), MIN_HEADER_TEXT);
}

// The two boundary cases put the limit at 96 of text: 4 inset + 96 + 8 gap + 84 button keeps the
// button, while one less drops it and the text runs to 4 short of the header's right edge.
INSTANTIATE_TEST_SUITE_P(Cases, ResultsHeaderSplit,
    testing::Values(HeaderCase { "wide", 996, 84, true }, HeaderCase { "narrow_window", 684, 84, true },
        HeaderCase { "just_room_for_the_text", 4 + 96 + 8 + 84, 84, true },
        HeaderCase { "too_narrow_keeps_the_text", 4 + 95 + 8 + 84, 84, false },
        HeaderCase { "no_result_no_button", 996, std::nullopt, false }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client::app
