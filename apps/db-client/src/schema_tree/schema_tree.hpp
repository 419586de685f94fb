#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog.hpp"
#include "vesk_ui/access.hpp"
#include "vesk_ui/forward.hpp"
#include "vesk_ui/geometry.hpp"

namespace vesk_ui {
struct KeyPress;
} // namespace vesk_ui

namespace db_client {

/// One line of the schema tree. Rows are plain values: they carry what painting needs, so they
/// stay valid when the catalog they came from is replaced.
namespace tree_row {
struct Schema {
    std::string schema;
    std::size_t table_count = 0;

    bool operator==(Schema const&) const = default;
};
/// A table or a view.
struct Table {
    TableRef table;
    /// The row count as drawn ("1234", "≈2.1M"); empty when unknown.
    std::string count_label;
    bool is_view = false;

    bool operator==(Table const&) const = default;
};
struct Column {
    TableRef table;
    /// Name, key or NOT NULL mark, data type: "artist_id  PK  INTEGER", "name ·  TEXT".
    std::string label;
    ColumnKind kind = ColumnKind::Other;

    bool operator==(Column const&) const = default;
};
} // namespace tree_row
using TreeRow = std::variant<tree_row::Schema, tree_row::Table, tree_row::Column>;

/// What a point of the tree (or an activated accessibility node) asks for.
namespace tree_hit {
struct ToggleSchema {
    std::string schema;
    bool operator==(ToggleSchema const&) const = default;
};
struct ToggleTable {
    TableRef table;
    bool operator==(ToggleTable const&) const = default;
};
/// Open the table: the workspace selects it in the session, `apply` selects it in the tree.
struct SelectTable {
    TableRef table;
    bool operator==(SelectTable const&) const = default;
};
/// The header's refresh control: the workspace reads the schema again.
struct Refresh {
    bool operator==(Refresh const&) const = default;
};
} // namespace tree_hit
using TreeHit
    = std::variant<std::monostate, tree_hit::ToggleSchema, tree_hit::ToggleTable, tree_hit::SelectTable, tree_hit::Refresh>;

/// The control id of the header's refresh control.
inline constexpr std::string_view REFRESH_CONTROL_ID = "db.schema.refresh";

/// The sidebar's schema tree: what is expanded, selected and scrolled, by name, so it survives
/// catalog reloads. The catalog itself stays the session's; every call that needs it is given it.
///
/// How the workspace drives it:
///   1. sets `rect` at layout, `pointer` on every pointer move;
///   2. `draw` each frame: heights, the visible rows, painting;
///   3. a press: `hit_test`, then `apply`, and for `SelectTable` the session's table selection;
///   4. a wheel: `scroll_by(tree, vesk_ui::rows::wheel_rows(dy))`.
/// UI thread only.
struct SchemaTree {
    /// The rows painted by the last draw, from `scroll` on.
    std::vector<TreeRow> rows;
    /// How many rows the whole tree had at the last draw.
    std::size_t row_count = 0;
    std::optional<TableRef> selected;
    std::set<std::string, std::less<>> expanded_schemas { "main" };
    std::set<TableRef> expanded_tables;
    vesk_ui::Rect rect;
    /// Last pointer position; none before the first move.
    std::optional<vesk_ui::Point> pointer;
    /// Index of the first visible row.
    std::size_t scroll = 0;
    double row_height = 24;
    double header_height = 26;
    /// The row the keyboard is on, as an index of the whole tree; none until a key moved it.
    std::optional<std::size_t> cursor;
    /// The keyboard's row is outlined only while the tree has the keyboard.
    bool focused = false;
    /// What was typed to jump to a row by name; the workspace clears it after a pause.
    std::string type_ahead;
};

/// "name", then "  PK" for a key column or " ·" for a NOT NULL one, two spaces, the data type.
std::string column_label(ColumnInfo const& column);

/// A stretch of the flattened tree and the length of the whole.
struct TreeWindow {
    /// Rows `first` … `first + count − 1` (fewer at the tree's end).
    std::vector<TreeRow> rows;
    /// All rows of the tree for the catalog.
    std::size_t row_count = 0;
};
/// Builds only the asked rows: costs what they cost plus one pass over the schemas (and over the
/// table names of a schema with expanded tables), never the whole flattened tree.
TreeWindow tree_window(SchemaTree const& tree, Catalog const& catalog, std::size_t first, std::size_t count);

/// Measures the heights, lays out the visible rows and paints them into `tree.rect`.
void draw(SchemaTree& tree, vesk_ui::TextRenderer const& text, vesk_ui::Scene& scene, Catalog const& catalog,
    vesk_ui::Theme const& theme);

/// The header's refresh control, at its right end.
vesk_ui::Rect refresh_control_rect(SchemaTree const& tree);

/// What a press at `point` asks for, read from the current catalog with the last draw's heights.
TreeHit hit_test(SchemaTree const& tree, Catalog const& catalog, vesk_ui::Point point);
/// Carries out the tree's part of a hit: toggles, or the new selection.
void apply(SchemaTree& tree, TreeHit const& hit);
/// What a key asks of the tree. Up, Down, Home, End and the page keys move the cursor; Right
/// expands the row or steps onto its first child; Left collapses it or steps out to its parent;
/// Enter and Space open a table (a column opens its table) or toggle a schema; typed letters jump
/// to the next row whose name starts with them. The cursor moves and scrolls into view here; the
/// hit returned is for the caller to carry out like a press's. Nothing when the key is not the
/// tree's.
std::optional<TreeHit> press_key(SchemaTree& tree, Catalog const& catalog, vesk_ui::KeyPress const& key);
/// Scrolls by whole rows, within the rows of the last draw.
void scroll_by(SchemaTree& tree, std::ptrdiff_t delta);

void toggle_schema(SchemaTree& tree, std::string_view schema);
void expand_schema(SchemaTree& tree, std::string_view schema);
void toggle_table(SchemaTree& tree, TableRef const& table);
void select(SchemaTree& tree, TableRef table);

/// "db.schema:" and the schema name.
std::string schema_control_id(std::string_view schema);
/// "db.table:", the schema, one NUL character, the table.
std::string table_control_id(TableRef const& table);

/// The header's refresh button, then one node per schema with its tables as children; a table is
/// marked selected when it is the session's selection (which may differ from the tree's own).
std::vector<vesk_ui::AccessNode> access_nodes(
    SchemaTree const& tree, Catalog const& catalog, std::optional<TableRef> const& session_selection);
/// The hit that activating a node of `access_nodes` stands for: a schema node toggles its schema,
/// a table node opens its table. Nothing for ids of schemas or tables not in the catalog.
TreeHit hit_for_control(Catalog const& catalog, std::string_view control_id);

} // namespace db_client
