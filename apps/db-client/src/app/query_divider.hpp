#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "vesk_ui/widget.hpp"

namespace db_client::app {

/// What the divider asks of the workspace before the next frame.
namespace divider_request {
struct Nudge {
    double delta = 0;
    bool operator==(Nudge const&) const = default;
};
struct Reset {
    bool operator==(Reset const&) const = default;
};
struct OpenMenu {
    bool operator==(OpenMenu const&) const = default;
};
} // namespace divider_request
using DividerRequest = std::variant<divider_request::Nudge, divider_request::Reset, divider_request::OpenMenu>;

/// One press of an arrow key or of a menu item moves the divider this far.
inline constexpr double NUDGE_STEP = 24;

/// The focusable bar between the SQL editor and its results. It only posts requests; the
/// workspace owns the height and applies them (`take_request`). UI thread only.
class QueryDivider : public vesk_ui::Widget {
public:
    /// Places the divider and records the editor height and whether it is automatic.
    void place(vesk_ui::Rect rect, double editor_height, bool automatic);
    std::optional<DividerRequest> take_request() { return std::exchange(m_request, std::nullopt); }
    void post(DividerRequest request) { m_request = request; }
    bool is_focused() const { return m_focused; }
    bool is_automatic() const { return m_automatic; }
    double editor_height() const { return m_editor_height; }
    /// "Automatic, 120 pixels" or "Manual, 96.5 pixels".
    std::string value_text() const;
    /// The divider's keys; only call while it is focused.
    bool handle_key(vesk_ui::KeyPress const& key);

    std::string_view type_name() const override { return "db_client::app::QueryDivider"; }
    void draw(vesk_ui::DrawContext& context) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    bool perform_action(vesk_ui::Context& context, vesk_ui::ActionValue const& value) override;
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;
    bool is_focusable() const override { return true; }
    /// Follows the host's focus, which a page switch may have taken without telling.
    void sync(vesk_ui::Context& context) override { m_focused = context.is_focused(*this); }

protected:
    bool on_key_press(vesk_ui::Context& context, vesk_ui::KeyPress const& key) override;
    bool on_focus_in(vesk_ui::Context& context) override;
    bool on_focus_out(vesk_ui::Context& context) override;

private:
    std::optional<DividerRequest> m_request;
    double m_editor_height = 0;
    bool m_focused = false;
    bool m_automatic = true;
};

} // namespace db_client::app
