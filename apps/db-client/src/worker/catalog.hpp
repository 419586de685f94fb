#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db_client {

/// Coarse class of a column's data type, in the order of its marks.
enum class ColumnKind : std::uint8_t { Integer, Real, Text, Blob, Boolean, Temporal, Numeric, Other };

/// The one-character mark drawn for a column kind ("#", "~", "T", "B", "?", "@", "$", "•").
std::string_view column_kind_mark(ColumnKind kind);
/// Classifies a data type by substrings of its upper-cased text, first match wins.
ColumnKind column_kind_for_type(std::string_view data_type);

struct ColumnInfo {
    std::string name;
    /// Exactly as the engine's catalog reports it.
    std::string data_type;
    std::optional<std::string> default_value;
    bool not_null = false;
    bool primary_key = false;
    ColumnKind kind = ColumnKind::Other;

    bool operator==(ColumnInfo const&) const = default;
};

/// One column of a foreign key; a composite key is listed once per column.
struct ForeignKeyInfo {
    std::string column;
    std::string referenced_table;
    std::string referenced_column;

    bool operator==(ForeignKeyInfo const&) const = default;
};

struct IndexInfo {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;

    bool operator==(IndexInfo const&) const = default;
};

struct TableInfo {
    /// Absent for views, while not known yet and when counting failed.
    std::optional<std::uint64_t> row_count;
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<ForeignKeyInfo> foreign_keys;
    std::vector<IndexInfo> indexes;
    bool is_view = false;
    /// The count is the server's statistics' estimate: the table was too large to count.
    bool row_count_is_estimate = false;

    bool operator==(TableInfo const&) const = default;
};

struct SchemaInfo {
    std::string name;
    std::vector<TableInfo> tables;

    bool operator==(SchemaInfo const&) const = default;
};

/// A table or view named by its schema and its own name.
struct TableRef {
    std::string schema;
    std::string table;

    auto operator<=>(TableRef const&) const = default;
};

/// What a connection can browse.
using Catalog = std::vector<SchemaInfo>;
using CatalogOutcome = std::expected<Catalog, std::string>;

/// Above this many rows by the server's statistics a table is not counted: its estimate is shown.
inline constexpr std::uint64_t EXACT_COUNT_LIMIT = 100'000;

/// The row count of one table as a count request found it.
struct TableRowCount {
    TableRef table;
    /// Absent when counting failed.
    std::optional<std::uint64_t> rows;
    bool is_estimate = false;

    bool operator==(TableRowCount const&) const = default;
};

/// The table or view `table` names; nothing when the catalog has none of that name.
TableInfo const* find_table(Catalog const& catalog, TableRef const& table);
/// The tables of a catalog whose rows can be counted (every table, no view), in catalog order.
std::vector<TableRef> countable_tables(Catalog const& catalog);
/// The counts a catalog holds, for carrying them over to a newer one.
std::vector<TableRowCount> row_counts_of(Catalog const& catalog);
/// Writes each count into the table it names; counts of tables the catalog lacks are ignored.
void apply_row_counts(Catalog& catalog, std::vector<TableRowCount> const& counts);

/// Asked between the statements of background catalog work: true when the connection is wanted
/// for something newer and the work should stop where it is. May be empty: never stop.
using StopRequested = std::function<bool()>;

/// The error of background catalog work that stopped because `StopRequested` said so.
inline constexpr char const* CATALOG_STOPPED = "Reading the catalog stopped for newer work";

inline bool stop_requested(StopRequested const& stop)
{
    return stop && stop();
}

/// The structure first, then every count, without interruption: for callers that want the whole
/// catalog at once. `load_structure` and `count_rows` are the engine's.
template<class Connection>
CatalogOutcome load_catalog_and_counts(Connection& connection)
{
    auto catalog = load_structure(connection, {});
    if (catalog)
        apply_row_counts(*catalog, count_rows(connection, countable_tables(*catalog), {}));
    return catalog;
}

/// The count as a table row shows it: "1234", an estimate as "≈2.1M"; empty when unknown.
std::string row_count_label(TableInfo const& table);
/// The count in words: "1234 rows", an estimate as "about 2,100,000 rows"; empty when unknown.
std::string row_count_text(TableInfo const& table);

} // namespace db_client
