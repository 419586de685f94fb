/*
 * Makes the bar between the SQL editor and its results a widget that never changes a height
 * itself. Keys, accessibility actions and semantic actions are turned into a posted request: open
 * the menu, nudge by NUDGE_STEP, or reset. The workspace later takes that request. The workspace
 * sends the height and mode back through `place`, and the accessible value text is built from
 * them. Gaining or losing focus flips the focused flag and asks for a frame, so the grip is
 * redrawn in the accent or the muted colour.
 */
#include "query_divider.hpp"

#include <charconv>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

constexpr std::string_view CONTROL_ID = "db.query-divider";
constexpr double GRIP_WIDTH = 48;
constexpr double GRIP_HEIGHT = 3;

// `to_chars` with no format gives the shortest text that reads back to the same value, so 120
// prints as "120" and 96.5 as "96.5". The returned pointer marks where that text ends in the
// buffer.
std::string decimal(double value)
{
    char buffer[32];
    auto const written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace

void QueryDivider::place(Rect rect, double editor_height, bool automatic)
{
    set_rect(rect);
    m_editor_height = editor_height;
    m_automatic = automatic;
}

std::string QueryDivider::value_text() const
{
    // For example, automatic at 120 gives "Automatic, 120 pixels".
    return (m_automatic ? "Automatic, " : "Manual, ") + decimal(m_editor_height) + " pixels";
}

bool QueryDivider::handle_key(KeyPress const& key)
{
    // Down posts +NUDGE_STEP and Up posts −NUDGE_STEP. A post overwrites any request the workspace
    // has not taken yet. Returning false passes every other key on.
    switch (key.key) {
    case Key::Space:
    case Key::Enter:
    case Key::Menu:
        post(divider_request::OpenMenu {});
        return true;
    case Key::Down:
        post(divider_request::Nudge { NUDGE_STEP });
        return true;
    case Key::Up:
        post(divider_request::Nudge { -NUDGE_STEP });
        return true;
    case Key::Home:
        post(divider_request::Reset {});
        return true;
    default:
        return false;
    }
}

void QueryDivider::draw(DrawContext& context)
{
    Rect const area = rect();
    // An empty rectangle means the divider is hidden this frame, so nothing is drawn.
    if (area.is_empty())
        return;
    double const middle = area.center().y;
    // A one-pixel separator line runs across the middle, inset 8 on each side.
    context.scene.line({ area.left + 8, middle }, { area.right - 8, middle }, 1, context.theme.colors.separator);
    // The grip is 48 × 3, centred on the bar. With its centre at (200, 100) it spans x 176–224 and
    // y 98.5–101.5.
    Rect const grip { area.center().x - GRIP_WIDTH / 2, middle - GRIP_HEIGHT / 2, area.center().x + GRIP_WIDTH / 2,
        middle + GRIP_HEIGHT / 2 };
    context.scene.fill_rounded_rect(grip, 1.5, m_focused ? context.theme.colors.accent : context.theme.colors.muted);
}

CursorShape QueryDivider::cursor_shape(Point position) const
{
    return rect().contains(position) ? CursorShape::ResizeVertical : CursorShape::Default;
}

std::optional<AccessNode> QueryDivider::accessibility() const
{
    AccessNode node;
    node.id = std::string(CONTROL_ID);
    node.role = AccessRole::Separator;
    node.label = "Query editor height";
    node.description = "Arrow keys resize. Home resets automatic height. Enter opens resize actions.";
    node.value = value_text();
    node.rect = rect();
    node.states.focusable = true;
    node.states.focused = m_focused;
    return node;
}

// Activate and ContextMenu both open the menu. No action kind posts Reset; only the Home key does.
// Any other kind is reported as unhandled.
bool QueryDivider::perform_action(Context&, ActionValue const& value)
{
    switch (value.kind) {
    case ActionKind::Activate:
    case ActionKind::ContextMenu:
        post(divider_request::OpenMenu {});
        return true;
    case ActionKind::Increase:
        post(divider_request::Nudge { NUDGE_STEP });
        return true;
    case ActionKind::Decrease:
        post(divider_request::Nudge { -NUDGE_STEP });
        return true;
    default:
        return false;
    }
}

bool QueryDivider::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    // Answers only to its own control id, so actions meant for other controls fall through.
    return control_id == CONTROL_ID && perform_action(context, value);
}

// Keys count only while the divider is focused, which keeps to `handle_key`'s precondition.
bool QueryDivider::on_key_press(Context&, KeyPress const& key) { return m_focused && handle_key(key); }

bool QueryDivider::on_focus_in(Context& context)
{
    m_focused = true;
    // A frame is requested so the grip's colour follows the new focus.
    context.request_frame();
    return true;
}

bool QueryDivider::on_focus_out(Context& context)
{
    m_focused = false;
    context.request_frame();
    return true;
}

} // namespace db_client::app
