/*
 * Builds the title and the sections of a table's structure view from one TableInfo. Each section
 * pairs a fixed heading array with rows whose cells copy their x offset from the heading at the
 * same index, so labels and values line up. The row builders turn one column, key or index into a
 * StructureRow with its texts and tones. The section builders loop over the table's lists and set
 * stripes, and structure_sections decides which sections are included.
 */
#include "structure_view.hpp"

#include <array>

namespace db_client {

namespace {

// column_row reads these offsets by index 0 to 4, so adding, removing or reordering headings here
// must be matched there.
constexpr std::array<StructureHeading, 5> COLUMN_HEADINGS
    = { { { "Name", 0 }, { "Type", 200 }, { "Null", 360 }, { "Key", 430 }, { "Default", 510 } } };
constexpr std::array<StructureHeading, 3> KEY_HEADINGS
    = { { { "Constraint", 0 }, { "Column", 220 }, { "References", 360 } } };
constexpr std::array<StructureHeading, 3> INDEX_HEADINGS
    = { { { "Index", 0 }, { "Unique", 240 }, { "Columns", 330 } } };

// The separator goes only between parts: {"a","b","c"} with ", " gives "a, b, c"; one part is
// returned unchanged and an empty vector gives "".
std::string joined(std::vector<std::string> const& parts, std::string_view separator)
{
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0)
            text += separator;
        text += parts[index];
    }
    return text;
}

StructureRow column_row(ColumnInfo const& column, bool striped)
{
    using enum StructureTone;
    // Every row gets all five cells, even when the key text or the default is empty, and the badge
    // carries the column's kind.
    return { { { COLUMN_HEADINGS[0].offset, column.name, Text },
                 { COLUMN_HEADINGS[1].offset, column.data_type, Muted },
                 { COLUMN_HEADINGS[2].offset, column.not_null ? "NOT NULL" : "nullable", column.not_null ? KindC : Muted },
                 { COLUMN_HEADINGS[3].offset, column.primary_key ? "PK" : "", KindB },
                 { COLUMN_HEADINGS[4].offset, column.default_value.value_or(""), Muted } },
        striped, column.kind };
}

StructureRow key_row(std::string_view constraint, StructureTone tone, std::string const& column,
    std::string references, bool striped)
{
    return { { { KEY_HEADINGS[0].offset, std::string(constraint), tone },
                 { KEY_HEADINGS[1].offset, column, StructureTone::Text },
                 { KEY_HEADINGS[2].offset, std::move(references), StructureTone::Muted } },
        striped, std::nullopt };
}

StructureRow index_row(IndexInfo const& index, bool striped)
{
    using enum StructureTone;
    return { { { INDEX_HEADINGS[0].offset, index.name, Text },
                 { INDEX_HEADINGS[1].offset, index.unique ? "UNIQUE" : "—", index.unique ? KindA : Muted },
                 { INDEX_HEADINGS[2].offset, joined(index.columns, ", "), Muted } },
        striped, std::nullopt };
}

StructureSection columns_section(TableInfo const& table)
{
    StructureSection section { "COLUMNS", COLUMN_HEADINGS, {} };
    for (std::size_t index = 0; index < table.columns.size(); ++index)
        section.rows.push_back(column_row(table.columns[index], index % 2 == 1));
    return section;
}

/// Every primary-key column striped, then the foreign keys never striped.
StructureSection keys_section(TableInfo const& table)
{
    StructureSection section { "KEYS", KEY_HEADINGS, {} };
    for (ColumnInfo const& column : table.columns) {
        if (column.primary_key)
            section.rows.push_back(key_row("PRIMARY KEY", StructureTone::KindB, column.name, "—", true));
    }
    for (ForeignKeyInfo const& key : table.foreign_keys) {
        section.rows.push_back(key_row(
            "FOREIGN KEY", StructureTone::KindD, key.column, key.referenced_table + "." + key.referenced_column, false));
    }
    return section;
}

StructureSection indexes_section(TableInfo const& table)
{
    StructureSection section { "INDEXES", INDEX_HEADINGS, {} };
    for (std::size_t index = 0; index < table.indexes.size(); ++index)
        section.rows.push_back(index_row(table.indexes[index], index % 2 == 1));
    return section;
}

} // namespace

std::string structure_title(TableInfo const& table)
{
    std::string title = table.name + "   (" + std::to_string(table.columns.size()) + " columns";
    // row_count_text is empty only when the count is unknown, so the comma part is left out just
    // then; an estimate adds e.g. ", about 2,100,000 rows".
    if (std::string const count = row_count_text(table); !count.empty())
        title += ", " + count;
    title += ")";
    return title;
}

std::vector<StructureSection> structure_sections(TableInfo const& table)
{
    std::vector<StructureSection> sections;
    // COLUMNS is pushed even for a table with no columns.
    sections.push_back(columns_section(table));
    // KEYS is built before the check because its emptiness depends on primary-key flags as well as
    // foreign keys; INDEXES is tested on the table directly.
    StructureSection keys = keys_section(table);
    if (!keys.rows.empty())
        sections.push_back(std::move(keys));
    if (!table.indexes.empty())
        sections.push_back(indexes_section(table));
    return sections;
}

} // namespace db_client
