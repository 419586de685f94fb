#pragma once

#include <QAccessible>
#include <map>
#include <string>
#include <vector>

#include "vesk_ui/access.hpp"

class QAccessibleInterface;
class QWindow;

namespace vesk_ui {
class Host;
}

namespace vesk_ui::backend {

class UiWindow;

/// Presents the host's accessibility tree to the desktop's assistive technologies.
///
/// How it works:
///   1. the window's interface (registered for the window object, so the application's
///      accessible root lists it) answers for the tree's window node;
///   2. every other node gets an interface on first request, keyed by its control id, or by its
///      parent's key and its index when it has none; Qt's cache owns it, the bridge deletes it;
///   3. interfaces resolve their key in a snapshot of the tree taken when first needed after the
///      last change, so they stay valid while nodes come and go;
///   4. actions (press, toggle, increase, decrease, menu, set value) invoke the node's control.
/// UI thread only.
class AccessBridge {
public:
    struct Entry {
        AccessNode const* node = nullptr;
        std::string parent;
        std::vector<std::string> children;
    };

    AccessBridge(UiWindow& window, Host& host);
    ~AccessBridge();
    AccessBridge(AccessBridge const&) = delete;
    AccessBridge& operator=(AccessBridge const&) = delete;

    QAccessibleInterface* root();
    /// The tree may have changed: drop the snapshot and tell listening technologies.
    void invalidate();
    /// The node under `key` in the current snapshot; null when it is gone.
    Entry const* entry(std::string const& key);
    QAccessibleInterface* interface_for(std::string const& key);
    bool invoke(std::string const& key, ActionValue const& value);
    /// Window-relative rectangle in screen coordinates.
    QRect to_screen(Rect rect) const;
    QWindow* window() const;

private:
    void refresh();
    void index(AccessNode const& node, std::string const& key, std::string const& parent);

    UiWindow& m_window;
    Host& m_host;
    AccessNode m_tree;
    std::map<std::string, Entry> m_entries;
    std::map<std::string, QAccessible::Id> m_interfaces;
    std::string m_focused_key;
    std::size_t m_shape = 0;
    bool m_stale = true;
};

} // namespace vesk_ui::backend
