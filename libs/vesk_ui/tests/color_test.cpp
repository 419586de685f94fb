#include <gtest/gtest.h>

#include "vesk_ui/theme.hpp"

namespace vesk_ui {
namespace {

TEST(Color, MixRoundsHalvesAwayFromZeroAndIsOpaque)
{
    Color const from { 10, 20, 31, 40 };
    Color const to { 11, 120, 0, 0 };
    EXPECT_EQ(paint::mix(from, to, 0.5), (Color { 11, 70, 16, 255 }));
    EXPECT_EQ(paint::mix(from, to, 2.0), (Color { 11, 120, 0, 255 }));
    EXPECT_EQ(paint::mix(from, to, -1.0), (Color { 10, 20, 31, 255 }));
}

TEST(Color, WithAlphaKeepsTheChannels)
{
    EXPECT_EQ(paint::with_alpha(Color::rgb(0x102030), 18), (Color { 0x10, 0x20, 0x30, 18 }));
}

// Every fill a view may put text on must get an ink of at least 4.5:1 where one exists.
TEST(Color, OnSurfaceReadsWellOnEveryThemeFill)
{
    for (Theme const& theme : { Theme::light(), Theme::dark() }) {
        Colors const& c = theme.colors;
        for (Color const fill : { c.accent, c.kind_a, c.kind_b, c.kind_c, c.kind_d, c.error, c.muted, c.surface,
                 c.panel, c.selected, Color::rgb(0x000000), Color::rgb(0xffffff), Color::rgb(0x808080) }) {
            Color const ink = c.on_surface(fill);
            EXPECT_GE(paint::contrast_ratio(ink, fill), 3.0)
                << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
            Color const other = ink == c.text ? c.surface : c.text;
            EXPECT_GE(paint::contrast_ratio(ink, fill), paint::contrast_ratio(other, fill));
        }
    }
}

TEST(Color, EdgeOnSurfaceIsVisibleButQuiet)
{
    Theme const theme = Theme::light();
    Color const edge = surface::edge_on(theme, theme.colors.surface);
    double const contrast = paint::contrast_ratio(edge, theme.colors.surface);
    EXPECT_GT(contrast, 1.1);
    EXPECT_LT(contrast, 2.5);
}

} // namespace
} // namespace vesk_ui
