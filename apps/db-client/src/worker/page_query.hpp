#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog.hpp"
#include "engine.hpp"
#include "query_result.hpp"

namespace db_client {

/// Wraps an identifier in the quote character, doubling every quote inside it.
std::string quote_identifier(std::string_view identifier, char quote);

/// What orders a table's rows while it is browsed: its key (the primary key's columns, or SQLite's
/// rowid), and a column the user sorted by, the key breaking ties.
struct TableOrder {
    /// Empty for a table without a key (and for a view): its pages go by OFFSET alone.
    std::vector<std::string> key;
    /// The key is SQLite's rowid, named unquoted so that a column cannot stand in for it.
    bool rowid = false;
    std::optional<std::string> sort_column = {};
    bool ascending = true;

    bool operator==(TableOrder const&) const = default;
};

/// The order a table is browsed in: its primary key's columns, else for an SQLite table its
/// rowid, else none.
TableOrder browse_order(TableInfo const& table, Engine engine);

/// Where a page starts, in the browse order.
namespace page_anchor {
/// Skips `offset` rows from the first.
struct FromStart {
    std::uint64_t offset = 0;
    bool operator==(FromStart const&) const = default;
};
/// Skips `offset` rows from the last, reading backwards; the rows come back in browse order.
struct FromEnd {
    std::uint64_t offset = 0;
    bool operator==(FromEnd const&) const = default;
};
/// The rows right after the row of this key (keyset: as fast on the last page as the first).
struct After {
    std::vector<CellValue> key;
    bool operator==(After const&) const = default;
};
/// The rows right before the row of this key.
struct Before {
    std::vector<CellValue> key;
    bool operator==(Before const&) const = default;
};
} // namespace page_anchor

using PageAnchor = std::variant<page_anchor::FromStart, page_anchor::FromEnd, page_anchor::After, page_anchor::Before>;

/// How a filter compares a column with its value.
enum class FilterOp : std::uint8_t { Contains, Equals, Greater, Less, IsNull, IsNotNull };

/// One condition of the filter: the column, the comparison and the text typed for it (unused by
/// the NULL tests). The value is bound, never written into the statement.
struct ColumnFilter {
    std::string column;
    FilterOp op = FilterOp::Contains;
    std::string value;

    bool operator==(ColumnFilter const&) const = default;
};

/// One page of a table to read: the rows that meet every filter, in the order, from the anchor.
struct PageRequest {
    TableRef table;
    TableOrder order;
    PageAnchor anchor;
    std::uint64_t limit = 0;
    std::vector<ColumnFilter> filters = {};

    bool operator==(PageRequest const&) const = default;
};

/// The statement that reads a page: its text, the values bound to its placeholders, how many
/// key columns it reads in front of the table's own, and whether it reads backwards.
struct PageStatement {
    std::string sql;
    std::vector<CellValue> parameters;
    std::size_t key_columns = 0;
    bool reversed = false;

    bool operator==(PageStatement const&) const = default;
};

/// The SELECT for a page in the engine's dialect. A key anchor needs a table with a key and no
/// sort column; any other anchor works for every table. Names are quoted, key and filter values
/// bound, never written into the text; "contains" matches the column's text form, with the
/// value's own "%" and "_" matched literally.
[[nodiscard]] std::expected<PageStatement, std::string> page_statement(PageRequest const& request, Engine engine);

/// A page's rows in browse order, and the keys of its first and last rows (empty without a key).
struct TablePage {
    QueryResult result;
    std::vector<CellValue> first_key;
    std::vector<CellValue> last_key;

    bool operator==(TablePage const&) const = default;
};

using PageOutcome = std::expected<TablePage, std::string>;

/// Splits the key columns off the statement's result and puts reversed rows back in order.
TablePage table_page(QueryResult result, PageStatement const& statement);

} // namespace db_client
