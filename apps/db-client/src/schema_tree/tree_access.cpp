/*
 * Builds the accessibility nodes of the schema sidebar: a refresh button first, then one tree item
 * per catalog schema, with its tables as child nodes. Expansion is read from the tree's own sets
 * and selection from the session's selection. Focus comes from the keyboard cursor, whose row is
 * fetched with a one-row tree_window and compared against each schema and table.
 */
#include "schema_tree.hpp"

namespace db_client {

namespace {

// Table nodes carry a role, a label, a description and a selected state; their rect is left as the
// default.
vesk_ui::AccessNode table_node(SchemaInfo const& schema, TableInfo const& table, bool selected)
{
    vesk_ui::AccessNode node;
    node.id = table_control_id({ schema.name, table.name });
    node.role = vesk_ui::AccessRole::TreeItem;
    node.label = table.is_view ? "View" : "Table";
    // The label says what the node is; the name has to be read out too, with the count the
    // row shows ("about 2,100,000 rows" where the tree shows an estimate).
    node.description = table.name;
    if (std::string const count = row_count_text(table); !count.empty())
        node.description += ", " + count;
    node.states.selected = selected;
    return node;
}

} // namespace

std::vector<vesk_ui::AccessNode> access_nodes(
    SchemaTree const& tree, Catalog const& catalog, std::optional<TableRef> const& session_selection)
{
    std::vector<vesk_ui::AccessNode> nodes;
    // Only top-level nodes are reserved: the refresh button plus one per schema. Table nodes go
    // into each schema's own children vector.
    nodes.reserve(catalog.size() + 1);
    vesk_ui::AccessNode refresh;
    refresh.id = std::string(REFRESH_CONTROL_ID);
    refresh.role = vesk_ui::AccessRole::Button;
    refresh.label = "Refresh schema";
    refresh.rect = refresh_control_rect(tree);
    nodes.push_back(std::move(refresh));
    // The keyboard's row is the focused node while the tree has the keyboard.
    std::optional<TreeRow> cursor_row;
    // A cursor past the tree's end gives an empty window, so no node is marked focused.
    if (tree.focused && tree.cursor) {
        if (auto rows = tree_window(tree, catalog, *tree.cursor, 1).rows; !rows.empty())
            cursor_row = std::move(rows.front());
    }
    for (SchemaInfo const& schema : catalog) {
        vesk_ui::AccessNode node;
        node.id = schema_control_id(schema.name);
        node.role = vesk_ui::AccessRole::TreeItem;
        node.label = schema.name;
        node.states.expanded = tree.expanded_schemas.contains(schema.name);
        // The whole row value is compared, table count included, so a cursor on a Table or Column
        // row never focuses a schema node.
        node.states.focused = cursor_row == TreeRow { tree_row::Schema { schema.name, schema.tables.size() } };
        std::vector<vesk_ui::AccessNode> tables;
        tables.reserve(schema.tables.size());
        for (TableInfo const& table : schema.tables) {
            bool const selected = session_selection && session_selection->schema == schema.name
                && session_selection->table == table.name;
            tables.push_back(table_node(schema, table, selected));
            auto const* at = cursor_row ? std::get_if<tree_row::Table>(&*cursor_row) : nullptr;
            // A cursor on a Column row matches neither test, so no node is focused while it sits
            // on a column.
            tables.back().states.focused = at && at->table == TableRef { schema.name, table.name };
        }
        nodes.push_back(std::move(node).with_children(std::move(tables)));
    }
    return nodes;
}

} // namespace db_client
