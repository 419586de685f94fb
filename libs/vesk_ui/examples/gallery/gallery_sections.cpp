/*
 * Lays out and draws the gallery's sections as free functions that keep no state. gallery_layout
 * splits the window into a left and a right column and returns a fixed band for each section.
 * place_buttons measures labels and wraps the buttons into rows. Each draw_ function takes one of
 * those rects, paints a title at its top, and places content in body(area) below it. The caller
 * keeps the layout and button list and passes them back on each draw.
 */
#include "gallery_sections.hpp"

#include <cmath>
#include <cstdio>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace gallery {

using namespace vesk_ui;

namespace {

constexpr double MARGIN = 28;
constexpr double COLUMN_GAP = 40;

void section_title(DrawContext& context, Rect area, std::string_view title)
{
    context.text.draw_text(context.scene, title, 10.5, context.theme.colors.muted, { area.left, area.top }, std::nullopt,
        Font::UiStrong);
}

// Content starts 22 px below the area top, leaving room for the section title.
Rect body(Rect area) { return { area.left, area.top + 22, area.right, area.bottom }; }

// %g drops trailing zeros, so 10.0 prints "10" and 10.5 prints "10.5".
std::string size_label(double size)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%g", size);
    return buffer;
}

} // namespace

GalleryLayout gallery_layout(Rect window)
{
    // The split sits at 52% of the width but at least 560 from the left edge. For a 1280-wide
    // window at 0 it is 665.6, so the left column ends at 645.6 and the right column spans 685.6
    // to 1252.
    double const split = window.left + std::max(560.0, window.width() * 0.52);
    Rect const left { window.left + MARGIN, window.top, split - COLUMN_GAP / 2, window.bottom - MARGIN };
    Rect const right { split + COLUMN_GAP / 2, window.top, window.right - MARGIN, window.bottom - MARGIN };
    GalleryLayout layout;
    layout.header = { left.left, window.top + 22, right.right, window.top + 76 };
    // Section tops and bottoms are fixed values that ignore window.top and window height, with 16
    // px gaps between bands. Only the status, the empty state and the column bottoms follow the
    // window bottom.
    layout.text_sizes = { left.left, 96, left.right, 388 };
    layout.glyphs = { left.left, 404, left.right, 478 };
    layout.elision = { left.left, 494, left.right, 586 };
    layout.buttons = { left.left, 602, left.right, 700 };
    layout.status = { left.left, 712, left.right, left.bottom };
    layout.swatches = { right.left, 96, right.right, 330 };
    layout.flap = { right.left, 346, right.right, 520 };
    layout.empty_state = { right.left, 544, right.right, right.bottom - 36 };
    return layout;
}

void draw_header(DrawContext& context, Rect area)
{
    context.text.draw_text(context.scene, "Toolkit gallery", 20, context.theme.colors.text, { area.left, area.top },
        std::nullopt, Font::UiStrong);
    context.text.draw_text(context.scene,
        "Every ready-made widget, the text sizes views use, and the theme's colours — drawn the way the program draws.",
        12.5, context.theme.colors.muted, { area.left, area.top + 30 }, area.width());
}

void draw_text_sizes(DrawContext& context, Rect area)
{
    section_title(context, area, "TEXT SIZES  ·  INTER AND JETBRAINS MONO");
    Colors const& colors = context.theme.colors;
    double y = body(area).top;
    // Each size label is centred against its sample line by half the difference in line heights,
    // and each row advances by its line height plus 4.
    for (double const size : { 10.0, 10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 13.5, 14.0, 18.0 }) {
        double const line = context.text.line_metrics(size).height;
        context.text.draw_text(context.scene, size_label(size), 10.5, colors.muted,
            { area.left, y + (line - context.text.line_metrics(10.5).height) / 2 }, std::nullopt, Font::Code);
        context.text.draw_text(context.scene, "Database Client — Albums with artist", size, colors.text,
            { area.left + 40, y }, area.width() - 40);
        y += line + 4;
    }
    // Code samples use the Code font's own line metrics to advance, and their labels sit 2 px down
    // instead of being centred.
    for (double const size : { 12.0, 13.5 }) {
        context.text.draw_text(context.scene, size_label(size), 10.5, colors.muted, { area.left, y + 2 }, std::nullopt,
            Font::Code);
        context.text.draw_text(context.scene, "SELECT al.title, ar.name FROM albums al -> 0x1F;", size, colors.text,
            { area.left + 40, y }, area.width() - 40, Font::Code);
        y += context.text.line_metrics(size, Font::Code).height + 4;
    }
}

void draw_glyphs(DrawContext& context, Rect area)
{
    section_title(context, area, "MARKS FROM THE FALLBACK FACE");
    Rect const inner = body(area);
    Colors const& colors = context.theme.colors;
    std::string_view const marks = "▾ ▸ ◫ ▦ ✕ ⌘ ↵ ▶ · … « »";
    context.text.draw_text(context.scene, marks, 16, colors.text, { inner.left, inner.top });
    context.text.draw_text(context.scene, "▶  Run   ⌘↵   Snippets ▾", 13, colors.accent, { inner.left + 290, inner.top + 2 });
    context.text.draw_text(context.scene, marks, 14, colors.text, { inner.left, inner.top + 26 }, std::nullopt, Font::Code);
}

void draw_elision(DrawContext& context, Rect area)
{
    section_title(context, area, "ELISION NEVER PASSES ITS WIDTH");
    Rect const inner = body(area);
    double y = inner.top;
    for (double const width : { 300.0, 170.0, 64.0 }) {
        // Each box's width is also the maximum width given to the text, and a 1 px accent line
        // marks that edge, so elision at 300, 170 and 64 can be checked by eye. The 20 px boxes
        // sit 24 px apart.
        Rect const box { inner.left, y, inner.left + width, y + 20 };
        context.scene.fill_rect(box, paint::with_alpha(context.theme.colors.accent, 22));
        context.scene.line({ box.right, box.top }, { box.right, box.bottom }, 1, context.theme.colors.accent);
        context.text.draw_text(context.scene, "SELECT c.first_name, c.last_name FROM customers c", 13,
            context.theme.colors.text, { box.left, box.top + 2 }, width);
        y += 24;
    }
}

void draw_swatches(DrawContext& context, Rect area)
{
    section_title(context, area, "THEME COLOURS AND KIND BADGES");
    Colors const& c = context.theme.colors;
    struct Named {
        std::string_view name;
        Color color;
    };
    Named const named[] { { "text", c.text }, { "muted", c.muted }, { "accent", c.accent }, { "hover ink", c.hover_ink },
        { "selected", c.selected }, { "error", c.error }, { "success", c.success }, { "scrim", c.scrim },
        { "border", c.border }, { "separator", c.separator }, { "surface", c.surface }, { "panel", c.panel },
        { "kind A", c.kind_a }, { "kind B", c.kind_b }, { "kind C", c.kind_c }, { "kind D", c.kind_d } };
    Rect const inner = body(area);
    // Four equal columns of floored width; 16 colours make 4 rows 40 px apart, so an inner width
    // of 567 gives 141 px cells.
    double const cell = std::floor(inner.width() / 4);
    for (std::size_t index = 0; index < std::size(named); ++index) {
        double const x = inner.left + cell * double(index % 4);
        double const y = inner.top + 40 * double(index / 4);
        Rect const chip { x, y, x + 26, y + 26 };
        context.scene.fill_rounded_rect(chip, 6, named[index].color);
        context.scene.stroke_rounded_rect(chip, 6, 1, surface::edge_outline(context.theme));
        // The readable ink on each fill, as views put marks on kind badges.
        double const mark_width = context.text.measure("Aa", 11, Font::UiStrong).width;
        // Centres "Aa" in the 26 px chip, using its measured width and half the line height at
        // size 11, in the ink on_surface picks for that fill.
        context.text.draw_text(context.scene, "Aa", 11, c.on_surface(named[index].color),
            { chip.center().x - mark_width / 2, chip.center().y - context.text.line_metrics(11).height / 2 },
            std::nullopt, Font::UiStrong);
        // The name sits 34 px from the chip's left, limited to the cell width minus 40.
        context.text.draw_text(context.scene, named[index].name, 12, c.text, { x + 34, y + 5 }, cell - 40);
    }
}

std::vector<GalleryButton> place_buttons(TextRenderer const& text, Rect area)
{
    std::vector<GalleryButton> buttons { { "gallery.run", "Run query", ButtonStyle::Emphasised, {} },
        { "gallery.cancel", "Cancel", ButtonStyle::Normal, {} }, { "gallery.delete", "Delete", ButtonStyle::Danger, {} },
        { "gallery.more", "More…", ButtonStyle::Quiet, {} }, { "gallery.menu", "Menu ▾", ButtonStyle::Normal, {} },
        { "gallery.panel", "Toggle panel", ButtonStyle::Normal, {} } };
    Rect const inner = body(area);
    double x = inner.left;
    double y = inner.top;
    for (auto& button : buttons) {
        // Width is the label at 12.5 strong plus 28 padding, at least 76. A button that would pass
        // inner.right starts a new row 40 px lower, which is 30 px of height plus a 10 px gap.
        double const width = std::max(76.0, text.measure(button.label, 12.5, Font::UiStrong).width + 28);
        if (x + width > inner.right) {
            x = inner.left;
            y += 40;
        }
        button.rect = { x, y, x + width, y + 30 };
        // Buttons in a row are 10 px apart.
        x += width + 10;
    }
    return buttons;
}

void draw_buttons(DrawContext& context, Rect area, std::vector<GalleryButton> const& buttons, std::string_view hovered)
{
    section_title(context, area, "BUTTONS");
    for (auto const& button : buttons) {
        // A button gets the hover look only when its id equals the hovered id; an empty hovered
        // string matches none of these ids.
        ButtonLook const look { button.style, button.id == hovered, false, false, 12.5, 6 };
        Button::paint(context.scene, context.text, context.theme, button.rect, button.label, look);
    }
}

void draw_flap(DrawContext& context, Rect area, FlapState const& flap)
{
    section_title(context, area, "FLAP  ·  SIDE PANEL SLIDING OVER CONTENT");
    Theme const& theme = context.theme;
    Rect const frame = body(area);
    surface::card(context.scene, theme, frame, 8);
    // Clips to the card with radius 8, so a panel partly slid out is cut at the card edge;
    // pop_layer at the end closes it.
    context.scene.push_clip(frame, 8);
    context.text.draw_text(context.scene, "Content stays put while the panel slides over it.", 12.5, theme.colors.muted,
        { frame.left + 200, frame.top + 20 }, frame.width() - 216);
    double const width = 180;
    // The panel's left edge is frame.left − 180·(1 − fraction): 0 puts it wholly left of the frame
    // and hidden by the clip, 1 puts it at frame.left, and 0.5 shows half of it.
    double const left = frame.left - width * (1 - flap.slide_fraction());
    Rect const panel { left, frame.top, left + width, frame.bottom };
    context.scene.fill_rect(panel, chrome::shell::panel_ground(theme));
    context.scene.line({ panel.right, panel.top }, { panel.right, panel.bottom }, 1, chrome::shell::panel_border(theme));
    context.text.draw_text(context.scene, "CONNECTIONS", 10, theme.colors.muted, { panel.left + 14, panel.top + 14 });
    char const* const rows[] { "Music store", "Analytics", "Local file" };
    for (int row = 0; row < 3; ++row) {
        // Rows are 32 px high, 36 px apart, starting 32 px below the panel top, and only the first
        // is filled as selected.
        Rect const item { panel.left + 8, panel.top + 32 + 36.0 * row, panel.right - 8, panel.top + 64 + 36.0 * row };
        if (row == 0)
            context.scene.fill_rounded_rect(item, 6, theme.colors.selected);
        context.text.draw_text(context.scene, rows[row], 13, theme.colors.text, { item.left + 10, item.top + 8 }, item.width() - 20);
    }
    context.scene.pop_layer();
}

void draw_status(DrawContext& context, Rect area, std::string_view status)
{
    // The status text is limited to the area's width.
    context.text.draw_text(context.scene, status, 12.5, context.theme.colors.text, { area.left, area.top }, area.width());
}

} // namespace gallery
