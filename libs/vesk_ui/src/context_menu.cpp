/*
 * Shows a pop-up menu of items near an anchor rect and reports which item the user picked. `open`
 * clears earlier state, sizes and places the menu, focuses the first enabled item and takes input
 * focus. Keyboard focus and pointer hover are tracked separately, and stepping between items skips
 * disabled ones and wraps at both ends. `choose` records an index and closes the menu, and the
 * owner reads that index once through `take_chosen`. While open, the menu reports itself as a
 * light layer, and dismissing that layer closes it without a choice.
 */
#include "vesk_ui/context_menu.hpp"

#include <algorithm>
#include <utility>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {

// Walks cyclically from `from` in the given direction and visits each item at most once. With no
// start it begins just before the first item going forward, or just after the last going back. It
// returns nullopt when the list is empty or no item is enabled.
std::optional<std::size_t> next_enabled_item(
    std::vector<MenuItem> const& items, std::optional<std::size_t> from, int direction)
{
    auto const count = std::ptrdiff_t(items.size());
    int const step = direction < 0 ? -1 : 1;
    std::ptrdiff_t index = from ? std::ptrdiff_t(*from) : (step > 0 ? -1 : count);
    for (std::ptrdiff_t tries = 0; tries < count; ++tries) {
        // C++ `%` keeps the sign of a negative operand, so the extra `+ count` is needed: from 0
        // stepping -1 in four items gives ((-1 % 4) + 4) % 4 = 3.
        index = ((index + step) % count + count) % count;
        if (items[std::size_t(index)].enabled)
            return std::size_t(index);
    }
    return std::nullopt;
}

ContextMenu::ContextMenu(std::string id, std::vector<MenuItem> items)
    : m_id(std::move(id))
    , m_items(std::move(items))
{
}

void ContextMenu::open(Context& context, Rect anchor, Rect bounds)
{
    m_open = true;
    // A choice left over from an earlier opening is dropped, so `take_chosen` reports only picks
    // made in this one.
    m_chosen.reset();
    m_hovered_item.reset();
    place(context.text(), anchor, bounds);
    m_focused_item = next_enabled_item(m_items, std::nullopt, 1);
    // Taking focus routes key presses to `on_key_press`.
    context.set_focus(*this);
    context.request_frame();
}

void ContextMenu::reanchor(TextRenderer const& text, Rect anchor, Rect bounds)
{
    if (m_open)
        place(text, anchor, bounds);
}

void ContextMenu::place(TextRenderer const& text, Rect anchor, Rect bounds)
{
    double width = MIN_WIDTH;
    for (auto const& item : m_items)
        width = std::max(width, text.measure(item.label, TEXT_SIZE).width + 2 * (PADDING + 12));
    Size const size { width, double(m_items.size()) * ITEM_HEIGHT + 2 * PADDING };
    // The anchor is kept so a later `apply_layout` can re-place the menu against new bounds.
    m_anchor = anchor;
    m_menu_rect = layout::anchored_within(anchor, size, bounds);
    // The widget's own rect spans the whole bounds rather than just the menu; `close` shrinks it
    // back to empty.
    set_rect(bounds);
}

void ContextMenu::close()
{
    m_open = false;
    m_hovered_item.reset();
    set_rect({});
}

std::optional<Layer> ContextMenu::layer() const
{
    return m_open ? std::optional(Layer { LayerKind::Light, m_menu_rect }) : std::nullopt;
}

void ContextMenu::dismiss_layer(Context& context)
{
    close();
    context.request_frame();
}

// Returns the pick and clears it, so each choice is reported once.
std::optional<std::size_t> ContextMenu::take_chosen() { return std::exchange(m_chosen, std::nullopt); }

bool ContextMenu::choose(std::size_t index)
{
    // An index that is out of range or disabled is refused, and the menu stays open.
    if (index >= m_items.size() || !m_items[index].enabled)
        return false;
    m_chosen = index;
    close();
    return true;
}

Rect ContextMenu::item_rect(std::size_t index) const
{
    // Rows are stacked one ITEM_HEIGHT apart below the top padding, inset by PADDING on both
    // sides.
    double const top = m_menu_rect.top + PADDING + double(index) * ITEM_HEIGHT;
    return { m_menu_rect.left + PADDING, top, m_menu_rect.right - PADDING, top + ITEM_HEIGHT };
}

void ContextMenu::apply_layout(Context& context, Rect rect)
{
    // The menu keeps its anchor; a new layout only gives it new bounds.
    if (m_open)
        place(context.text(), m_anchor, rect);
}

void ContextMenu::draw(DrawContext& context)
{
    if (!m_open)
        return;
    Theme const& theme = context.theme;
    // The corner radius is capped at half the height, so a menu with few items still gets a valid
    // rounded rect.
    double const radius = std::min(8.0, m_menu_rect.height() / 2);
    surface::card(context.scene, theme, m_menu_rect, radius);
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        Rect const row = item_rect(index);
        // Disabled items are never highlighted. The focused row gets the selection colour, and a
        // row that is only hovered gets a faint hover tint.
        bool const lit = m_focused_item == index || m_hovered_item == index;
        if (lit && m_items[index].enabled) {
            Color const fill = m_focused_item == index ? theme.colors.selected
                                                       : paint::with_alpha(theme.colors.hover_ink, 18);
            context.scene.fill_rounded_rect(row, 5, fill);
        }
        Color const ink = m_items[index].enabled ? theme.colors.text : theme.colors.muted;
        double const height = context.text.measure(m_items[index].label, TEXT_SIZE).height;
        // Labels are inset 12 px and elided to the row width minus 24.
        context.text.draw_text(context.scene, m_items[index].label, TEXT_SIZE, ink,
            { row.left + 12, row.center().y - height / 2 }, row.width() - 24);
    }
}

CursorShape ContextMenu::cursor_shape(Point position) const
{
    return m_open && m_menu_rect.contains(position) ? CursorShape::Pointer : CursorShape::Default;
}

std::optional<AccessNode> ContextMenu::accessibility() const
{
    if (!m_open)
        return std::nullopt;
    std::vector<AccessNode> nodes;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        AccessNode item;
        item.id = m_items[index].id;
        item.role = AccessRole::MenuItem;
        item.label = m_items[index].label;
        item.rect = item_rect(index);
        item.states.focusable = true;
        item.states.focused = m_focused_item == index;
        item.states.disabled = !m_items[index].enabled;
        nodes.push_back(std::move(item));
    }
    AccessNode menu;
    menu.id = m_id;
    menu.role = AccessRole::Menu;
    menu.rect = m_menu_rect;
    return std::move(menu).with_children(std::move(nodes));
}

bool ContextMenu::perform_action(Context&, ActionValue const& value)
{
    // Activation picks the focused item, and it does nothing when no item has focus.
    if (!m_open || value.kind != ActionKind::Activate || !m_focused_item)
        return false;
    return choose(*m_focused_item);
}

bool ContextMenu::perform_semantic_action(Context&, std::string_view control_id, ActionValue const& value)
{
    if (!m_open || value.kind != ActionKind::Activate)
        return false;
    // Looks up the item by id, so with duplicate ids the first match wins.
    auto const item = std::ranges::find(m_items, control_id, &MenuItem::id);
    return item != m_items.end() && choose(std::size_t(item - m_items.begin()));
}

bool ContextMenu::on_pointer_move(Context& context, PointerMove const& event)
{
    if (!m_open)
        return false;
    std::optional<std::size_t> hovered;
    // Every item under the pointer is checked and the last one wins; a frame is requested only
    // when the hovered item changes.
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        if (item_rect(index).contains(event.position))
            hovered = index;
    }
    if (hovered != m_hovered_item)
        context.request_frame();
    m_hovered_item = hovered;
    // Pointer moves are claimed only when they fall inside the menu.
    return m_menu_rect.contains(event.position);
}

bool ContextMenu::on_pointer_press(Context&, PointerPress const& event)
{
    if (!m_open)
        return false;
    // A press outside the menu closes it without a choice and still consumes the press.
    if (!m_menu_rect.contains(event.position)) {
        close();
        return true;
    }
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        // Only a left press picks an item. Other presses inside the menu, and presses on disabled
        // items, are consumed and leave the menu open.
        if (item_rect(index).contains(event.position) && event.button == PointerButton::Left)
            choose(index);
    }
    return true;
}

bool ContextMenu::on_key_press(Context&, KeyPress const& event)
{
    if (!m_open)
        return false;
    switch (event.key) {
    case Key::Up:
        move_focus(-1);
        return true;
    case Key::Down:
        move_focus(1);
        return true;
    // Home and End jump to the first and last enabled items.
    case Key::Home:
        m_focused_item = next_enabled_item(m_items, std::nullopt, 1);
        return true;
    case Key::End:
        m_focused_item = next_enabled_item(m_items, std::nullopt, -1);
        return true;
    case Key::Enter:
    case Key::Space:
        // Enter or Space with no focused item is still consumed.
        if (m_focused_item)
            choose(*m_focused_item);
        return true;
    case Key::Escape:
        close();
        return true;
    default:
        return false;
    }
}

// With no current focus, stepping starts from the matching end of the list.
void ContextMenu::move_focus(int step) { m_focused_item = next_enabled_item(m_items, m_focused_item, step); }

} // namespace vesk_ui
