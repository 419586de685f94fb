/*
 * Turns pointer positions and control ids in the schema tree into TreeHit actions, and applies
 * those actions to the tree's expanded sets, selection and scroll position. hit_test checks the
 * refresh control first. It then converts the y offset below the header into a row index counted
 * from tree.scroll and fetches just that row through tree_window, so it sees the same rows that
 * are drawn. The row kind, and for tables the x position, decides the hit. hit_for_control parses
 * the ids built by schema_control_id and table_control_id back into hits, accepting only names the
 * given catalog still holds.
 */
#include "schema_tree.hpp"

#include <algorithm>
#include <cmath>

#include "overloaded.hpp"
#include "vesk_ui/row_scroll.hpp"

namespace db_client {

namespace {

constexpr std::string_view SCHEMA_PREFIX = "db.schema:";
constexpr std::string_view TABLE_PREFIX = "db.table:";
/// A press left of this, on a table row, toggles its columns instead of opening it.
constexpr double DISCLOSURE_WIDTH = 30.8;

// Removes the key if it is present, otherwise inserts it, so two calls with the same key leave the
// set as it was.
template<typename Set, typename Key> void toggle_in(Set& set, Key const& key)
{
    if (auto found = set.find(key); found != set.end())
        set.erase(found);
    else
        set.emplace(key);
}

bool has_schema(Catalog const& catalog, std::string_view name)
{
    return std::ranges::any_of(catalog, [&](SchemaInfo const& schema) { return schema.name == name; });
}

bool has_table(Catalog const& catalog, TableRef const& ref) { return find_table(catalog, ref) != nullptr; }

} // namespace

vesk_ui::Rect refresh_control_rect(SchemaTree const& tree)
{
    // The control is a square inside the header. With header_height 24 it is 20 by 20, sits 2
    // below the top, and its left edge is at rect.right − 28.
    double const side = tree.header_height - 4;
    vesk_ui::Rect const& rect = tree.rect;
    return vesk_ui::Rect::from_size({ rect.right - side - 8, rect.top + 2 }, { side, side });
}

TreeHit hit_test(SchemaTree const& tree, Catalog const& catalog, vesk_ui::Point point)
{
    vesk_ui::Rect const& rect = tree.rect;
    // This runs before the rect and header checks, so a press on the control wins even though rows
    // only start below the header.
    if (refresh_control_rect(tree).contains(point))
        return tree_hit::Refresh {};
    double const below_header = point.y - rect.top - tree.header_height;
    // The negated comparison also rejects a zero or NaN row height, which would otherwise make the
    // division below give an infinite or undefined index.
    if (!rect.contains(point) || below_header < 0 || !(tree.row_height > 0))
        return {};
    // Example: header 24, row_height 20, and a press 70 below the top give below_header 46.
    // floor(2.3) is 2, and with scroll 5 that makes row 7.
    std::size_t const index = tree.scroll + std::size_t(std::floor(below_header / tree.row_height));
    auto const rows = tree_window(tree, catalog, index, 1).rows;
    // An index past the last row gives an empty window and therefore the empty hit.
    if (rows.empty())
        return {};
    return std::visit(Overloaded {
                          [](tree_row::Schema const& row) -> TreeHit { return tree_hit::ToggleSchema { row.schema }; },
                          [&](tree_row::Table const& row) -> TreeHit {
                              // The strip is measured from the tree's left edge, not from the
                              // row's indentation.
                              if (point.x < rect.left + DISCLOSURE_WIDTH)
                                  return tree_hit::ToggleTable { row.table };
                              return tree_hit::SelectTable { row.table };
                          },
                          [](tree_row::Column const& row) -> TreeHit { return tree_hit::SelectTable { row.table }; },
                      },
        rows.front());
}

void apply(SchemaTree& tree, TreeHit const& hit)
{
    // Both the empty hit and Refresh leave the tree unchanged here.
    std::visit(Overloaded {
                   [](std::monostate) {},
                   [&](tree_hit::ToggleSchema const& toggle) { toggle_schema(tree, toggle.schema); },
                   [&](tree_hit::ToggleTable const& toggle) { toggle_table(tree, toggle.table); },
                   [&](tree_hit::SelectTable const& open) { select(tree, open.table); },
                   [](tree_hit::Refresh) {},
               },
        hit);
}

void scroll_by(SchemaTree& tree, std::ptrdiff_t delta)
{
    std::size_t const visible
        = vesk_ui::rows::visible_rows(tree.rect.height(), tree.header_height, tree.row_height);
    // The number of visible rows comes from the height left under the header. scrolled combines it
    // with the tree's stored row_count and the delta to give the new first row.
    tree.scroll = vesk_ui::rows::scrolled(tree.scroll, delta, tree.row_count, visible);
}

void toggle_schema(SchemaTree& tree, std::string_view schema) { toggle_in(tree.expanded_schemas, schema); }

// This only inserts, so repeated calls keep the schema expanded, unlike toggle_schema.
void expand_schema(SchemaTree& tree, std::string_view schema) { tree.expanded_schemas.emplace(schema); }

void toggle_table(SchemaTree& tree, TableRef const& table) { toggle_in(tree.expanded_tables, table); }

void select(SchemaTree& tree, TableRef table) { tree.selected = std::move(table); }

std::string schema_control_id(std::string_view schema)
{
    std::string id(SCHEMA_PREFIX);
    id += schema;
    return id;
}

std::string table_control_id(TableRef const& table)
{
    std::string id(TABLE_PREFIX);
    id += table.schema;
    // A NUL byte separates schema from table, so dots or colons in either name cannot be misread.
    // For example, schema "public" and table "users" give "db.table:public", then NUL, then
    // "users".
    id += '\0';
    id += table.table;
    return id;
}

TreeHit hit_for_control(Catalog const& catalog, std::string_view control_id)
{
    if (control_id == REFRESH_CONTROL_ID)
        return tree_hit::Refresh {};
    if (control_id.starts_with(SCHEMA_PREFIX)) {
        std::string_view const schema = control_id.substr(SCHEMA_PREFIX.size());
        // A schema that has left the catalog yields the empty hit instead of a toggle for a
        // missing schema.
        if (has_schema(catalog, schema))
            return tree_hit::ToggleSchema { std::string(schema) };
        return {};
    }
    if (!control_id.starts_with(TABLE_PREFIX))
        return {};
    std::string_view const key = control_id.substr(TABLE_PREFIX.size());
    // The split is at the first NUL. Everything after it, including any further NUL, becomes the
    // table name.
    std::size_t const separator = key.find('\0');
    if (separator == std::string_view::npos)
        return {};
    TableRef table { std::string(key.substr(0, separator)), std::string(key.substr(separator + 1)) };
    if (!has_table(catalog, table))
        return {};
    // A table id selects the table; it never toggles it, which matches a press to the right of the
    // disclosure strip.
    return tree_hit::SelectTable { std::move(table) };
}

} // namespace db_client
