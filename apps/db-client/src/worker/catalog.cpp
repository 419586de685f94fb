/*
 * Classifies column data types into kinds and marks, finds tables by schema and name, and moves
 * row counts between catalogs. row_counts_of collects the known counts of one catalog and
 * apply_row_counts writes them into another, matched by TableRef; countable_tables lists what a
 * count request should cover. row_count_label and row_count_text format a table's count, rounding
 * estimates to two significant digits first.
 */
#include "catalog.hpp"

#include <cmath>
#include <initializer_list>
#include <map>

namespace db_client {

std::string_view column_kind_mark(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return "#";
    case ColumnKind::Real:
        return "~";
    case ColumnKind::Text:
        return "T";
    case ColumnKind::Blob:
        return "B";
    case ColumnKind::Boolean:
        return "?";
    case ColumnKind::Temporal:
        return "@";
    case ColumnKind::Numeric:
        return "$";
    case ColumnKind::Other:
        return "•";
    }
    // Reached only when kind holds a value outside the enumerators.
    return "•";
}

ColumnKind column_kind_for_type(std::string_view data_type)
{
    // ASCII-only upper-casing; other bytes are left as they are.
    std::string upper(data_type);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    auto contains_any = [&](std::initializer_list<std::string_view> needles) {
        for (auto needle : needles)
            if (upper.find(needle) != std::string::npos)
                return true;
        return false;
    };
    // Checks run in this order, so "BIGINT" and "POINT" count as Integer, "DATETIME" as Temporal
    // and "DOUBLE PRECISION" as Real; an empty type falls to Blob.
    if (contains_any({ "INT" }))
        return ColumnKind::Integer;
    if (contains_any({ "BOOL" }))
        return ColumnKind::Boolean;
    if (contains_any({ "CHAR", "CLOB", "TEXT" }))
        return ColumnKind::Text;
    if (upper.empty() || contains_any({ "BLOB" }))
        return ColumnKind::Blob;
    if (contains_any({ "REAL", "FLOA", "DOUB" }))
        return ColumnKind::Real;
    if (contains_any({ "DATE", "TIME" }))
        return ColumnKind::Temporal;
    if (contains_any({ "NUMERIC", "DECIMAL", "MONEY" }))
        return ColumnKind::Numeric;
    return ColumnKind::Other;
}

TableInfo const* find_table(Catalog const& catalog, TableRef const& table)
{
    for (auto const& schema : catalog) {
        // The first schema with the matching name decides: a miss there returns nullptr without
        // looking at later schemas.
        if (schema.name != table.schema)
            continue;
        for (auto const& info : schema.tables)
            if (info.name == table.table)
                return &info;
        return nullptr;
    }
    return nullptr;
}

std::vector<TableRef> countable_tables(Catalog const& catalog)
{
    std::vector<TableRef> tables;
    for (auto const& schema : catalog)
        for (auto const& table : schema.tables)
            if (!table.is_view)
                tables.push_back({ schema.name, table.name });
    return tables;
}

std::vector<TableRowCount> row_counts_of(Catalog const& catalog)
{
    std::vector<TableRowCount> counts;
    for (auto const& schema : catalog)
        for (auto const& table : schema.tables)
            if (table.row_count)
                counts.push_back({ { schema.name, table.name }, table.row_count, table.row_count_is_estimate });
    return counts;
}

void apply_row_counts(Catalog& catalog, std::vector<TableRowCount> const& counts)
{
    std::map<TableRef, TableRowCount const*> by_table;
    // When two counts name the same table, the later one wins.
    for (auto const& count : counts)
        by_table[count.table] = &count;
    for (auto& schema : catalog) {
        for (auto& table : schema.tables) {
            auto found = by_table.find(TableRef { schema.name, table.name });
            if (found == by_table.end())
                continue;
            // A failed count (rows empty) overwrites an earlier known count and clears the
            // estimate flag.
            table.row_count = found->second->rows;
            table.row_count_is_estimate = found->second->rows && found->second->is_estimate;
        }
    }
}

namespace {

/// An estimate keeps two significant digits: more would claim a precision it does not have.
std::uint64_t two_significant_digits(std::uint64_t value)
{
    std::uint64_t scale = 1;
    // scale grows until fewer than three digits remain, then the value is rounded half up: 12,345
    // gets scale 1000 and becomes 12,000; values below 100 keep scale 1 and stay unchanged.
    while (value / scale >= 100)
        scale *= 10;
    return (value + scale / 2) / scale * scale;
}

std::string with_thousands_separators(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Inserting from the right keeps the earlier positions valid: "1234567" gets commas at 4 then
    // 1, giving "1,234,567".
    for (auto position = static_cast<std::ptrdiff_t>(digits.size()) - 3; position > 0; position -= 3)
        digits.insert(static_cast<std::size_t>(position), ",");
    return digits;
}

/// "≈120K", "≈2.1M", "≈45M", "≈3.2B".
std::string short_estimate(std::uint64_t value)
{
    struct Unit {
        double size;
        char const* suffix;
    };
    static constexpr Unit UNITS[] = { { 1e9, "B" }, { 1e6, "M" }, { 1e3, "K" } };
    // Units are tried from largest down on the rounded value, so 999,500 rounds to 1,000,000 and
    // shows as "≈1M".
    double const rounded = static_cast<double>(two_significant_digits(value));
    for (auto const& unit : UNITS) {
        if (rounded < unit.size)
            continue;
        double const scaled = rounded / unit.size;
        std::string number = std::to_string(static_cast<long long>(std::floor(scaled)));
        // Only values below 10 units get a tenth, and only a nonzero one: 2,100,000 gives "≈2.1M",
        // 45,000,000 gives "≈45M".
        if (scaled < 10) {
            long long const tenths = std::llround(scaled * 10) % 10;
            if (tenths != 0)
                number += "." + std::to_string(tenths);
        }
        return "≈" + number + unit.suffix;
    }
    // Reached when the rounded value is below 1000; the unrounded value is printed, e.g. 994 gives
    // "≈994".
    return "≈" + std::to_string(value);
}

} // namespace

std::string row_count_label(TableInfo const& table)
{
    if (!table.row_count)
        return {};
    return table.row_count_is_estimate ? short_estimate(*table.row_count) : std::to_string(*table.row_count);
}

std::string row_count_text(TableInfo const& table)
{
    if (!table.row_count)
        return {};
    if (table.row_count_is_estimate)
        return "about " + with_thousands_separators(two_significant_digits(*table.row_count)) + " rows";
    return std::to_string(*table.row_count) + " rows";
}

} // namespace db_client
