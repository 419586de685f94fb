/*
 * Lays out, paints and describes an open command palette. `place` fixes the panel's width and top
 * edge inside the given bounds. `parts()` then stacks the prompt, field, notice and list bands
 * downward from that top, so the panel's height follows from which bands are present and how many
 * rows show. `Painter` snapshots those bands once and draws the scrim, card, bands and visible
 * rows. Cursor, input-method and accessibility queries reuse the same geometry, and when the field
 * is not shown a Yes/No confirmation line takes its band.
 */
#include "vesk_ui/palette/command_palette.hpp"

#include <algorithm>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui::palette {

namespace {

// Maps a notice tone to a theme colour; a tone outside the three listed cases falls back to the
// plain text colour.
Color notice_ink(Theme const& theme, Notice::Tone tone)
{
    switch (tone) {
    case Notice::Tone::Info: return theme.colors.muted;
    case Notice::Tone::Done: return theme.colors.success;
    case Notice::Tone::Failed: return theme.colors.error;
    }
    return theme.colors.text;
}

} // namespace

void CommandPalette::place(Rect bounds)
{
    set_rect(bounds);
    // Keeps at least 16 px of margin on each side and never goes negative: a 20 px wide bounds
    // gives min(WIDTH, -12), clamped to 0.
    double const width = std::max(0.0, std::min(WIDTH, bounds.width() - 32));
    double const left = bounds.left + (bounds.width() - width) / 2;
    // The gap above the panel is capped at one eighth of the bounds height, so short windows still
    // fit the panel.
    double const top = bounds.top + std::min(TOP_GAP, bounds.height() / 8);
    // The panel starts with zero height; `panel_rect` derives its bottom from the stacked bands.
    m_panel = { left, top, left + width, top };
    // Places the field in its band now; `draw` places it again because a prompt or notice set
    // later can shift the band.
    m_field.place(parts().field);
}

Rect CommandPalette::panel_rect() const
{
    Rect panel = m_panel;
    // With no rows shown the list band has zero height, so the bottom lands PADDING below the last
    // band above it.
    panel.bottom = parts().list.bottom + PADDING;
    return panel;
}

CommandPalette::Parts CommandPalette::parts() const
{
    Parts parts;
    double y = m_panel.top + PADDING;
    double const left = m_panel.left + PADDING;
    double const right = m_panel.right - PADDING;
    // Each call hands out a band of the given height at the running y and moves y below it, so the
    // call order fixes the vertical order.
    auto take = [&](double height) {
        Rect const part { left, y, right, y + height };
        y += height;
        return part;
    };
    if (!m_prompt.empty())
        parts.prompt = take(PROMPT_HEIGHT);
    // A confirmation shows its two answers where the field stands.
    parts.field = take(FIELD_HEIGHT);
    if (m_notice)
        parts.notice = take(NOTICE_HEIGHT);
    // Shows at most VISIBLE_ROWS rows; with three results the list is 3 * ROW_HEIGHT tall.
    std::size_t const shown = shows_list() ? std::min(VISIBLE_ROWS, m_rows.size()) : 0;
    parts.list = take(double(shown) * ROW_HEIGHT);
    return parts;
}

Rect CommandPalette::row_rect(std::size_t visible_index) const
{
    Rect const list = parts().list;
    // The index counts visible slots, not entries of `m_rows`; callers subtract `m_first_visible`
    // first.
    double const top = list.top + double(visible_index) * ROW_HEIGHT;
    return { list.left, top, list.right, top + ROW_HEIGHT };
}

// Takes the band layout once at construction, so every part of one frame is drawn against the same
// geometry.
class CommandPalette::Painter {
public:
    Painter(CommandPalette& palette, DrawContext& context)
        : m_palette(palette)
        , m_context(context)
        , m_parts(palette.parts())
    {
    }

    void draw()
    {
        Theme const& theme = m_context.theme;
        // A translucent scrim covers the whole widget rect behind the card.
        m_context.scene.fill_rect(m_palette.rect(), paint::with_alpha(theme.colors.scrim, 60));
        surface::card(m_context.scene, theme, m_palette.panel_rect(), 10);
        if (!m_palette.m_prompt.empty())
            line(m_palette.m_prompt, m_parts.prompt, TITLE_SIZE, theme.colors.text);
        if (m_palette.shows_field()) {
            m_palette.m_field.place(m_parts.field);
            m_palette.m_field.draw(m_context);
        } else {
            line("Enter — Yes    Escape — No", m_parts.field, TITLE_SIZE, theme.colors.accent);
        }
        if (m_palette.m_notice)
            line(m_palette.m_notice->text, m_parts.notice, DETAIL_SIZE, notice_ink(theme, m_palette.m_notice->tone));
        if (m_palette.shows_list())
            draw_rows();
    }

private:
    void draw_rows()
    {
        Theme const& theme = m_context.theme;
        // Clips row drawing to the list band; the matching `pop_layer` after the loop must stay
        // paired with this push.
        m_context.scene.push_clip(m_parts.list);
        for (std::size_t visible = 0; visible < VISIBLE_ROWS; ++visible) {
            // Draws from the first visible row and stops early when the results run out before
            // VISIBLE_ROWS.
            std::size_t const index = m_palette.m_first_visible + visible;
            if (index >= m_palette.m_rows.size())
                break;
            PaletteRow const& row = m_palette.m_rows[index];
            Rect const area = m_palette.row_rect(visible);
            if (m_palette.m_selected == index)
                m_context.scene.fill_rounded_rect(area, 6, theme.colors.selected);
            // The category column is at most a third of the row: in a 300 px row a 140 px category
            // is cut to 100, and the title ends 124 px from the right edge.
            double const category_width
                = std::min(area.width() / 3, m_context.text.measure(row.category, DETAIL_SIZE).width);
            double const text_right = area.right - 12 - category_width - 12;
            // The title takes a 20 px band near the top of the row and the subtitle takes the rest
            // below it.
            Rect const upper { area.left + 10, area.top + 4, text_right, area.top + 24 };
            Rect const lower { area.left + 10, area.top + 24, text_right, area.bottom - 4 };
            line(row.title, upper, TITLE_SIZE, theme.colors.text);
            line(row.subtitle, lower, DETAIL_SIZE, theme.colors.muted);
            Rect const category { area.right - 12 - category_width, area.top, area.right - 12, area.bottom };
            line(row.category, category, DETAIL_SIZE, theme.colors.muted);
        }
        m_context.scene.pop_layer();
    }

    /// One line of text, vertically centred in `area` and elided to its width.
    void line(std::string_view text, Rect area, double size, Color ink)
    {
        double const height = m_context.text.measure(text, size).height;
        m_context.text.draw_text(
            m_context.scene, text, size, ink, { area.left, area.center().y - height / 2 }, std::max(0.0, area.width()));
    }

    CommandPalette& m_palette;
    DrawContext& m_context;
    Parts m_parts;
};

void CommandPalette::draw(DrawContext& context)
{
    // A closed palette draws nothing.
    if (m_open)
        Painter(*this, context).draw();
}

CursorShape CommandPalette::cursor_shape(Point position) const
{
    if (!m_open)
        return CursorShape::Default;
    // The text cursor applies only while the field is shown; over the confirmation line the cursor
    // stays default.
    if (shows_field() && parts().field.contains(position))
        return CursorShape::Text;
    return shows_list() && parts().list.contains(position) ? CursorShape::Pointer : CursorShape::Default;
}

std::optional<Rect> CommandPalette::ime_cursor_rect() const
{
    return accepts_text_input() ? m_field.ime_cursor_rect() : std::nullopt;
}

bool CommandPalette::accepts_text_input() const
{
    return m_open && takes_typing() && m_field.accepts_text_input();
}

std::optional<AccessNode> CommandPalette::accessibility() const
{
    if (!m_open)
        return std::nullopt;
    Parts const parts = this->parts();
    std::vector<AccessNode> nodes;
    // The returned reference points into `nodes` and is used at once, before another `add` can
    // grow the vector.
    auto add = [&](std::string id, AccessRole role, std::string label, Rect rect) -> AccessNode& {
        AccessNode node;
        node.id = std::move(id);
        node.role = role;
        node.label = std::move(label);
        node.rect = rect;
        return nodes.emplace_back(std::move(node));
    };
    if (!m_prompt.empty())
        add(m_id + ".prompt", AccessRole::Label, m_prompt, parts.prompt);
    if (shows_field()) {
        if (auto field = m_field.accessibility()) {
            if (!m_prompt.empty())
                field->label = m_prompt;
            // The field reports busy while the palette is in its Waiting stage.
            field->states.busy = m_stage == Stage::Waiting;
            nodes.push_back(std::move(*field));
        }
    } else {
        // Both answers share the field band's rect, since the confirmation line draws them there
        // together.
        add(m_id + ".yes", AccessRole::Button, "Yes", parts.field).states.focusable = true;
        add(m_id + ".no", AccessRole::Button, "No", parts.field).states.focusable = true;
    }
    if (m_notice)
        add(m_id + ".notice", AccessRole::Status, m_notice->text, parts.notice);
    if (shows_list()) {
        std::vector<AccessNode> items;
        // Every result becomes an item, but only rows inside the visible window get a rect; with
        // `m_first_visible` 5, row 7 gets `row_rect(2)`.
        for (std::size_t index = 0; index < m_rows.size(); ++index) {
            AccessNode item;
            item.id = m_id + ".row:" + std::to_string(index);
            item.role = AccessRole::ListItem;
            item.label = m_rows[index].title;
            item.description = m_rows[index].subtitle + " · " + m_rows[index].category;
            item.states.selected = m_selected == index;
            item.states.focusable = true;
            if (index >= m_first_visible && index < m_first_visible + VISIBLE_ROWS)
                item.rect = row_rect(index - m_first_visible);
            items.push_back(std::move(item));
        }
        add(m_id + ".results", AccessRole::List, "Results", parts.list);
        // Attaches the items to the list node just added, which is the last entry of `nodes`.
        nodes.back() = std::move(nodes.back()).with_children(std::move(items));
    }
    // The dialog root spans the whole panel and holds every node built above.
    AccessNode dialog;
    dialog.id = m_id;
    dialog.role = AccessRole::Dialog;
    dialog.label = "Command palette";
    dialog.rect = panel_rect();
    return std::move(dialog).with_children(std::move(nodes));
}

} // namespace vesk_ui::palette
