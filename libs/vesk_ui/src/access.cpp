/*
 * Walks access trees for control bindings and node lookups, and checks numbers against the action
 * kinds the code accepts. Both walks are depth-first, parent before children, in child order.
 */
#include "vesk_ui/access.hpp"

#include <set>

namespace vesk_ui {

// Called on a temporary, this moves the children in and the node out, so trees can be built in one
// nested expression without copies.
AccessNode AccessNode::with_children(std::vector<AccessNode> nodes) &&
{
    children = std::move(nodes);
    return std::move(*this);
}

// Only the listed numbers are accepted; any other, such as 5, gives no kind.
std::optional<ActionKind> action_kind_from_number(int number)
{
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 10:
        return ActionKind(number);
    default:
        return std::nullopt;
    }
}

namespace {

// The first node to use a control id wins and later ones with the same id are skipped; nodes
// without an id add nothing, but their children are still visited.
void collect_bindings(AccessNode const& node, std::set<std::string, std::less<>>& seen, std::vector<ControlBinding>& out)
{
    auto const id = node.control_id();
    if (!id.empty() && seen.emplace(id).second)
        out.push_back({ std::string(id), node.role, node.label, !node.states.disabled });
    for (auto const& child : node.children)
        collect_bindings(child, seen, out);
}

} // namespace

std::vector<ControlBinding> semantic_action_bindings(AccessNode const& root)
{
    std::set<std::string, std::less<>> seen;
    std::vector<ControlBinding> bindings;
    collect_bindings(root, seen, bindings);
    return bindings;
}

// Matches either id or action_id and returns the first match in depth-first order; an empty id
// never matches.
AccessNode const* find_access_node(AccessNode const& root, std::string_view control_id)
{
    if (control_id.empty())
        return nullptr;
    if (root.id == control_id || root.action_id == control_id)
        return &root;
    for (auto const& child : root.children) {
        if (auto const* found = find_access_node(child, control_id))
            return found;
    }
    return nullptr;
}

} // namespace vesk_ui
