/*
 * Tests the renderer behind harness.text() and the shared engine under it. It covers measuring,
 * line metrics and monospace cells, fallback faces for marks a face lacks, eliding to a width, a
 * cheap upper bound on width, caret stops and hit-testing by byte offset, and word wrapping.
 * Randomised checks use fixed seeds, so any failure repeats and prints the line that caused it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "../src/backend_qt/text_engine.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

class TextRendererTest : public ::testing::Test {
protected:
    // The harness needs a root widget; an empty one is enough since only its text renderer is
    // used.
    testing::Harness harness { std::make_unique<EmptyWidget>(), { 100, 100 } };
    // Declared after harness, so the harness already exists when this reference is bound.
    TextRenderer const& text = harness.text();

private:
    struct EmptyWidget : Widget {
        std::string_view type_name() const override { return "Empty"; }
    };
};

TEST_F(TextRendererTest, FractionalSizesMeasureLinearly)
{
    for (Font font : { Font::Ui, Font::UiStrong, Font::Code }) {
        double const w12 = text.measure("Database Client", 12, font).width;
        double const w125 = text.measure("Database Client", 12.5, font).width;
        double const w13 = text.measure("Database Client", 13, font).width;
        EXPECT_LT(w12, w125);
        EXPECT_LT(w125, w13);
        // Width grows linearly with size: 12.5 px measures exactly halfway between 12 and 13.
        EXPECT_NEAR(w125, (w12 + w13) / 2, 1e-9);
        // A line's height equals the measured height of a single line of text, for fractional
        // sizes too.
        EXPECT_NEAR(text.line_metrics(13.5, font).height, text.measure("Ag", 13.5, font).height, 1e-12);
    }
    // The default font's line height at 13 px, allowing 0.05 px of tolerance.
    EXPECT_NEAR(text.line_metrics(13).height, 15.73, 0.05); // Inter at 13 px, as Qt lays it out
}

TEST_F(TextRendererTest, MonospaceCellsAreEven)
{
    double const cell = text.monospace_advance(13.5);
    EXPECT_GT(cell, 7);
    // "SELECT 1;" is 9 characters and must be exactly 9 cells wide.
    EXPECT_NEAR(text.measure("SELECT 1;", 13.5, Font::Code).width, 9 * cell, 1e-9);
}

// Marks the faces lack come from a named fallback face, never as the missing-glyph box.
TEST_F(TextRendererTest, MarksMissingFromAFaceComeFromAFallback)
{
    auto engine = shared_text_engine();
    for (Font font : { Font::Ui, Font::Code }) {
        // These marks need a second face for at least one face, so there must be two or more runs.
        // Glyph 0 is the missing-glyph box, and no run may contain it.
        auto const shaped = engine->shape(font, "▾ ▸ ◫ ▦ ✕ ⌘ ↵ ▶ · …");
        ASSERT_GE(shaped->runs.size(), 2u);
        for (ReferenceRun const& run : shaped->runs) {
            for (quint32 glyph : run.glyphs)
                EXPECT_NE(glyph, 0u) << run.font.familyName().toStdString();
        }
    }
}

struct ElideCase {
    std::string_view name;
    std::string_view text;
    double width;
    std::string_view expected;
};

class Elide : public TextRendererTest, public ::testing::WithParamInterface<ElideCase> { };

TEST_P(Elide, CutsAtACaretStopAndAddsAnEllipsis)
{
    auto const& c = GetParam();
    // All elide cases use 13 px.
    EXPECT_EQ(text.elide_to_width(c.text, 13, c.width), c.expected);
}

// A space before the cut is dropped, so "SELECT *…" rather than "SELECT * …". A width that fits
// only the ellipsis gives "…" alone, and a narrower one gives empty text. Multibyte characters are
// cut only whole.
INSTANTIATE_TEST_SUITE_P(TextRenderer, Elide,
    ::testing::Values(ElideCase { "fits", "albums", 200, "albums" },
        ElideCase { "cut", "SELECT * FROM customers", 80, "SELECT * F…" },
        ElideCase { "no_space_before_ellipsis", "SELECT * FROM customers", 72, "SELECT *…" },
        ElideCase { "only_the_ellipsis_fits", "customers", 12, "…" },
        ElideCase { "nothing_fits", "customers", 10, "" },
        ElideCase { "empty", "", 0, "" },
        ElideCase { "multibyte_kept_whole", "ééééééééé", 41, "éééé…" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(TextRendererTest, ElidedTextNeverExceedsItsWidth)
{
    // Fixed seeds keep the random lines the same on every run.
    std::mt19937 random(7);
    char const* const words[] = { "Client127_", "1.25", "artist_id", "WWW", "ffi", "Tracks", "é", "—", "AVATAR", "Ta" };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    for (int sample = 0; sample < 400; ++sample) {
        std::string line;
        for (int word = 0; word < 4; ++word)
            line += words[pick(random)];
        for (double const size : { 10.5, 12.5, 13.0 }) {
            // Widths run from 20 to 159 across the samples.
            double const width = 20 + sample % 140;
            std::string const elided = text.elide_to_width(line, size, width);
            ASSERT_LE(text.measure(elided, size).width, width) << line << " → " << elided;
            if (elided != line && !elided.empty()) {
                // The ellipsis is three bytes in UTF-8, so dropping the last 3 bytes must leave a
                // prefix of the original line.
                ASSERT_TRUE(line.starts_with(elided.substr(0, elided.size() - 3))) << elided;
            }
        }
    }
}

// Kerning and ligatures only tighten the faces' pairs, so the sum of lone advances bounds the
// shaped width, and stays close enough to size columns by.
TEST_F(TextRendererTest, WidthBoundIsNeverBelowTheMeasuredWidth)
{
    std::mt19937 random(3);
    // The words include kerning pairs, ligatures, a combining accent, wide and emoji characters,
    // symbols, and an invalid byte.
    char const* const words[] = { "AVATAR", "To", "Ty", "ffi", "fl", "WA", "LT", "r.", "y,", "Yo", "P.", "1.25",
        "2024-03-17", "é", "e\u0301", "—", "Ω", "日本", "🙂", "▾", "·", "…", "\xff", "Tracks", "user@example.org" };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    for (int sample = 0; sample < 400; ++sample) {
        std::string line;
        for (int word = 0; word < 1 + sample % 6; ++word)
            line += words[pick(random)];
        for (Font font : { Font::Ui, Font::UiStrong, Font::Code }) {
            double const measured = text.measure(line, 13, font).width;
            double const bound = text.width_bound(line, 13, font);
            // The bound may never fall below the shaped width, and may exceed it by at most 10 %
            // plus 2 px.
            ASSERT_GE(bound, measured - 1e-9) << line;
            ASSERT_LE(bound, measured * 1.1 + 2) << line;
        }
    }
    EXPECT_EQ(text.width_bound("", 13), 0);
    // The bound scales linearly with size, and is 0 for empty text.
    EXPECT_NEAR(text.width_bound("Database", 26), 2 * text.width_bound("Database", 13), 1e-9);
}

TEST_F(TextRendererTest, DrawTextWithAWidthDrawsTheElidedText)
{
    Scene scene;
    // Passing a maximum width of 80 draws the elided text, matching the "cut" elide case.
    TextSize const drawn
        = text.draw_text(scene, "SELECT * FROM customers", 13, Color {}, { 4, 8 }, 80.0, Font::Ui);
    // The draw adds a TextRun command to the scene; its origin is the point passed in and its
    // ascent comes from the line metrics.
    auto const& run = std::get<scene::TextRun>(scene.commands().at(0));
    EXPECT_EQ(run.text, "SELECT * F…");
    EXPECT_EQ(run.origin, (Point { 4, 8 }));
    EXPECT_LE(drawn.width, 80);
    EXPECT_NEAR(run.ascent, text.line_metrics(13).ascent, 1e-12);
}

TEST_F(TextRendererTest, CaretStopsCoverEveryCharacterBoundaryInBytes)
{
    // The characters take 1, 2, 3, 4 and 1 bytes, which gives stops at byte offsets 0, 1, 3, 6, 10
    // and 11.
    std::string const line = "aé€𝄞b";
    auto const stops = text.caret_stops(line, 13.5, Font::Code);
    std::vector<std::size_t> offsets;
    for (auto const& stop : stops)
        offsets.push_back(stop.offset);
    EXPECT_THAT(offsets, ::testing::ElementsAre(0u, 1u, 3u, 6u, 10u, 11u));
    for (std::size_t index = 1; index < stops.size(); ++index)
        EXPECT_GT(stops[index].x, stops[index - 1].x);
    // Stops rise strictly from left to right, and the last one sits at the full measured width.
    EXPECT_NEAR(stops.back().x, text.measure(line, 13.5, Font::Code).width, 1e-9);
    // 1 px past the third stop is still nearest to it, so hit-testing gives its offset 3.
    EXPECT_EQ(text.offset_at(line, 13.5, stops[2].x + 1, Font::Code), 3u);
    // Points left of the text clamp to offset 0, and points past its end clamp to its length in
    // bytes.
    EXPECT_EQ(text.offset_at(line, 13.5, -50, Font::Code), 0u);
    EXPECT_EQ(text.offset_at(line, 13.5, 1e6, Font::Code), line.size());
}

TEST_F(TextRendererTest, WrapKeepsEveryWordAndEachLineFits)
{
    std::string const message = "Connect to a PostgreSQL, MySQL or SQLite database to browse its schema and run queries.";
    auto const lines = text.wrap(message, 13, 200);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (auto const& line : lines) {
        EXPECT_LE(text.measure(line, 13).width, 200) << line;
        // Joining the lines with single spaces must give back the message, so wrapping breaks only
        // at spaces and loses no word.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, message);
    // A word with no spaces that is wider than 40 px is broken inside itself, and each piece still
    // fits.
    auto const cut = text.wrap("abcdefghijklmnopqrstuvwxyz", 13, 40);
    EXPECT_GT(cut.size(), 2u);
    for (auto const& line : cut)
        EXPECT_LE(text.measure(line, 13).width, 40) << line;
}

} // namespace
} // namespace vesk_ui
