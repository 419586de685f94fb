/*
 * Turns key presses into cursor moves and tree hits for the schema tree. press_key flattens every
 * row through tree_window and clamps the cursor to them. It then picks either a target row or a
 * hit for the key, stores the cursor and scrolls it into view. It changes only the cursor, scroll
 * and type_ahead; expanding, collapsing and selecting are returned as hits for the caller to
 * apply. A row's depth is its variant index, so parents are found by scanning upward for a
 * shallower row.
 */
#include <algorithm>
#include <cctype>

#include "overloaded.hpp"
#include "schema_tree.hpp"
#include "vesk_ui/event.hpp"
#include "vesk_ui/row_scroll.hpp"

namespace db_client {

namespace {

// Depth relies on TreeRow's alternative order: Schema 0, Table 1, Column 2.
int depth(TreeRow const& row) { return int(row.index()); }

// The comparison folds case byte by byte. The cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values.
bool starts_with_folded(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() && std::ranges::equal(name.substr(0, prefix.size()), prefix, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A column row has no separate name, but its label begins with the column name, so matching a
// prefix of the label matches the name.
std::string_view row_name(TreeRow const& row)
{
    return std::visit(Overloaded {
                          [](tree_row::Schema const& schema) -> std::string_view { return schema.schema; },
                          [](tree_row::Table const& table) -> std::string_view { return table.table.table; },
                          [](tree_row::Column const& column) -> std::string_view { return column.label; },
                      },
        row);
}

bool is_expanded(SchemaTree const& tree, TreeRow const& row)
{
    if (auto const* schema = std::get_if<tree_row::Schema>(&row))
        return tree.expanded_schemas.contains(schema->schema);
    if (auto const* table = std::get_if<tree_row::Table>(&row))
        return tree.expanded_tables.contains(table->table);
    return false;
}

/// The hit that opens or closes `row`; nothing for a column, which has no children.
TreeHit toggle_hit(TreeRow const& row)
{
    if (auto const* schema = std::get_if<tree_row::Schema>(&row))
        return tree_hit::ToggleSchema { schema->schema };
    if (auto const* table = std::get_if<tree_row::Table>(&row))
        return tree_hit::ToggleTable { table->table };
    return {};
}

// At least one row counts as visible, so even a tree with no room still scrolls onto the cursor.
// With scroll 10, 5 visible rows and index 17, scroll becomes 13, showing rows 13 to 17.
void scroll_into_view(SchemaTree& tree, std::size_t index)
{
    std::size_t const visible
        = std::max<std::size_t>(vesk_ui::rows::visible_rows(tree.rect.height(), tree.header_height, tree.row_height), 1);
    if (index < tree.scroll)
        tree.scroll = index;
    else if (index >= tree.scroll + visible)
        tree.scroll = index + 1 - visible;
}

} // namespace

std::optional<TreeHit> press_key(SchemaTree& tree, Catalog const& catalog, vesk_ui::KeyPress const& key)
{
    using vesk_ui::Key;
    // Keys held with Control, Alt or Super are left to the caller.
    if (key.modifiers.control || key.modifiers.alt || key.modifiers.super)
        return std::nullopt;
    // Every row, built once per key: the keyboard is not the per-frame path.
    std::vector<TreeRow> const rows = tree_window(tree, catalog, 0, std::size_t(-1)).rows;
    if (rows.empty())
        return std::nullopt;
    std::size_t const last = rows.size() - 1;
    // A missing cursor acts as row 0, and a cursor left past the end after a collapse is clamped
    // to the last row.
    std::size_t const at = std::min(tree.cursor.value_or(0), last);
    // A page is one less than the visible rows, and at least 1: with 10 rows visible, PageDown
    // moves 9 and keeps one row in view.
    std::size_t const page = std::max<std::size_t>(
        vesk_ui::rows::visible_rows(tree.rect.height(), tree.header_height, tree.row_height), 2) - 1;
    std::optional<std::size_t> target;
    TreeHit hit;
    // Any key other than a typed character ends the type-ahead, even one the tree then ignores.
    if (key.key != Key::Character)
        tree.type_ahead.clear();
    switch (key.key) {
    case Key::Up:
        // While there is no cursor yet, both Up and Down land on row 0.
        target = tree.cursor ? (at == 0 ? 0 : at - 1) : 0;
        break;
    case Key::Down:
        target = tree.cursor ? std::min(at + 1, last) : 0;
        break;
    case Key::Home:
        target = 0;
        break;
    case Key::End:
        target = last;
        break;
    case Key::PageUp:
        target = at > page ? at - page : 0;
        break;
    case Key::PageDown:
        target = std::min(at + page, last);
        break;
    case Key::Right:
        // A collapsed schema or table asks to expand. A column gives an empty hit. An expanded row
        // steps down only when the next row is deeper, so an expanded schema with no tables stays
        // put.
        if (!is_expanded(tree, rows[at]))
            hit = toggle_hit(rows[at]);
        else if (at < last && depth(rows[at + 1]) > depth(rows[at]))
            target = at + 1;
        break;
    case Key::Left:
        if (is_expanded(tree, rows[at])) {
            hit = toggle_hit(rows[at]);
        } else {
            // Walks upward to the nearest shallower row, which is the parent. A schema row has
            // none, so the cursor stays where it is.
            for (std::size_t index = at; index-- > 0;) {
                if (depth(rows[index]) < depth(rows[at])) {
                    target = index;
                    break;
                }
            }
        }
        break;
    case Key::Enter:
    case Key::Space:
        if (auto const* table = std::get_if<tree_row::Table>(&rows[at]))
            hit = tree_hit::SelectTable { table->table };
        else if (auto const* column = std::get_if<tree_row::Column>(&rows[at]))
            hit = tree_hit::SelectTable { column->table };
        else
            hit = toggle_hit(rows[at]);
        break;
    case Key::Character: {
        if (key.text.empty())
            return std::nullopt;
        // Letters accumulate, and the search starts at the current row, so typing "ar" then "t"
        // stays on "artists" instead of skipping past it.
        tree.type_ahead += key.text;
        // The row under the cursor still matches while the name is being typed out.
        for (std::size_t step = 0; step < rows.size(); ++step) {
            // The search wraps around: from row 5 of 8 it checks rows 5, 6, 7, then 0 to 4.
            std::size_t const index = (at + step) % rows.size();
            if (starts_with_folded(row_name(rows[index]), tree.type_ahead)) {
                target = index;
                break;
            }
        }
        break;
    }
    default:
        // Unhandled keys leave the cursor and scroll untouched.
        return std::nullopt;
    }
    // The cursor is set even when only a hit was chosen, pinning it to the clamped row. An engaged
    // result holding monostate tells the caller the key was handled but there is nothing to carry
    // out.
    tree.cursor = target.value_or(at);
    scroll_into_view(tree, *tree.cursor);
    return hit;
}

} // namespace db_client
