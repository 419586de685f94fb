/*
 * Presents the host's access tree to Qt accessibility. AccessBridge keeps a snapshot of the tree
 * and a map from a stable key to an Entry holding the node, its parent key and its child keys;
 * each NodeAccessible holds only its key and looks everything up through the bridge on every call,
 * so one interface can outlive many refreshes. invalidate marks the snapshot stale and, while
 * accessibility is active, rebuilds it at once, drops interfaces whose keys vanished and sends
 * reorder and focus events; otherwise the next lookup rebuilds it. Actions from assistive tools go
 * back to the host by control id through invoke.
 */
#include "access_bridge.hpp"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>

#include "qt_convert.hpp"
#include "ui_window.hpp"
#include "vesk_ui/host.hpp"

namespace vesk_ui::backend {

namespace {

// Both Pane and TabPanel become Qt panes; a value outside the enum falls back to a grouping.
QAccessible::Role to_qt_role(AccessRole role)
{
    switch (role) {
    case AccessRole::Window: return QAccessible::Window;
    case AccessRole::Group: return QAccessible::Grouping;
    case AccessRole::Pane: return QAccessible::Pane;
    case AccessRole::Dialog: return QAccessible::Dialog;
    case AccessRole::Button: return QAccessible::Button;
    case AccessRole::Link: return QAccessible::Link;
    case AccessRole::Menu: return QAccessible::PopupMenu;
    case AccessRole::MenuItem: return QAccessible::MenuItem;
    case AccessRole::List: return QAccessible::List;
    case AccessRole::ListItem: return QAccessible::ListItem;
    case AccessRole::Tree: return QAccessible::Tree;
    case AccessRole::TreeItem: return QAccessible::TreeItem;
    case AccessRole::TabList: return QAccessible::PageTabList;
    case AccessRole::Tab: return QAccessible::PageTab;
    case AccessRole::TabPanel: return QAccessible::Pane;
    case AccessRole::Toolbar: return QAccessible::ToolBar;
    case AccessRole::TextInput: return QAccessible::EditableText;
    case AccessRole::Label: return QAccessible::StaticText;
    case AccessRole::Status: return QAccessible::StatusBar;
    case AccessRole::Separator: return QAccessible::Separator;
    case AccessRole::Table: return QAccessible::Table;
    case AccessRole::RadioButton: return QAccessible::RadioButton;
    }
    return QAccessible::Grouping;
}

QAccessible::State to_qt_state(AccessStates const& states)
{
    QAccessible::State state;
    state.selected = states.selected;
    state.focused = states.focused;
    // A focused node is always reported focusable; expansion states are set only when the node
    // says whether it is expanded, so other nodes are not reported expandable.
    state.focusable = states.focusable || states.focused;
    state.busy = states.busy;
    state.passwordEdit = states.is_protected;
    state.active = states.active;
    state.disabled = states.disabled;
    if (states.expanded) {
        state.expandable = true;
        state.expanded = *states.expanded;
        state.collapsed = !*states.expanded;
    }
    return state;
}

// name points at one of Qt's static action-name getters, so names are compared with what Qt itself
// hands to doAction.
struct NamedAction {
    QString const& (*name)();
    ActionKind kind;
};

// Accessibility action names and the control action each performs.
std::array<NamedAction, 5> const NAMED_ACTIONS { {
    { &QAccessibleActionInterface::pressAction, ActionKind::Activate },
    { &QAccessibleActionInterface::toggleAction, ActionKind::Toggle },
    { &QAccessibleActionInterface::increaseAction, ActionKind::Increase },
    { &QAccessibleActionInterface::decreaseAction, ActionKind::Decrease },
    { &QAccessibleActionInterface::showMenuAction, ActionKind::ContextMenu },
} };

/// One node of the tree; the empty key is the window.
class NodeAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface {
public:
    NodeAccessible(AccessBridge& bridge, std::string key)
        : m_bridge(bridge)
        , m_key(std::move(key))
    {
    }

    // Becomes invalid as soon as its key leaves the tree, while the handle itself stays registered
    // until the bridge drops it.
    bool isValid() const override { return m_bridge.entry(m_key) != nullptr; }
    // Only the window node stands for a Qt object, the window itself.
    QObject* object() const override { return m_key.empty() ? m_bridge.window() : nullptr; }
    QWindow* window() const override { return m_bridge.window(); }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Searched last to first, so where child rects overlap the later child wins; rects are in
        // screen coordinates through to_screen.
        for (int index = childCount() - 1; index >= 0; --index) {
            QAccessibleInterface* kid = child(index);
            if (kid && kid->rect().contains(x, y))
                return kid;
        }
        return nullptr;
    }

    QAccessibleInterface* parent() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        // The window node, and a node whose key has gone, report the application as their parent.
        if (m_key.empty() || !entry)
            return QAccessible::queryAccessibleInterface(qApp);
        return m_bridge.interface_for(entry->parent);
    }

    QAccessibleInterface* child(int index) const override
    {
        auto const* entry = m_bridge.entry(m_key);
        if (!entry || index < 0 || std::size_t(index) >= entry->children.size())
            return nullptr;
        return m_bridge.interface_for(entry->children[std::size_t(index)]);
    }

    int childCount() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        return entry ? int(entry->children.size()) : 0;
    }

    int indexOfChild(QAccessibleInterface const* child) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            if (this->child(index) == child)
                return index;
        }
        return -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        auto const* entry = m_bridge.entry(m_key);
        if (!entry)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return to_qstring(entry->node->label);
        case QAccessible::Description:
            return to_qstring(entry->node->description);
        case QAccessible::Value:
            // A protected field never reveals its value; the control id is offered as help text.
            return entry->node->states.is_protected ? QString() : to_qstring(entry->node->value);
        case QAccessible::Help:
            return to_qstring(entry->node->control_id());
        default:
            return {};
        }
    }

    void setText(QAccessible::Text kind, QString const& text) override
    {
        // Only the value can be written, and it is sent to the host as a SetText action; other
        // text kinds are ignored.
        if (kind == QAccessible::Value)
            m_bridge.invoke(m_key, { ActionKind::SetText, to_utf8(text) });
    }

    QRect rect() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        return entry ? m_bridge.to_screen(entry->node->rect) : QRect();
    }

    QAccessible::Role role() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        return entry ? to_qt_role(entry->node->role) : QAccessible::NoRole;
    }

    QAccessible::State state() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        QAccessible::State state = entry ? to_qt_state(entry->node->states) : QAccessible::State();
        state.invalid = entry == nullptr;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        // A text input's text is read as text, as screen readers read any field; a protected
        // one offers no text at all.
        auto const* entry = m_bridge.entry(m_key);
        // Every node offers actions, but only text inputs offer the text interface.
        if (type == QAccessible::TextInterface && entry && entry->node->role == AccessRole::TextInput)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // Text, read only: changes go through setText like any other value.
    QString text(int start, int end) const override { return field_text().mid(start, std::max(end - start, 0)); }
    // Counts UTF-16 units of the value, which is empty for a protected field.
    int characterCount() const override { return int(field_text().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    int selectionCount() const override { return 0; }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(QPoint const&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    QStringList actionNames() const override
    {
        auto const* entry = m_bridge.entry(m_key);
        // A node without a control id cannot be invoked, so it lists no actions; any other lists
        // all five whatever its role.
        if (!entry || entry->node->control_id().empty())
            return {};
        QStringList names;
        for (auto const& action : NAMED_ACTIONS)
            names << action.name();
        return names;
    }

    void doAction(QString const& name) override
    {
        // An unknown name does nothing.
        for (auto const& action : NAMED_ACTIONS) {
            if (action.name() == name)
                m_bridge.invoke(m_key, { action.kind, {} });
        }
    }

    QStringList keyBindingsForAction(QString const&) const override { return {}; }

private:
    QString field_text() const { return text(QAccessible::Value); }

    AccessBridge& m_bridge;
    std::string m_key;
};

// A control id gives a key that stays the same when the node moves in the tree; without one, or
// when an earlier node already took that id, the key is the parent's key, a slash and the child's
// index, so the window's second child is "/1" and its first child "/1/0".
std::string child_key(AccessNode const& node, std::string const& parent, std::size_t index, bool id_taken)
{
    if (!node.control_id().empty() && !id_taken)
        return "id:" + std::string(node.control_id());
    return parent + "/" + std::to_string(index);
}

// Changes when nodes come, go or are renamed; not when only their states or values change.
std::size_t tree_shape(std::map<std::string, AccessBridge::Entry> const& entries)
{
    // Mixes the entry count with each key and label in the map's sorted order, so the same tree
    // always gives the same number.
    std::size_t shape = entries.size();
    for (auto const& [key, entry] : entries)
        shape = shape * 31 + std::hash<std::string> {}(key) + std::hash<std::string> {}(entry.node->label);
    return shape;
}

} // namespace

AccessBridge::AccessBridge(UiWindow& window, Host& host)
    : m_window(window)
    , m_host(host)
{
    // Registered at once, so that Qt finds this interface (not a generic one) for the window.
    root();
}

AccessBridge::~AccessBridge()
{
    // Deletes every interface still registered, the window's included.
    for (auto const& [key, id] : m_interfaces)
        QAccessible::deleteAccessibleInterface(id);
}

QWindow* AccessBridge::window() const { return &m_window; }

QAccessibleInterface* AccessBridge::root() { return interface_for({}); }

QAccessibleInterface* AccessBridge::interface_for(std::string const& key)
{
    // An existing key reuses its registered interface; a new one is created and registered once,
    // and its Qt id kept for later lookup and deletion.
    if (auto const found = m_interfaces.find(key); found != m_interfaces.end())
        return QAccessible::accessibleInterface(found->second);
    auto* created = new NodeAccessible(*this, key); // Qt's cache owns it once registered
    m_interfaces.emplace(key, QAccessible::registerAccessibleInterface(created));
    return created;
}

AccessBridge::Entry const* AccessBridge::entry(std::string const& key)
{
    // Lookups rebuild a stale snapshot first, which covers the time accessibility was inactive and
    // invalidate skipped the rebuild.
    if (m_stale)
        refresh();
    auto const found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

void AccessBridge::refresh()
{
    m_stale = false;
    // Entries point into m_tree, so they are cleared and rebuilt right after it is replaced.
    m_tree = m_host.access_tree();
    m_entries.clear();
    index(m_tree, {}, {});
}

void AccessBridge::index(AccessNode const& node, std::string const& key, std::string const& parent)
{
    auto& entry = m_entries[key];
    entry = { &node, parent, {} };
    for (std::size_t child = 0; child < node.children.size(); ++child) {
        AccessNode const& kid = node.children[child];
        std::string const id_key = "id:" + std::string(kid.control_id());
        // The id-taken check sees only nodes indexed so far, so the first node with an id, in
        // depth-first order, keeps the id key.
        std::string const kid_key = child_key(kid, key, child, m_entries.contains(id_key));
        m_entries[key].children.push_back(kid_key);
        index(kid, kid_key, key);
    }
}

void AccessBridge::invalidate()
{
    m_stale = true;
    if (!QAccessible::isActive())
        return;
    refresh();
    std::size_t const shape = tree_shape(m_entries);
    if (shape != m_shape) {
        m_shape = shape;
        // Nodes that left the tree are dropped so their interfaces are not kept forever.
        std::erase_if(m_interfaces, [this](auto const& item) {
            // The window's empty key is never dropped, so the root interface lives as long as the
            // bridge.
            bool const gone = !item.first.empty() && !m_entries.contains(item.first);
            if (gone)
                QAccessible::deleteAccessibleInterface(item.second);
            return gone;
        });
        // Readers are told the tree changed only when its shape did, not on every state or value
        // change.
        QAccessibleEvent reorder(root(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    for (auto const& [key, entry] : m_entries) {
        // A node that newly gains focus gets one Focus event; a node that stays focused gets none
        // on later refreshes.
        if (entry.node->states.focused && key != m_focused_key) {
            m_focused_key = key;
            QAccessibleEvent focus(interface_for(key), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

bool AccessBridge::invoke(std::string const& key, ActionValue const& value)
{
    auto const* found = entry(key);
    // Unknown keys and nodes without a control id are refused and return false.
    if (!found || found->node->control_id().empty())
        return false;
    std::string const control_id(found->node->control_id());
    bool const handled = m_host.invoke(control_id, value);
    // The host has changed state, so a frame is scheduled and the snapshot rebuilt for readers to
    // see the result.
    m_window.schedule_frame();
    invalidate();
    return handled;
}

QRect AccessBridge::to_screen(Rect rect) const
{
    // The rect is rounded outward to whole pixels, then moved by the window's screen origin: local
    // (10.5, 4) to (30.5, 12) becomes x 10, width 21, and with the window at (100, 200) starts at
    // (110, 204).
    QRect const local = to_qrect(rect).toAlignedRect();
    return local.translated(m_window.mapToGlobal(QPoint(0, 0)));
}

} // namespace vesk_ui::backend
