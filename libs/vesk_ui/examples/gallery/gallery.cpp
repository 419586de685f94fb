/*
 * Implements the gallery root widget, which owns an empty-state panel and a context menu as
 * children, plus a flap animation, a status bubble and a button list derived from layout.
 * apply_layout computes section rects and places buttons. draw paints the sections from those
 * stored results, then the bubble pill, and the menu last. Pointer presses, semantic actions and
 * the menu button funnel into activate, while activate, key presses and child events end in
 * report, which sets the status text, pokes the bubble and requests a frame. sync advances the
 * flap by the time between syncs and collects menu choices and empty-state activations.
 */
#include "gallery.hpp"

#include <cstdio>
#include <utility>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace gallery {

using namespace vesk_ui;

namespace {

constexpr double BUBBLE_TEXT = 11.5;

std::vector<MenuItem> menu_items()
{
    return { { "gallery.menu.copy", "Copy value" }, { "gallery.menu.paste", "Paste (nothing copied)", false },
        { "gallery.menu.export", "Export as CSV…" }, { "gallery.menu.reset", "Reset automatic query height" } };
}

// Only activate, click and toggle count as pressing a gallery button; other action kinds fall
// through to the Widget default.
bool is_plain_activation(ActionValue const& value)
{
    return value.kind == ActionKind::Activate || value.kind == ActionKind::Click || value.kind == ActionKind::Toggle;
}

} // namespace

// m_open_menu_once starts equal to showcase, so in showcase mode the first layout opens the menu.
Gallery::Gallery(bool trace, bool showcase)
    : m_trace(trace)
    , m_showcase(showcase)
    , m_open_menu_once(showcase)
    , m_empty("No connection yet",
          "Connect to a PostgreSQL, MySQL or SQLite database to browse its schema and run queries.", "New connection",
          "gallery.new-connection")
    , m_menu("gallery.menu-popup", menu_items())
{
}

void Gallery::sync(Context& context)
{
    TimePoint const now = context.now();
    // Elapsed seconds since the previous sync; the first sync uses 0, so it advances nothing.
    double const seconds = m_last_sync ? std::chrono::duration<double>(now - *m_last_sync).count() : 0;
    bool const first = !m_last_sync;
    m_last_sync = now;
    if (m_flap.is_animating())
        m_flap.animate(seconds);
    // On the first showcase sync, the bubble is set hovered and poked; on_pointer_move keeps hover
    // true while showcase is on.
    if (first && m_showcase) {
        m_bubble.set_hover(true, now);
        m_bubble.poke(now);
    }
    // take_chosen consumes the choice, so each selection is reported once, using the chosen
    // index's label.
    if (auto const chosen = m_menu.take_chosen())
        report(context, "Chose “" + m_menu.items()[*chosen].label + "”");
    if (m_empty.take_activated())
        report(context, "New connection activated");
}

void Gallery::apply_layout(Context& context, Rect rect)
{
    set_rect(rect);
    m_layout = gallery_layout(rect);
    // Buttons are placed again on each layout because their widths come from measured label text.
    m_buttons = place_buttons(context.text(), m_layout.buttons);
    // inset(1) keeps the empty state's content inside the card that draw paints around the same
    // rect.
    m_empty.apply_layout(context, m_layout.empty_state.inset(1));
    m_menu.apply_layout(context, rect);
    // std::exchange reads and clears the flag in one step, so the menu opens only on the first
    // layout. This comes after place_buttons because activate looks up the menu button's rect to
    // anchor the popup.
    if (std::exchange(m_open_menu_once, false))
        activate(context, "gallery.menu");
}

void Gallery::draw(DrawContext& context)
{
    draw_header(context, m_layout.header);
    draw_text_sizes(context, m_layout.text_sizes);
    draw_glyphs(context, m_layout.glyphs);
    draw_elision(context, m_layout.elision);
    draw_buttons(context, m_layout.buttons, m_buttons, m_hovered);
    draw_status(context, m_layout.status, m_status + "   ·   last key: " + m_last_key);
    draw_swatches(context, m_layout.swatches);
    draw_flap(context, m_layout.flap, m_flap);
    surface::card(context.scene, context.theme, m_layout.empty_state, 10);
    m_empty.draw(context);

    // The pill is recomputed on each draw from the current status text, 12 px from the
    // bottom-right corner; on_pointer_move tests hover against this stored rect.
    Size const pill = status_bubble::pill_size(context.text, m_status, BUBBLE_TEXT);
    m_pill = Rect::from_size({ rect().right - 12 - pill.width, rect().bottom - 12 - pill.height }, pill);
    // Shadow opacity follows the bubble: at alpha 0.5 the scrim gets 20 of 255. Nothing is drawn
    // at alpha 0.
    if (double const alpha = m_bubble.alpha(context.now); alpha > 0) {
        context.scene.shadow(m_pill.grown(12, 14).inset(12), pill.height / 2, 12,
            paint::with_alpha(context.theme.colors.scrim, std::uint8_t(40 * alpha)));
        status_bubble::draw_pill(context.scene, context.text, context.theme, m_pill, m_status, BUBBLE_TEXT, alpha);
    }
    // The menu is drawn after everything else, so its popup covers the page.
    m_menu.draw(context);
}

CursorShape Gallery::cursor_shape(Point position) const
{
    // While the menu is open, buttons do not show the pointer cursor.
    if (!m_menu.is_open() && button_at(position))
        return CursorShape::Pointer;
    return Widget::cursor_shape(position);
}

std::optional<AccessNode> Gallery::accessibility() const
{
    std::vector<AccessNode> nodes;
    for (auto const& button : m_buttons) {
        AccessNode node;
        node.action_id = std::string(button.id);
        node.role = AccessRole::Button;
        node.label = std::string(button.label);
        node.rect = button.rect;
        // The panel button reports expanded from the flap's wanted state, not from how far it has
        // slid.
        if (button.id == "gallery.panel")
            node.states.expanded = m_flap.wants_open();
        nodes.push_back(std::move(node));
    }
    AccessNode status;
    status.id = "gallery.status";
    status.role = AccessRole::Status;
    status.label = m_status;
    status.value = m_last_key;
    status.rect = m_layout.status;
    nodes.push_back(std::move(status));
    // The children's nodes are flattened into the same list as the gallery's own button and status
    // nodes.
    for (Widget const* child : { static_cast<Widget const*>(&m_empty), static_cast<Widget const*>(&m_menu) }) {
        for (auto& node : collect_access_nodes(*child))
            nodes.push_back(std::move(node));
    }
    AccessNode root;
    root.role = AccessRole::Pane;
    root.label = "Toolkit gallery";
    root.rect = rect();
    return std::move(root).with_children(std::move(nodes));
}

bool Gallery::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    for (auto const& button : m_buttons) {
        if (button.id == control_id && is_plain_activation(value)) {
            activate(context, control_id);
            return true;
        }
    }
    return Widget::perform_semantic_action(context, control_id, value);
}

bool Gallery::needs_frame(TimePoint now) const
{
    // Keeps frames coming while the flap slides or the bubble still needs frames.
    return m_flap.is_animating() || m_bubble.needs_frame(now) || Widget::needs_frame(now);
}

bool Gallery::on_pointer_move(Context& context, PointerMove const& event)
{
    GalleryButton const* button = button_at(event.position);
    std::string const hovered = button ? std::string(button->id) : std::string();
    // A frame is requested only when the hovered button changes.
    if (hovered != m_hovered)
        context.request_frame();
    m_hovered = hovered;
    // The hover zone is the pill grown by 40 and 24 px; showcase holds hover on regardless of
    // position.
    m_bubble.set_hover(m_showcase || m_pill.grown(40, 24).contains(event.position), context.now());
    return true;
}

bool Gallery::on_pointer_press(Context& context, PointerPress const& event)
{
    GalleryButton const* button = button_at(event.position);
    // Only a left press on a button is handled; anything else returns false, leaving the event
    // unconsumed.
    if (!button || event.button != PointerButton::Left)
        return false;
    activate(context, button->id);
    return true;
}

bool Gallery::on_key_press(Context& context, KeyPress const& event)
{
    // Keys with no text, or with control or super held, are not handled.
    if (event.text.empty() || event.modifiers.control || event.modifiers.super)
        return false;
    m_last_key = event.text;
    if (m_trace)
        std::printf("key %s\n", event.text.c_str());
    report(context, "Typed “" + event.text + "”");
    return true;
}

void Gallery::activate(Context& context, std::string_view id)
{
    if (m_trace)
        std::printf("activated %.*s\n", int(id.size()), id.data());
    // The menu button only opens the popup and returns early, so it neither counts as a click nor
    // changes the status.
    if (id == "gallery.menu") {
        auto const menu_button = std::ranges::find(m_buttons, id, &GalleryButton::id);
        if (menu_button != m_buttons.end())
            m_menu.open(context, menu_button->rect, rect());
        return;
    }
    // The panel button toggles the flap, then falls through to be counted and reported like the
    // others.
    if (id == "gallery.panel") {
        m_flap.toggle();
        context.request_frame();
    }
    ++m_clicks;
    auto const button = std::ranges::find(m_buttons, id, &GalleryButton::id);
    // An id matching no button is shown as is; with label "Run query", the first click reads "Run
    // query activated  ·  1 click", then "2 clicks".
    std::string const label = button != m_buttons.end() ? std::string(button->label) : std::string(id);
    report(context, label + " activated  ·  " + std::to_string(m_clicks) + (m_clicks == 1 ? " click" : " clicks"));
}

void Gallery::report(Context& context, std::string status)
{
    m_status = std::move(status);
    m_bubble.poke(context.now());
    context.request_frame();
    // Flushes stdout so trace lines printed earlier appear without waiting for the buffer.
    std::fflush(stdout);
}

GalleryButton const* Gallery::button_at(Point position) const
{
    // Returns the first button whose rect contains the point, or null.
    for (auto const& button : m_buttons) {
        if (button.rect.contains(position))
            return &button;
    }
    return nullptr;
}

} // namespace gallery
