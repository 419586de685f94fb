// Flattening the catalog into rows without materialising all of them: each schema's block of
// rows is sized from its table count and the columns of its expanded tables, so a window of rows
// is found by skipping whole blocks, then whole runs of collapsed tables.
#include "schema_tree.hpp"

#include <algorithm>
#include <string_view>

namespace db_client {

namespace {

/// How one schema's block of rows is made up.
struct SchemaBlock {
    bool expanded = false;
    /// Indices of its expanded tables, ascending.
    std::vector<std::size_t> open_tables;
    /// The schema row, its tables and the columns of the expanded ones.
    std::size_t rows = 1;
};

/// Where a row falls inside a schema's tables: the table, and 0 for its own row or k for its
/// column k − 1.
struct Place {
    std::size_t table = 0;
    std::size_t sub_row = 0;
};

std::vector<std::size_t> open_table_indices(SchemaTree const& tree, SchemaInfo const& schema)
{
    std::vector<std::string_view> names;
    for (auto it = tree.expanded_tables.lower_bound(TableRef { schema.name, {} });
         it != tree.expanded_tables.end() && it->schema == schema.name; ++it)
        names.push_back(it->table);
    std::vector<std::size_t> indices;
    if (names.empty())
        return indices;
    // The names come sorted from the set; one pass over the tables finds them all.
    for (std::size_t index = 0; index < schema.tables.size(); ++index) {
        if (std::ranges::binary_search(names, std::string_view(schema.tables[index].name)))
            indices.push_back(index);
    }
    return indices;
}

SchemaBlock block_of(SchemaTree const& tree, SchemaInfo const& schema)
{
    SchemaBlock block;
    block.expanded = tree.expanded_schemas.contains(schema.name);
    if (!block.expanded)
        return block;
    block.open_tables = open_table_indices(tree, schema);
    block.rows += schema.tables.size();
    for (std::size_t const index : block.open_tables)
        block.rows += schema.tables[index].columns.size();
    return block;
}

/// The place of the row `skip` rows below the schema row.
Place place_of(SchemaInfo const& schema, SchemaBlock const& block, std::size_t skip)
{
    std::size_t table = 0;
    for (std::size_t const open : block.open_tables) {
        if (skip <= open - table)
            break;
        skip -= open - table;
        std::size_t const size = 1 + schema.tables[open].columns.size();
        if (skip < size)
            return { open, skip };
        skip -= size;
        table = open + 1;
    }
    return { table + skip, 0 };
}

TreeRow table_row(SchemaInfo const& schema, TableInfo const& table)
{
    return tree_row::Table { { schema.name, table.name }, row_count_label(table), table.is_view };
}

TreeRow column_row(SchemaInfo const& schema, TableInfo const& table, ColumnInfo const& column)
{
    return tree_row::Column { { schema.name, table.name }, column_label(column), column.kind };
}

/// Appends the rows of one schema's block from `skip` on, until `rows` holds `count`.
void append_block(std::vector<TreeRow>& rows, SchemaInfo const& schema, SchemaBlock const& block, std::size_t skip,
    std::size_t count)
{
    if (skip == 0)
        rows.push_back(tree_row::Schema { schema.name, schema.tables.size() });
    if (!block.expanded)
        return;
    Place at = place_of(schema, block, skip == 0 ? 0 : skip - 1);
    for (; at.table < schema.tables.size() && rows.size() < count; ++at.table, at.sub_row = 0) {
        TableInfo const& table = schema.tables[at.table];
        if (at.sub_row == 0)
            rows.push_back(table_row(schema, table));
        if (!std::ranges::binary_search(block.open_tables, at.table))
            continue;
        for (std::size_t column = at.sub_row == 0 ? 0 : at.sub_row - 1;
             column < table.columns.size() && rows.size() < count; ++column)
            rows.push_back(column_row(schema, table, table.columns[column]));
    }
}

} // namespace

std::string column_label(ColumnInfo const& column)
{
    std::string label = column.name;
    if (column.primary_key)
        label += "  PK";
    else if (column.not_null)
        label += " ·";
    label += "  ";
    label += column.data_type;
    return label;
}

TreeWindow tree_window(SchemaTree const& tree, Catalog const& catalog, std::size_t first, std::size_t count)
{
    TreeWindow window;
    for (SchemaInfo const& schema : catalog) {
        SchemaBlock const block = block_of(tree, schema);
        std::size_t const position = window.row_count;
        if (window.rows.size() < count && position + block.rows > first)
            append_block(window.rows, schema, block, first > position ? first - position : 0, count);
        window.row_count += block.rows;
    }
    return window;
}

} // namespace db_client
