#pragma once

#include <string>
#include <vector>

#include "gallery_sections.hpp"
#include "vesk_ui/context_menu.hpp"
#include "vesk_ui/empty_state.hpp"
#include "vesk_ui/flap_state.hpp"
#include "vesk_ui/status_bubble.hpp"

namespace gallery {

/// The gallery's root: every ready-made widget and drawing service on one page.
/// With `trace` on, activations and typed keys are printed, so a desktop test can see them arrive;
/// with `showcase` on, the menu starts open and the status bubble is held, for screenshots.
class Gallery : public vesk_ui::Widget {
public:
    Gallery(bool trace, bool showcase);

    std::string_view type_name() const override { return "gallery::Gallery"; }
    std::vector<vesk_ui::Widget*> children() override { return { &m_empty, &m_menu }; }
    void sync(vesk_ui::Context& context) override;
    void apply_layout(vesk_ui::Context& context, vesk_ui::Rect rect) override;
    void draw(vesk_ui::DrawContext& context) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;
    bool needs_frame(vesk_ui::TimePoint now) const override;

protected:
    bool on_pointer_move(vesk_ui::Context& context, vesk_ui::PointerMove const& event) override;
    bool on_pointer_press(vesk_ui::Context& context, vesk_ui::PointerPress const& event) override;
    bool on_key_press(vesk_ui::Context& context, vesk_ui::KeyPress const& event) override;

private:
    void activate(vesk_ui::Context& context, std::string_view id);
    void report(vesk_ui::Context& context, std::string status);
    GalleryButton const* button_at(vesk_ui::Point position) const;

    bool m_trace;
    bool m_showcase;
    bool m_open_menu_once;
    vesk_ui::Rect m_pill;
    vesk_ui::EmptyState m_empty;
    vesk_ui::ContextMenu m_menu;
    vesk_ui::FlapState m_flap;
    vesk_ui::status_bubble::StatusBubble m_bubble;
    GalleryLayout m_layout;
    std::vector<GalleryButton> m_buttons;
    std::string m_hovered;
    std::string m_status = "Click a button, open the menu, or type a key.";
    std::string m_last_key = "—";
    int m_clicks = 0;
    std::optional<vesk_ui::TimePoint> m_last_sync;
};

} // namespace gallery
