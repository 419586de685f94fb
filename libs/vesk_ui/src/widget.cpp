/*
 * Gives the Widget base class its default behaviour and adds a few free helpers over widget trees.
 * Most hooks do nothing or report "not handled". The tree-wide ones (drawing, cursor shape, frame
 * requests, text input, semantic actions, accessibility collection) walk whatever children()
 * returns, so a container only has to list its children to take part. An event goes first to one
 * child, chosen by position or by the focus path, and reaches the widget's own typed hooks only if
 * no child takes it. Hit tests walk children in reverse, which treats later children as being on
 * top.
 */
#include "vesk_ui/widget.hpp"

#include <ranges>

namespace vesk_ui {

Widget::~Widget() = default;

LayoutNode Widget::build_layout(Context&) { return {}; }

// A known size wins, then the available space, then 0. For example, an unknown width with 300
// available gives 300, and with neither known gives 0.
Size Widget::measure(Context&, KnownSize known, AvailableSpace available)
{
    return { known.width.value_or(available.width.value_or(0)), known.height.value_or(available.height.value_or(0)) };
}

// Records the rectangle that layout assigned.
void Widget::apply_layout(Context&, Rect rect) { m_rect = rect; }

void Widget::draw(DrawContext& context)
{
    // Children paint in list order, so later ones cover earlier ones; this matches the reverse
    // order that hit tests use.
    for (auto* child : children())
        child->draw(context);
}

bool Widget::handle_event(Context& context, Event const& event)
{
    // When a child takes the event, this widget's own hook never runs.
    if (offer_to_children(context, event))
        return true;
    return dispatch_to_hook(context, event);
}

bool Widget::offer_to_children(Context& context, Event const& event)
{
    // Focus changes are delivered to the widget concerned only, never routed.
    if (std::holds_alternative<FocusIn>(event) || std::holds_alternative<FocusOut>(event))
        return false;
    auto const kids = children();
    if (auto const position = event_position(event)) {
        // Only the topmost child under the point is asked, and its answer is final for the
        // children. If it declines, the siblings beneath it are not tried and the event falls to
        // this widget's own hook. A point outside every child also falls through.
        for (auto* child : kids | std::views::reverse) {
            if (child->rect().contains(*position))
                return child->handle_event(context, event);
        }
        return false;
    }
    // Events without a position, such as keys and text, go to the first child on the focus path.
    for (auto* child : kids) {
        if (context.is_on_focus_path(*child))
            return child->handle_event(context, event);
    }
    return false;
}

// The one place that looks at the kind of event; widgets override the typed hooks.
bool Widget::dispatch_to_hook(Context& context, Event const& event)
{
    // std::visit needs a callable for every alternative of Event, so a new event kind has to be
    // given a line here.
    struct Hooks {
        Widget& widget;
        Context& context;
        bool operator()(PointerMove const& e) { return widget.on_pointer_move(context, e); }
        bool operator()(PointerPress const& e) { return widget.on_pointer_press(context, e); }
        bool operator()(PointerRelease const& e) { return widget.on_pointer_release(context, e); }
        bool operator()(Wheel const& e) { return widget.on_wheel(context, e); }
        bool operator()(KeyPress const& e) { return widget.on_key_press(context, e); }
        bool operator()(KeyRelease const& e) { return widget.on_key_release(context, e); }
        bool operator()(TextCommit const& e) { return widget.on_text_commit(context, e); }
        bool operator()(Preedit const& e) { return widget.on_preedit(context, e); }
        bool operator()(FocusIn const&) { return widget.on_focus_in(context); }
        bool operator()(FocusOut const&) { return widget.on_focus_out(context); }
    };
    return std::visit(Hooks { *this, context }, event);
}

std::optional<Layer> Widget::layer() const { return std::nullopt; }

void Widget::dismiss_layer(Context&) { }

CursorShape Widget::cursor_shape(Point position) const
{
    // Uses the same reverse hit test as events; with no child under the point the default cursor
    // is shown.
    for (auto const* child : children() | std::views::reverse) {
        if (child->rect().contains(position))
            return child->cursor_shape(position);
    }
    return CursorShape::Default;
}

std::optional<Rect> Widget::ime_cursor_rect() const
{
    // The first child that takes text input answers, even if its answer is nullopt.
    for (auto const* child : children()) {
        if (child->accepts_text_input())
            return child->ime_cursor_rect();
    }
    return std::nullopt;
}

bool Widget::accepts_text_input() const
{
    // True when any descendant takes text, because each child's default runs this same search.
    for (auto const* child : children()) {
        if (child->accepts_text_input())
            return true;
    }
    return false;
}

std::optional<AccessNode> Widget::accessibility() const { return std::nullopt; }

bool Widget::perform_action(Context&, ActionValue const&) { return false; }

bool Widget::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    for (auto* child : children()) {
        // Depth-first; the first widget that handles the action stops the search.
        if (child->perform_semantic_action(context, control_id, value))
            return true;
    }
    return false;
}

bool Widget::needs_commit() const { return false; }

std::optional<ControlInvocation> Widget::take_control_invocation() { return std::nullopt; }

std::vector<ControlBinding> Widget::control_action_bindings() const
{
    // The collected nodes are wrapped in a default root, which has neither an id nor an action id,
    // before the bindings are listed.
    AccessNode root;
    root.children = collect_access_nodes(*this);
    return semantic_action_bindings(root);
}

void Widget::refresh_control_action_availability() { }

std::string Widget::get_state() const { return {}; }

void Widget::set_state(std::string_view) { }

std::optional<TextReview> Widget::text_review() const { return std::nullopt; }

bool Widget::needs_frame(TimePoint now) const
{
    for (auto const* child : children()) {
        if (child->needs_frame(now))
            return true;
    }
    return false;
}

void Widget::sync(Context&) { }

bool Widget::needs_layout_tree() { return false; }

TypedAnswer Widget::perform_typed_action(Context&, TypedActionMode, std::string_view, std::string_view)
{
    return typed::NotHandled {};
}

TypedAnswer Widget::begin_typed_action(
    Context&, InvocationId const&, TypedActionMode, std::string_view, std::string_view)
{
    return typed::NotHandled {};
}

std::optional<TypedOutcome> Widget::poll_typed_action(Context&, InvocationId const&, bool) { return std::nullopt; }

std::vector<Widget*> Widget::children() { return {}; }

std::vector<Widget const*> Widget::children() const
{
    // children() only lists; it never changes the widget.
    auto const kids = const_cast<Widget*>(this)->children();
    // Only the non-const children() needs overriding; this copies its list as const pointers.
    return { kids.begin(), kids.end() };
}

bool Widget::is_focusable() const { return false; }

std::vector<AccessNode> collect_access_nodes(Widget const& widget)
{
    // A widget that supplies its own node hides its whole subtree: its children are not visited,
    // so it must gather their nodes itself if it wants them.
    if (auto node = widget.accessibility())
        return { std::move(*node) };
    std::vector<AccessNode> nodes;
    for (auto const* child : widget.children()) {
        auto child_nodes = collect_access_nodes(*child);
        // Widgets without a node of their own are transparent, and their children's nodes are
        // spliced in, in order.
        std::ranges::move(child_nodes, std::back_inserter(nodes));
    }
    return nodes;
}

Widget* widget_at(Widget& root, Point position)
{
    // At each level the topmost child containing the point is taken, down to the deepest one.
    for (auto* child : root.children() | std::views::reverse) {
        if (child->rect().contains(position))
            return widget_at(*child, position);
    }
    // The root itself is returned even when the point lies outside it.
    return &root;
}

std::optional<Point> event_position(Event const& event)
{
    // Any event alternative with a member named position yields that position; every other
    // alternative yields nullopt.
    return std::visit(
        [](auto const& e) -> std::optional<Point> {
            if constexpr (requires { e.position; })
                return e.position;
            else
                return std::nullopt;
        },
        event);
}

} // namespace vesk_ui
