#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

enum class AccessRole : std::uint8_t {
    Window,
    Group,
    Pane,
    Dialog,
    Button,
    Link,
    Menu,
    MenuItem,
    List,
    ListItem,
    Tree,
    TreeItem,
    TabList,
    Tab,
    TabPanel,
    Toolbar,
    TextInput,
    Label,
    Status,
    Separator,
    Table,
    /// One choice of a group of which exactly one is selected.
    RadioButton,
};

struct AccessStates {
    bool selected = false;
    bool focused = false;
    bool focusable = false;
    /// Busy: work for this node is under way.
    bool busy = false;
    /// Protected: the value is a secret and must not be read out.
    bool is_protected = false;
    /// Active: switched on or live, e.g. a connected connection.
    bool active = false;
    bool disabled = false;
    /// Present only on nodes that can expand.
    std::optional<bool> expanded;

    bool operator==(AccessStates const&) const = default;
};

/// One node of a widget's accessibility tree.
///
/// `id` names the control for automation and control actions; `action_id`, when set, is the
/// control action that activating the node performs (otherwise activating it performs `id`).
struct AccessNode {
    std::string id;
    std::string action_id;
    AccessRole role = AccessRole::Group;
    std::string label;
    std::string description;
    std::string value;
    AccessStates states;
    Rect rect;
    std::vector<AccessNode> children;

    AccessNode with_children(std::vector<AccessNode> nodes) &&;
    /// The id a control action for this node is addressed to: the action id, else the id.
    std::string_view control_id() const { return action_id.empty() ? std::string_view(id) : action_id; }

    bool operator==(AccessNode const&) const = default;
};

/// Kinds of control action, numbered as callers and invokers exchange them.
enum class ActionKind : std::uint8_t {
    Activate = 0,      ///< the default activation: click, press, open
    Click = 1,         ///< a further plain activation
    Toggle = 2,        ///< a further plain activation
    Increase = 3,
    Decrease = 4,
    SetText = 7,       ///< carries a text value
    ContextMenu = 10,
};

/// An action on a control: its kind and, for `SetText`, the text.
struct ActionValue {
    ActionKind kind = ActionKind::Activate;
    std::string text;

    bool operator==(ActionValue const&) const = default;
};

/// The number of an action kind, or nothing for numbers no kind has.
std::optional<ActionKind> action_kind_from_number(int number);

/// A control that can be invoked by id, derived from an accessibility tree.
struct ControlBinding {
    std::string control_id;
    AccessRole role = AccessRole::Group;
    std::string label;
    bool enabled = true;

    bool operator==(ControlBinding const&) const = default;
};

/// A request, raised by a widget, to invoke a control of the root by id.
struct ControlInvocation {
    std::string control_id;
    ActionValue value;
};

/// Every invocable control of the tree in depth-first order: each node with an id or an action
/// id, once per control id (the first node wins).
std::vector<ControlBinding> semantic_action_bindings(AccessNode const& root);

/// The first node, depth first, whose id or action id is `control_id`.
AccessNode const* find_access_node(AccessNode const& root, std::string_view control_id);

} // namespace vesk_ui
