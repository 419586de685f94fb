#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vesk_ui/widget.hpp"

namespace vesk_ui {

struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
};

/// A pop-up list of commands anchored to a rectangle.
///
/// Keys while open: Up and Down move the focused item (wrapping, skipping disabled ones), Home
/// and End jump, Enter and Space choose, Escape closes. A click on an item chooses it; a press
/// outside the menu closes it. Choosing closes the menu and records the item for `take_chosen`.
class ContextMenu : public Widget {
public:
    static constexpr double ITEM_HEIGHT = 28;
    static constexpr double PADDING = 4;
    static constexpr double MIN_WIDTH = 180;
    static constexpr double TEXT_SIZE = 12.5;

    ContextMenu(std::string id, std::vector<MenuItem> items);

    /// Opens the menu below `anchor` (above when there is no room), kept inside `bounds`, takes
    /// the keyboard focus and focuses the first enabled item. While open the menu covers
    /// `bounds`, so a press anywhere in them reaches it.
    void open(Context& context, Rect anchor, Rect bounds);
    /// Places an open menu again, e.g. after its anchor moved.
    void reanchor(TextRenderer const& text, Rect anchor, Rect bounds);
    void close();
    bool is_open() const { return m_open; }

    /// The item chosen since the last call, taken once.
    std::optional<std::size_t> take_chosen();
    /// Chooses an item as a click would; false for a disabled or unknown index.
    bool choose(std::size_t index);
    std::optional<std::size_t> focused_item() const { return m_focused_item; }
    std::vector<MenuItem> const& items() const { return m_items; }
    std::string const& id() const { return m_id; }
    Rect menu_rect() const { return m_menu_rect; }
    Rect item_rect(std::size_t index) const;

    std::string_view type_name() const override { return "vesk_ui::ContextMenu"; }
    void apply_layout(Context& context, Rect rect) override;
    void draw(DrawContext& context) override;
    CursorShape cursor_shape(Point position) const override;
    std::optional<AccessNode> accessibility() const override;
    bool perform_action(Context& context, ActionValue const& value) override;
    bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value) override;
    bool is_focusable() const override { return m_open; }
    std::optional<Layer> layer() const override;
    void dismiss_layer(Context& context) override;

protected:
    bool on_pointer_move(Context& context, PointerMove const& event) override;
    bool on_pointer_press(Context& context, PointerPress const& event) override;
    bool on_key_press(Context& context, KeyPress const& event) override;

private:
    void move_focus(int step);
    void place(TextRenderer const& text, Rect anchor, Rect bounds);

    std::string m_id;
    std::vector<MenuItem> m_items;
    Rect m_anchor;
    Rect m_menu_rect;
    std::optional<std::size_t> m_focused_item;
    std::optional<std::size_t> m_hovered_item;
    std::optional<std::size_t> m_chosen;
    bool m_open = false;
};

/// The next enabled item after `from` going down (direction > 0) or up (direction < 0),
/// wrapping; `from` absent starts before the first or after the last item. Nothing when no item
/// is enabled.
std::optional<std::size_t> next_enabled_item(
    std::vector<MenuItem> const& items, std::optional<std::size_t> from, int direction);

} // namespace vesk_ui
