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

// Text of every ink reads at 4.5:1 at least on every ground of both themes: the views, the
// editor's highlighting, the grid's stripes and hovered rows, selections, the dialogs and the palette
// draw only these.
TEST(Color, EveryInkReadsOnEveryGround)
{
    for (Theme const& theme : { Theme::light(), Theme::dark() }) {
        Colors const& c = theme.colors;
        struct Named {
            char const* name;
            Color color;
        };
        Named const inks[] = { { "text", c.text }, { "muted", c.muted }, { "accent", c.accent }, { "error", c.error },
            { "success", c.success }, { "kind_a", c.kind_a }, { "kind_b", c.kind_b }, { "kind_c", c.kind_c },
            { "kind_d", c.kind_d } };
        // Stripes and hover are the hover ink at 8 and 18 of 255 over the surface or a panel.
        Named const grounds[] = { { "surface", c.surface }, { "panel", c.panel }, { "header", c.header },
            { "selected", c.selected }, { "hovered surface", paint::mix(c.surface, c.hover_ink, 18 / 255.0) },
            { "hovered panel", paint::mix(c.panel, c.hover_ink, 18 / 255.0) }, { "marked", surface::marked(theme) } };
        for (Named const& ink : inks)
            for (Named const& ground : grounds)
                EXPECT_GE(paint::contrast_ratio(ink.color, ground.color), 4.5) << ink.name << " on " << ground.name;
        EXPECT_GE(paint::contrast_ratio(c.on_accent, c.accent), 4.5);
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
