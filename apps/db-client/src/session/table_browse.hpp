#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "page_query.hpp"

namespace db_client {

/// Rows in one page of a browsed table, and how many pages stay in memory at most.
inline constexpr std::uint64_t BROWSE_PAGE_ROWS = 100;
inline constexpr std::size_t BROWSE_PAGES_KEPT = 16;

/// A page to read: its index and the request that reads it.
struct WantedPage {
    std::uint64_t page = 0;
    PageRequest request;
};

/// The rows in hand around what the grid shows: a run of whole pages without a gap, and the
/// position of its first row.
struct RowWindow {
    std::uint64_t first = 0;
    std::vector<Row> rows;
};

/// The Data tab's hold on one table: how many rows it has, which pages of it are in memory and
/// which are being read. Plain state, no thread; the session owns it.
///
/// How it works:
///   1. `want(first_row, rows)` (nothing after a failure) names the pages the grid shows (and one beyond each side) that
///      are neither in memory nor being read, each with the request that reads it fastest: by
///      key after or before a neighbouring page in memory, else by offset from the nearer end;
///   2. the session sends them, tells `sent` the request id of each, and hands each answer to
///      `apply`, which keeps the page (dropping the pages farthest from the view beyond
///      BROWSE_PAGES_KEPT) and corrects the row count when the table's end shows;
///   3. `window` gives the rows the grid draws; rows outside it are drawn as placeholders.
/// A new sort starts again from an empty memory; answers to older requests are then ignored.
class TableBrowse {
public:
    /// `row_count` is the count or estimate the catalog holds; absent when not known yet.
    TableBrowse(TableRef table, TableOrder order, std::optional<std::uint64_t> row_count, bool is_estimate);

    [[nodiscard]] std::vector<WantedPage> want(std::uint64_t first_row, std::uint64_t rows);
    void sent(std::uint64_t request_id, WantedPage wanted);
    /// False when the answer is for no request of the current order (it is dropped).
    bool apply(std::uint64_t request_id, PageOutcome outcome);
    /// Sorts by `column` ascending, or the other way when already sorted by it; forgets every page.
    void toggle_sort(std::string const& column);
    /// Shows only the rows that meet every filter (none: all rows), from an empty memory; the
    /// count of a filtered table is known once its end shows.
    void set_filters(std::vector<ColumnFilter> filters);
    /// Forgets every page and drops the answers on their way, keeping the order and the count.
    void forget_pages() { reset(); }
    /// A count that arrived later (the catalog's), while the end has not been seen.
    void set_row_count(std::uint64_t row_count, bool is_estimate);

    TableRef const& table() const { return m_table; }
    TableOrder const& order() const { return m_order; }
    std::vector<ColumnFilter> const& filters() const { return m_filters; }
    std::uint64_t row_count() const { return m_row_count; }
    /// The count is the server's estimate, not yet corrected by reaching the end.
    bool is_estimate() const { return m_is_estimate; }
    /// False while neither the catalog's count nor the table's end is known.
    bool count_known() const { return m_count_known; }
    std::vector<std::string> const& columns() const { return m_columns; }
    std::vector<ValueKind> const& kinds() const { return m_kinds; }
    bool has_columns() const { return m_has_columns; }
    std::size_t pages_kept() const { return m_pages.size(); }
    /// Pages have been asked for and not answered yet.
    bool waiting() const { return !m_in_flight.empty(); }
    /// The longest run of pages in memory that holds `first_row` or begins after it within the view.
    RowWindow window(std::uint64_t first_row, std::uint64_t rows) const;
    /// Changes whenever a page arrives or the order changes.
    std::uint64_t generation() const { return m_generation; }
    /// The error of the last page that failed, until one succeeds.
    std::optional<std::string> const& failure() const { return m_failure; }

private:
    struct Page {
        std::vector<Row> rows;
        std::vector<CellValue> first_key;
        std::vector<CellValue> last_key;
    };

    PageRequest request_for(std::uint64_t page) const;
    std::uint64_t page_count() const;
    void evict_far_from(std::uint64_t page);
    void reset();

    TableRef m_table;
    TableOrder m_order;
    std::vector<ColumnFilter> m_filters;
    /// The catalog's count, again in force when the filters go.
    std::optional<std::uint64_t> m_table_count;
    bool m_table_count_is_estimate = false;
    std::uint64_t m_row_count = 0;
    bool m_is_estimate = false;
    /// The count was taken from a short page: the end of the table is known.
    bool m_end_seen = false;
    bool m_count_known = false;
    std::vector<std::string> m_columns;
    std::vector<ValueKind> m_kinds;
    bool m_has_columns = false;
    /// The column the user sorted by last, the key's own included.
    std::optional<std::string> m_sorted_by;
    std::map<std::uint64_t, Page> m_pages;
    /// By request id.
    std::map<std::uint64_t, WantedPage> m_in_flight;
    std::uint64_t m_view_page = 0;
    std::uint64_t m_generation = 0;
    std::optional<std::string> m_failure;
};

/// "1,234,567": digits grouped by thousands.
std::string grouped_number(std::uint64_t value);
/// The line above the grid: "rows 1,201–1,300 of 2,000,000", "of about …" for an estimate,
/// without the count while it is not known, and " · filtered" when a filter applies.
std::string browse_position_text(TableBrowse const& browse, std::uint64_t first_row, std::uint64_t rows);

} // namespace db_client
