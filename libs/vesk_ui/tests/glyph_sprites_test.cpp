/*
 * Tests the Qt backend's glyph sprites, which draw text by copying cached glyph images where that
 * gives exactly the pixels Qt's own blending would give. build_scene() lays out a demanding scene;
 * paint() rasterizes it at a given scale, pixel format and text blend mode; differing_pixels()
 * counts mismatched pixels. The parameterized test compares copied against blended text through
 * the shared sprite cache at several scales and formats. The fixture test drives a private
 * GlyphSprites with a byte limit directly on shaped glyph runs, over plain background and over
 * existing ink.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "../src/backend_qt/glyph_sprites.hpp"
#include "../src/backend_qt/scene_painter.hpp"
#include "../src/backend_qt/text_engine.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {
namespace {

// Logical size; paint() scales it, so at 1.25 the image is 525 by 325 pixels.
constexpr Size FRAME { 420, 260 };

class GlyphSpritesTest : public ::testing::Test {
protected:
    testing::Harness harness { std::make_unique<EmptyWidget>(), { 100, 100 } };
    // Declared after `harness`, so the harness exists before this reference is bound to its
    // renderer.
    TextRenderer const& text = harness.text();
    Theme const theme = Theme::light();

private:
    struct EmptyWidget : Widget {
        std::string_view type_name() const override { return "Empty"; }
    };
};

// Text of several sizes, faces, colours and fractional positions on stripes of solid colours, on
// a background of 1 px bars, under a rectangle clip that cuts it, under an opacity layer, over
// other text and across the frame's edges.
void build_scene(Scene& scene, TextRenderer const& text, Theme const& theme)
{
    Color const stripes[] = { theme.colors.surface, theme.colors.header, theme.colors.selected, theme.colors.accent };
    Color const inks[]
        = { theme.colors.text, theme.colors.muted, theme.colors.on_accent, paint::with_alpha(theme.colors.text, 140) };
    double const sizes[] = { 10.5, 12.5, 13, 15.5 };
    Font const faces[] = { Font::Ui, Font::UiStrong, Font::Code };
    // Eight 22 px stripes cover y 0 to 176. The fractional additions move each text to a different
    // subpixel position, and the modulo indices combine sizes, inks and faces differently from
    // cell to cell.
    for (int row = 0; row < 8; ++row) {
        double const top = row * 22;
        scene.fill_rect({ 0, top, FRAME.width, top + 22 }, stripes[row % 4]);
        for (int column = 0; column < 4; ++column) {
            double const x = 3 + column * 101 + row * 0.137 + column * 0.29;
            text.draw_text(scene, "Customer 2024-03-17 ▾ ✕ fi Ty", sizes[(row + column) % 4], inks[(row + column) % 4],
                { x, top + 2.3 + column * 0.21 }, 96.0, faces[(row + column) % 3]);
        }
    }
    // A 1 px line centred on x + 0.5 fills exactly one pixel column at scale 1, giving alternating
    // bars under the following text.
    for (double x = 0; x < FRAME.width; x += 2)
        scene.line({ x + 0.5, 180 }, { x + 0.5, 200 }, 1, theme.colors.border);
    text.draw_text(scene, "over bars AVATAR", 13, theme.colors.text, { 10.4, 182 });
    scene.fill_rect({ 0, 200, FRAME.width, FRAME.height }, theme.colors.surface);
    // The clip has fractional edges and cuts through the text; pop_layer() ends it.
    scene.push_clip({ 20.5, 204, 90.25, 224 });
    text.draw_text(scene, "clipped through the middle", 13, theme.colors.text, { 14.7, 206.6 });
    scene.pop_layer();
    scene.push_opacity(0.6);
    text.draw_text(scene, "faded Album", 13, theme.colors.text, { 150.3, 206 });
    scene.pop_layer();
    text.draw_text(scene, "Total 9.99", 13, theme.colors.text, { 260.1, 206 });
    // The same text, drawn again offset by a few pixels, lands on the first copy's ink.
    text.draw_text(scene, "Total 9.99", 13, theme.colors.accent, { 263.6, 207 });
    text.draw_text(scene, "Berlin jazz", 13, theme.colors.text, { 0.2, 236.1 });
    // The two copies start left of x = 0 and near the right edge, so they cross both edges of the
    // frame.
    text.draw_text(scene, "off both edges", 13, theme.colors.text, { -3.4, 240 });
    text.draw_text(scene, "off both edges", 13, theme.colors.text, { FRAME.width - 30.7, 240 });
    text.draw_text(scene, "Ag ▾", 40, theme.colors.accent, { 120.45, 214 });
}

QImage paint(Scene const& scene, double scale, QImage::Format format, backend::TextBlend text_blend)
{
    // The pixel size is the logical size times scale, truncated. The device pixel ratio keeps
    // painter coordinates logical, and the white fill gives every run the same ground.
    QImage image(int(FRAME.width * scale), int(FRAME.height * scale), format);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    backend::paint_scene(painter, scene, scale, text_blend);
    return image;
}

int differing_pixels(QImage const& a, QImage const& b)
{
    // Expects both images to have the same size.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

struct TargetCase {
    std::string_view name;
    double scale;
    QImage::Format format;
};

class CopiedText : public GlyphSpritesTest, public ::testing::WithParamInterface<TargetCase> { };

// Copies must give Qt's own pixels: the first frame makes the sprites, the second reuses them.
TEST_P(CopiedText, IsPixelIdenticalToTextQtBlends)
{
    auto const& c = GetParam();
    Scene scene;
    build_scene(scene, text, theme);
    // Emptying the shared cache makes the first CopyWhereExact frame build its sprites; the third
    // paint reuses them.
    backend::shared_glyph_sprites().clear();
    QImage const blended = paint(scene, c.scale, c.format, backend::TextBlend::Always);
    QImage const first = paint(scene, c.scale, c.format, backend::TextBlend::CopyWhereExact);
    // copied_glyphs() only grows, so more than 300 here shows the copy path was used rather than
    // falling back to blending.
    EXPECT_GT(backend::shared_glyph_sprites().copied_glyphs(), 300u);
    QImage const again = paint(scene, c.scale, c.format, backend::TextBlend::CopyWhereExact);
    EXPECT_EQ(differing_pixels(first, blended), 0);
    EXPECT_EQ(differing_pixels(again, blended), 0);
}

INSTANTIATE_TEST_SUITE_P(GlyphSprites, CopiedText,
    ::testing::Values(TargetCase { "argb_1x", 1, QImage::Format_ARGB32_Premultiplied },
        TargetCase { "argb_2x", 2, QImage::Format_ARGB32_Premultiplied },
        TargetCase { "rgb_1x", 1, QImage::Format_RGB32 },
        TargetCase { "argb_1_25x", 1.25, QImage::Format_ARGB32_Premultiplied }),
    [](auto const& info) { return std::string(info.param.name); });

// The copy path itself: glyphs are copied onto the background, drawn by Qt over other ink, and
// either way the pixels are Qt's; the sprites stay within their byte limit.
TEST_F(GlyphSpritesTest, CopiesOntoTheBackgroundAndLetsQtDrawOverInk)
{
    constexpr std::size_t LIMIT = 64 * 1024;
    backend::GlyphSprites sprites(LIMIT);
    auto const shaped = shared_text_engine()->shape(Font::Ui, "Album 2024-03-17 invoice");
    auto draw = [&](QImage& image, QPointF baseline, bool copy) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        auto const& runs = shaped->runs_at(13);
        if (copy) {
            backend::SpriteTarget const target { &image, painter.combinedTransform(), image.rect(),
                painter.renderHints() };
            sprites.draw(painter, target, baseline, QPointF(1, 1), runs, Qt::black);
            return;
        }
        for (QGlyphRun const& glyphs : runs)
            painter.drawGlyphRun(baseline, glyphs);
    };
    // 64 steps of 1/64 px move the baseline through a whole pixel of subpixel offsets.
    for (int step = 0; step < 64; ++step) {
        QImage copied(200, 36, QImage::Format_ARGB32_Premultiplied);
        copied.fill(Qt::white);
        // Both images start as the same white image.
        QImage direct = copied;
        QPointF const baseline(4 + step / 64.0, 14);
        QPointF const over(9.3 + step / 64.0, 17);
        std::size_t const copied_before = sprites.copied_glyphs();
        draw(copied, baseline, true);
        draw(direct, baseline, false);
        ASSERT_EQ(differing_pixels(copied, direct), 0) << "at " << baseline.x();
        std::size_t const copied_on_white = sprites.copied_glyphs() - copied_before;
        // "Album 2024-03-17 invoice" has 24 characters; on white all but its two spaces are
        // copied, 22 per draw.
        EXPECT_EQ(copied_on_white, 22u) << "every glyph but the two spaces";
        // This second run overlaps the first one's ink. Fewer glyphs are copied there, since
        // glyphs over ink are left to Qt, yet the pixels must still agree.
        draw(copied, over, true);
        draw(direct, over, false);
        ASSERT_EQ(differing_pixels(copied, direct), 0) << "over ink at " << over.x();
        EXPECT_LT(sprites.copied_glyphs() - copied_before - copied_on_white, copied_on_white);
        // Checked after every step: the cache stays within its limit while new subpixel positions
        // add sprites.
        EXPECT_LE(sprites.bytes(), LIMIT);
    }
    // By the end the cache holds more than half the limit, so sprites from many positions are
    // being kept.
    EXPECT_GT(sprites.bytes(), LIMIT / 2);
}

} // namespace
} // namespace vesk_ui
