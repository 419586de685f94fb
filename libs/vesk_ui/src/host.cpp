/*
 * Host owns the widget tree and drives frames, input events and semantic actions through it;
 * Context is the handle widgets get for focus, frame and layout requests, theme, user settings and
 * the platform clipboard and primary selection. frame syncs the tree, rebuilds the layout tree
 * when asked, lays out and draws; dispatch sends each event to the top open layer or the root,
 * then tries Tab focus moves and runs raised invocations. m_layers lists open layers with the
 * focus each found when opening, so closing one can give it back. Focus pointers are checked
 * against the tree before use, since widgets can leave it.
 */
#include "vesk_ui/host.hpp"

#include <algorithm>
#include <cstdio>
#include <ranges>
#include <utility>

namespace vesk_ui {

// ---- Context: the widget's view of its host.

TimePoint Context::now() const { return m_host.now(); }
double Context::scale_factor() const { return m_host.scale_factor(); }
Size Context::window_size() const { return m_host.window_size(); }
TextRenderer const& Context::text() const { return m_host.text(); }
Theme const& Context::theme() const { return m_host.theme(); }
void Context::set_focus(Widget& widget) { m_host.set_focus(&widget); }
void Context::clear_focus() { m_host.set_focus(nullptr); }
// Compares addresses only; the widget is never called.
bool Context::is_focused(Widget const& widget) const { return m_host.m_focused == &widget; }

bool Context::is_on_focus_path(Widget const& widget) const
{
    auto const path = m_host.focus_path();
    return std::ranges::find(path, &widget) != path.end();
}

void Context::request_frame() { m_host.m_frame_requested = true; }

void Context::request_close() { m_host.m_close_requested = true; }

appearance::ThemeChoice Context::theme_choice() const { return m_host.m_theme_choice; }

void Context::choose_theme(appearance::ThemeChoice choice)
{
    m_host.set_appearance(choice, m_host.m_desktop_scheme);
    settings::UserSettings& user = m_host.m_user_settings;
    user.set("theme", appearance::theme_choice_text(choice));
    // Without a settings file the choice is applied but not saved; a failed save is only reported
    // on stderr.
    if (user.file().empty())
        return;
    if (auto const saved = user.save(); !saved)
        std::fprintf(stderr, "the theme choice is not kept: %s\n", saved.error().c_str());
}

std::optional<std::string_view> Context::user_setting(std::string_view key) const { return m_host.m_user_settings.get(key); }

// Only changes the in-memory settings.
void Context::set_user_setting(std::string_view key, std::string_view value) { m_host.m_user_settings.set(key, value); }

void Context::request_layout()
{
    // A layout request also asks for a frame, since layout only runs inside frame.
    m_host.m_layout_requested = true;
    m_host.m_frame_requested = true;
}

std::string Context::clipboard_text() const
{
    // Without a platform reader the clipboard reads as empty.
    return m_host.m_platform.read_clipboard ? m_host.m_platform.read_clipboard() : std::string();
}

void Context::set_clipboard_text(std::string const& text)
{
    if (m_host.m_platform.write_clipboard)
        m_host.m_platform.write_clipboard(text);
}

std::string Context::primary_selection_text() const
{
    auto const& read = m_host.m_platform.read_primary_selection;
    return read ? read() : std::string();
}

void Context::set_primary_selection(std::string const& text)
{
    if (m_host.m_platform.write_primary_selection)
        m_host.m_platform.write_primary_selection(text);
}

// ---- Host

namespace {

// Depth-first; on success `path` runs from the root to the target, and a failed branch pops itself
// off.
bool find_path(Widget& node, Widget const* target, std::vector<Widget*>& path)
{
    path.push_back(&node);
    if (&node == target)
        return true;
    for (auto* child : node.children()) {
        if (find_path(*child, target, path))
            return true;
    }
    path.pop_back();
    return false;
}

// Pre-order, so the Tab order follows the tree order.
void collect_focusable(Widget& node, std::vector<Widget*>& out)
{
    if (node.is_focusable())
        out.push_back(&node);
    for (auto* child : node.children())
        collect_focusable(*child, out);
}

// Every widget in the tree is asked, so each raised invocation is taken in the same pass.
void collect_invocations(Widget& node, std::vector<ControlInvocation>& out)
{
    if (auto invocation = node.take_control_invocation())
        out.push_back(std::move(*invocation));
    for (auto* child : node.children())
        collect_invocations(*child, out);
}

void collect_layers(Widget& node, std::vector<Widget*>& out)
{
    if (node.layer())
        out.push_back(&node);
    for (auto* child : node.children())
        collect_layers(*child, out);
}

// Tab or Backtab without Control or Alt; Backtab or Shift reverses the direction.
bool is_tab(Event const& event, bool& backwards)
{
    auto const* key = std::get_if<KeyPress>(&event);
    if (!key || !(key->key == Key::Tab || key->key == Key::Backtab) || key->modifiers.control || key->modifiers.alt)
        return false;
    backwards = key->key == Key::Backtab || key->modifiers.shift;
    return true;
}

} // namespace

Host::Host(std::unique_ptr<Widget> root, TextRenderer text, Theme theme, std::function<TimePoint()> clock)
    : m_root(std::move(root))
    , m_text(std::move(text))
    , m_theme(theme)
    , m_clock(std::move(clock))
{
}

Host::~Host() = default;

void Host::set_window(Size size, double scale_factor)
{
    // Exact comparison: an unchanged size and scale triggers no layout.
    if (size == m_size && scale_factor == m_scale)
        return;
    m_size = size;
    m_scale = scale_factor;
    m_layout_requested = true;
    m_frame_requested = true;
}

void Host::set_theme(Theme theme)
{
    m_theme = std::move(theme);
    m_layout_requested = true;
    m_frame_requested = true;
}

void Host::set_appearance(appearance::ThemeChoice choice, appearance::ColorScheme desktop)
{
    m_theme_choice = choice;
    m_desktop_scheme = desktop;
    set_theme(appearance::theme_for(choice, desktop));
}

// Also true while the root reports it needs a frame at this time.
bool Host::wants_frame() const { return m_frame_requested || m_root->needs_frame(now()); }

Scene const& Host::frame()
{
    Context context(*this);
    // Cleared before syncing and drawing, so any request made during them asks for another frame.
    m_frame_requested = false;
    m_root->sync(context);
    // Syncing may have removed the focused widget.
    drop_focus_if_gone();
    // The first frame always builds the tree, and a rebuilt tree always forces a layout.
    if (m_root->needs_layout_tree() || !m_layout_tree_built) {
        m_root_node = m_root->build_layout(context);
        m_layout_tree_built = true;
        m_layout_requested = true;
    }
    if (m_layout_requested)
        run_layout(context);
    m_scene.clear();
    DrawContext draw { m_scene, m_text, m_theme, now(), m_scale };
    m_root->draw(draw);
    // A widget that left a layer open must not leak it into the next frame's painter state.
    while (m_scene.open_layers() > 0)
        m_scene.pop_layer();
    // Picks up layers opened or closed while syncing or drawing.
    refresh_layers();
    ++m_frames;
    return m_scene;
}

void Host::run_layout(Context& context)
{
    // Cleared first, so a request made during layout stays for the next frame.
    m_layout_requested = false;
    Size const size = layout::resolve(*m_root, context, m_root_node, { m_size.width, m_size.height });
    m_root->apply_layout(context, Rect::from_size({ 0, 0 }, size));
}

bool Host::dispatch(Event const& event)
{
    Context context(*this);
    drop_focus_if_gone();
    // Every event asks for a frame, consumed or not.
    m_frame_requested = true;
    if (auto const position = event_position(event))
        m_pointer = *position;
    // Runs before choosing a target, so a layer closed since the last event is not targeted.
    refresh_layers();
    // The release that follows a press swallowed below is dropped once.
    if (std::holds_alternative<PointerRelease>(event) && std::exchange(m_swallow_release, false))
        return true;
    Widget& target = input_target();
    bool consumed = false;
    auto const* press = std::get_if<PointerPress>(&event);
    auto const layer = target.layer();
    if (press && layer && layer->kind == LayerKind::Light && !layer->area.contains(press->position)) {
        // A click beside a menu only closes it: what lies under the click was not aimed at.
        target.dismiss_layer(context);
        m_swallow_release = true;
        consumed = true;
    } else {
        consumed = target.handle_event(context, event);
    }
    bool backwards = false;
    // Tab moves focus only when the target left the key unconsumed.
    if (!consumed && is_tab(event, backwards))
        consumed = move_focus(backwards);
    // Invocations raised while handling run before the layers are looked at again.
    perform_raised_invocations(context);
    refresh_layers();
    return consumed;
}

void Host::refresh_layers()
{
    std::vector<Widget*> open;
    collect_layers(*m_root, open);
    // Walks backwards so erasing does not shift entries not yet visited.
    for (std::size_t index = m_layers.size(); index-- > 0;) {
        StackedLayer const closed = m_layers[index];
        if (std::ranges::find(open, closed.widget) != open.end())
            continue;
        m_layers.erase(m_layers.begin() + std::ptrdiff_t(index));
        // The closed layer may be gone: compare its address along the focus path, never call it.
        auto const path = focus_path();
        // Focus counts as inside the closed layer when its path includes it or the focused widget
        // is no longer in the tree; then focus returns to the focus the layer found, if that is
        // still in the tree, or is cleared.
        bool const focus_inside = m_focused && (path.empty() || std::ranges::find(path, closed.widget) != path.end());
        if (focus_inside || !m_focused)
            set_focus(closed.focus_before && is_in_tree(closed.focus_before) ? closed.focus_before : nullptr);
    }
    // A layer that opened took the focus as it opened; it gives it back to the focus it found.
    for (Widget* widget : open) {
        // A newly open layer is recorded with the focus settled before this event or frame.
        if (std::ranges::find(m_layers, widget, &StackedLayer::widget) == m_layers.end())
            m_layers.push_back({ widget, m_settled_focus });
    }
    // The focus as it now stands is what the next new layer will give back.
    m_settled_focus = m_focused;
}

Widget& Host::input_target() const
{
    // Layers are looked at again after every event and frame, so each one listed is still in the tree.
    for (auto const& stacked : m_layers | std::views::reverse) {
        // The newest listed layer still open takes input; one whose layer closed is skipped.
        if (stacked.widget->layer())
            return *stacked.widget;
    }
    return *m_root;
}

Widget const* Host::top_layer() const
{
    Widget const& target = input_target();
    // Null when no layer is open and input goes to the root.
    return &target == m_root.get() ? nullptr : &target;
}

bool Host::invoke(std::string_view control_id, ActionValue const& value)
{
    Context context(*this);
    m_frame_requested = true;
    // Availability is refreshed before the action runs, as control_bindings does.
    m_root->refresh_control_action_availability();
    bool const handled = m_root->perform_semantic_action(context, control_id, value);
    perform_raised_invocations(context);
    refresh_layers();
    return handled;
}

void Host::perform_raised_invocations(Context& context)
{
    std::vector<ControlInvocation> invocations;
    collect_invocations(*m_root, invocations);
    // Each invocation goes back through the root by its control id.
    for (auto const& invocation : invocations)
        m_root->perform_semantic_action(context, invocation.control_id, invocation.value);
}

AccessNode Host::access_tree() const
{
    AccessNode window;
    window.role = AccessRole::Window;
    window.label = m_title;
    window.rect = Rect::from_size({ 0, 0 }, m_size);
    window.children = collect_access_nodes(*m_root);
    return window;
}

std::vector<ControlBinding> Host::control_bindings()
{
    m_root->refresh_control_action_availability();
    return m_root->control_action_bindings();
}

CursorShape Host::cursor_shape() const { return input_target().cursor_shape(m_pointer); }

bool Host::accepts_text_input() const { return input_target().accepts_text_input(); }

std::optional<Rect> Host::ime_cursor_rect() const { return input_target().ime_cursor_rect(); }

void Host::set_title(std::string title) { m_title = std::move(title); }

void Host::set_focus(Widget* widget)
{
    // Setting the same widget again sends no focus events.
    if (widget == m_focused)
        return;
    Context context(*this);
    Widget* const previous = m_focused;
    m_focused = widget;
    m_frame_requested = true;
    // m_focused is already the new widget when the old one hears FocusOut; a widget that left the
    // tree hears nothing.
    if (previous && is_in_tree(previous))
        previous->handle_event(context, FocusOut {});
    if (widget)
        widget->handle_event(context, FocusIn {});
}

std::vector<Widget*> Host::focus_path()
{
    std::vector<Widget*> path;
    // A focused widget not in the tree gives an empty path.
    if (m_focused && !find_path(*m_root, m_focused, path))
        path.clear();
    return path;
}

bool Host::is_in_tree(Widget const* widget)
{
    std::vector<Widget*> path;
    return find_path(*m_root, widget, path);
}

void Host::drop_focus_if_gone()
{
    // A focused widget may leave the tree (a closed dialog); its pointer must not be used again.
    if (m_focused && !is_in_tree(m_focused))
        m_focused = nullptr;
    if (m_settled_focus && !is_in_tree(m_settled_focus))
        m_settled_focus = nullptr;
}

bool Host::move_focus(bool backwards)
{
    // Tab stays inside the top layer while one is open.
    std::vector<Widget*> focusable;
    collect_focusable(input_target(), focusable);
    if (focusable.empty())
        return false;
    auto const current = std::ranges::find(focusable, m_focused);
    // With no current focus, forward starts at -1 so the first item is chosen, backward at 0 so it
    // wraps to the last.
    std::ptrdiff_t index = current == focusable.end() ? (backwards ? 0 : -1) : current - focusable.begin();
    auto const count = std::ptrdiff_t(focusable.size());
    // The second modulo keeps negatives in range: 3 items, index 0 backwards gives (-1 % 3 + 3) %
    // 3 = 2.
    index = ((index + (backwards ? -1 : 1)) % count + count) % count;
    set_focus(focusable[std::size_t(index)]);
    return true;
}

} // namespace vesk_ui
