#pragma once

#include <compare>
#include <cstdint>
#include <expected>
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
    /// Absent for views and when counting failed.
    std::optional<std::uint64_t> row_count;
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<ForeignKeyInfo> foreign_keys;
    std::vector<IndexInfo> indexes;
    bool is_view = false;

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

} // namespace db_client
