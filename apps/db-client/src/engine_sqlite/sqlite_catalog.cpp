#include "sqlite_connection.hpp"
#include "sqlite_statement.hpp"

#include <algorithm>
#include <functional>

#include "page_query.hpp"

namespace db_client {

namespace {

using Status = std::expected<void, std::string>;

/// Steps every row of `sql`, handing each to `on_row`; the first failure ends the walk.
Status for_each_row(sqlite3* db, std::string const& sql, std::function<Status(sqlite3_stmt*)> const& on_row)
{
    auto statement = sqlite_prepare(db, sql);
    if (!statement)
        return std::unexpected(std::move(statement.error()));
    // A prepared result that holds no statement is taken as a walk with no rows rather than as an
    // error.
    if (!*statement)
        return {};
    for (;;) {
        int const rc = sqlite3_step(statement->get());
        if (rc == SQLITE_DONE)
            return {};
        // Any step result other than a row or done, such as a busy or interrupted database, ends
        // the walk with SQLite's message.
        if (rc != SQLITE_ROW)
            return std::unexpected(std::string(sqlite3_errmsg(db)));
        if (auto status = on_row(statement->get()); !status)
            return status;
    }
}

struct TableEntry {
    std::string name;
    bool is_view = false;
};

std::expected<std::vector<TableEntry>, std::string> list_tables(sqlite3* db)
{
    std::vector<TableEntry> entries;
    // type DESC puts 'view' before 'table', so views come first, each group sorted by name.
    auto status = for_each_row(db,
        "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%' "
        "ORDER BY type DESC, name",
        [&](sqlite3_stmt* row) -> Status {
            auto name = sqlite_column_text(row, 0);
            auto type = sqlite_column_text(row, 1);
            if (!name)
                return std::unexpected(name.error());
            if (!type)
                return std::unexpected(type.error());
            entries.push_back({ std::move(*name), *type == "view" });
            return {};
        });
    if (!status)
        return std::unexpected(status.error());
    return entries;
}

Status read_columns(sqlite3* db, std::string const& ident, TableInfo& table)
{
    // table_info rows hold the name in column 1, the declared type in 2, the not-null flag in 3,
    // the default text in 4 and the primary-key position in 5.
    return for_each_row(db, "PRAGMA table_info(" + ident + ")", [&](sqlite3_stmt* row) -> Status {
        auto name = sqlite_column_text(row, 1);
        auto type = sqlite_column_text(row, 2);
        if (!name)
            return std::unexpected(name.error());
        if (!type)
            return std::unexpected(type.error());
        ColumnInfo column;
        column.name = std::move(*name);
        // The kind must be derived before the type string is moved into data_type.
        column.kind = column_kind_for_type(*type);
        column.data_type = std::move(*type);
        // A column with no default has NULL here and leaves default_value untouched.
        if (sqlite3_column_type(row, 4) != SQLITE_NULL) {
            auto default_value = sqlite_column_text(row, 4);
            if (!default_value)
                return std::unexpected(default_value.error());
            column.default_value = std::move(*default_value);
        }
        column.not_null = sqlite3_column_int64(row, 3) != 0;
        column.primary_key = sqlite3_column_int64(row, 5) != 0;
        table.columns.push_back(std::move(column));
        return {};
    });
}

/// The primary-key columns of a table in key order: what a bare `REFERENCES t` points at.
std::vector<std::string> primary_key_columns(sqlite3* db, std::string const& table)
{
    std::vector<std::pair<std::int64_t, std::string>> keyed;
    // Position 0 marks a column outside the key; rows whose name cannot be read are skipped, and a
    // failed walk gives an empty list.
    auto status = for_each_row(db, "PRAGMA table_info(" + quote_identifier(table, '"') + ")", [&](sqlite3_stmt* row) -> Status {
        std::int64_t const position = sqlite3_column_int64(row, 5);
        auto name = sqlite_column_text(row, 1);
        if (position > 0 && name)
            keyed.emplace_back(position, std::move(*name));
        return {};
    });
    std::vector<std::string> columns;
    if (!status)
        return columns;
    // Sorting by position puts the key columns in key order: (2, "b") and (1, "a") give a, b.
    std::sort(keyed.begin(), keyed.end());
    for (auto& [position, name] : keyed)
        columns.push_back(std::move(name));
    return columns;
}

Status read_foreign_keys(sqlite3* db, std::string const& ident, TableInfo& table)
{
    // foreign_key_list rows hold the part number within the key in column 1, the referenced table
    // in 2, the local column in 3 and the referenced column in 4.
    return for_each_row(db, "PRAGMA foreign_key_list(" + ident + ")", [&](sqlite3_stmt* row) -> Status {
        auto column = sqlite_column_text(row, 3);
        auto referenced_table = sqlite_column_text(row, 2);
        if (!column)
            return std::unexpected(column.error());
        if (!referenced_table)
            return std::unexpected(referenced_table.error());
        std::string referenced_column;
        if (sqlite3_column_type(row, 4) == SQLITE_NULL) {
            // `REFERENCES t` without a column names t's primary key, as SQLite resolves it.
            auto key = primary_key_columns(db, *referenced_table);
            // Part numbers count from 0, so part 1 of a two-column key maps to the second
            // primary-key column; when the referenced table's key has fewer columns, the
            // referenced column stays empty.
            auto const position = static_cast<std::size_t>(sqlite3_column_int64(row, 1));
            if (position < key.size())
                referenced_column = key[position];
        } else {
            auto text = sqlite_column_text(row, 4);
            if (!text)
                return std::unexpected(text.error());
            referenced_column = std::move(*text);
        }
        table.foreign_keys.push_back({ std::move(*column), std::move(*referenced_table), std::move(referenced_column) });
        return {};
    });
}

Status read_index_columns(sqlite3* db, IndexInfo& index)
{
    return for_each_row(db, "PRAGMA index_info(" + quote_identifier(index.name, '"') + ")", [&](sqlite3_stmt* row) -> Status {
        // index_info column 2 is the column name and column 1 the table's column number.
        if (sqlite3_column_type(row, 2) == SQLITE_NULL) {
            // No column name: the key part is an expression, or the rowid (column number -1).
            index.columns.push_back(sqlite3_column_int64(row, 1) == -1 ? "rowid" : "(expression)");
            return {};
        }
        auto name = sqlite_column_text(row, 2);
        if (!name)
            return std::unexpected(name.error());
        index.columns.push_back(std::move(*name));
        return {};
    });
}

Status read_indexes(sqlite3* db, std::string const& ident, TableInfo& table)
{
    std::vector<IndexInfo> indexes;
    auto status = for_each_row(db, "PRAGMA index_list(" + ident + ")", [&](sqlite3_stmt* row) -> Status {
        auto name = sqlite_column_text(row, 1);
        if (!name)
            return std::unexpected(name.error());
        // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY constraints are named
        // sqlite_autoindex... and are left out.
        if (name->starts_with("sqlite_autoindex"))
            return {};
        indexes.push_back({ std::move(*name), {}, sqlite3_column_int64(row, 2) != 0 });
        return {};
    });
    if (!status)
        return status;
    // Index columns are read only after the index_list walk has ended, and table.indexes is
    // replaced only when every index has been read, so a failure leaves it as it was.
    for (auto& index : indexes) {
        if (auto read = read_index_columns(db, index); !read)
            return read;
    }
    table.indexes = std::move(indexes);
    return {};
}

/// SQLite keeps no row statistics: every table is counted.
std::optional<std::uint64_t> count_table(sqlite3* db, std::string const& ident)
{
    std::optional<std::uint64_t> count;
    // A view is counted by running it; when the walk fails, the count is nothing rather than 0.
    auto status = for_each_row(db, "SELECT COUNT(*) FROM " + ident, [&](sqlite3_stmt* row) -> Status {
        count = static_cast<std::uint64_t>(sqlite3_column_int64(row, 0));
        return {};
    });
    if (!status)
        return std::nullopt;
    return count;
}

} // namespace

CatalogOutcome load_structure(SqliteConnection& connection, StopRequested const& stop)
{
    sqlite3* db = connection.db();
    auto entries = list_tables(db);
    if (!entries)
        return std::unexpected(std::move(entries.error()));
    SchemaInfo schema { "main", {} };
    for (auto& entry : *entries) {
        // Stop is checked before each table, so a stop request discards the tables already read
        // and fails the whole load.
        if (stop_requested(stop))
            return std::unexpected(std::string(CATALOG_STOPPED));
        TableInfo table;
        table.is_view = entry.is_view;
        std::string const ident = quote_identifier(entry.name, '"');
        if (auto status = read_columns(db, ident, table); !status)
            return std::unexpected(std::move(status.error()));
        if (auto status = read_foreign_keys(db, ident, table); !status)
            return std::unexpected(std::move(status.error()));
        if (auto status = read_indexes(db, ident, table); !status)
            return std::unexpected(std::move(status.error()));
        table.name = std::move(entry.name);
        schema.tables.push_back(std::move(table));
    }
    return Catalog { std::move(schema) };
}

std::vector<TableRowCount> count_rows(SqliteConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop)
{
    std::vector<TableRowCount> counts;
    for (auto const& table : tables) {
        if (stop_requested(stop))
            break;
        counts.push_back({ table, count_table(connection.db(), quote_identifier(table.table, '"')), false });
    }
    return counts;
}

CatalogOutcome load_catalog(SqliteConnection& connection)
{
    return load_catalog_and_counts(connection);
}

} // namespace db_client
