/*
 * Holds the pages of one browsed table, keyed by page number, and the requests for pages still in
 * flight. want lists the pages a view lacks, the caller sends them and records each with sent, and
 * apply stores each reply while correcting the row count from where the data really ends. window
 * joins the pages in hand for display. Sorting, filtering and new counts reset or re-base the
 * count and raise the generation, so that readers can tell the content changed.
 */
#include "table_browse.hpp"

#include <algorithm>


namespace db_client {

namespace {

std::uint64_t distance(std::uint64_t a, std::uint64_t b)
{
    return a > b ? a - b : b - a;
}

} // namespace

// Without a count, one page of rows is assumed, marked as an estimate and not known, until replies
// show where the table ends.
TableBrowse::TableBrowse(TableRef table, TableOrder order, std::optional<std::uint64_t> row_count, bool is_estimate)
    : m_table(std::move(table))
    , m_order(std::move(order))
    , m_table_count(row_count)
    , m_table_count_is_estimate(is_estimate)
    , m_row_count(row_count.value_or(BROWSE_PAGE_ROWS))
    , m_is_estimate(is_estimate || !row_count)
    , m_count_known(row_count.has_value())
{
}

std::vector<WantedPage> TableBrowse::want(std::uint64_t first_row, std::uint64_t rows)
{
    // A page that failed is not asked for again each frame: a new order or table asks anew.
    if (m_failure || (m_count_known && m_row_count == 0))
        return {};
    // page_count is at least 1, so pages - 1 never wraps below zero.
    std::uint64_t const pages = page_count();
    m_view_page = first_row / BROWSE_PAGE_ROWS;
    std::uint64_t const first = std::min(m_view_page, pages - 1);
    // A rows of 0 counts as 1, and both ends are clamped to the last page; first_row = P-1 with
    // rows = 3 spans pages 0 and 1, where P is BROWSE_PAGE_ROWS.
    std::uint64_t const last = std::min((first_row + std::max<std::uint64_t>(rows, 1) - 1) / BROWSE_PAGE_ROWS, pages - 1);
    auto missing = [&](std::uint64_t page) {
        return !m_pages.contains(page)
            && std::ranges::none_of(m_in_flight, [&](auto const& entry) { return entry.second.page == page; });
    };
    std::vector<WantedPage> wanted;
    for (std::uint64_t page = first; page <= last; ++page) {
        if (missing(page))
            wanted.push_back({ page, request_for(page) });
    }
    // The pages beside the view only once the view is whole, so that they can go by key.
    if (!wanted.empty() || !m_in_flight.empty())
        return wanted;
    if (first > 0 && missing(first - 1))
        wanted.push_back({ first - 1, request_for(first - 1) });
    if (last + 1 < pages && missing(last + 1))
        wanted.push_back({ last + 1, request_for(last + 1) });
    return wanted;
}

void TableBrowse::sent(std::uint64_t request_id, WantedPage wanted)
{
    m_in_flight[request_id] = std::move(wanted);
}

bool TableBrowse::apply(std::uint64_t request_id, PageOutcome outcome)
{
    auto const found = m_in_flight.find(request_id);
    if (found == m_in_flight.end())
        return false;
    std::uint64_t const page = found->second.page;
    // The request is moved out before the entry is erased, since the anchor decides below how the
    // count changes.
    PageRequest const asked = std::move(found->second.request);
    m_in_flight.erase(found);
    // The generation rises for every answered request, failures included.
    ++m_generation;
    if (!outcome) {
        m_failure = std::move(outcome.error());
        return true;
    }
    m_failure.reset();
    // The column layout comes from the first page answered and is kept from then on.
    if (!m_has_columns) {
        m_columns = outcome->result.columns;
        m_kinds = outcome->result.kinds;
        m_has_columns = true;
    }
    std::uint64_t const start = page * BROWSE_PAGE_ROWS;
    std::uint64_t const got = outcome->result.rows.size();
    bool const forward = std::holds_alternative<page_anchor::FromStart>(asked.anchor)
        || std::holds_alternative<page_anchor::After>(asked.anchor);
    if (forward) {
        // A short forward page marks the end: page 3 returning 40 of P rows fixes the count at 3P
        // + 40, no longer an estimate.
        if (got < asked.limit) {
            m_row_count = start + got;
            m_end_seen = m_count_known = true;
            m_is_estimate = false;
        } else if (start + got >= m_row_count && !m_end_seen) {
            // More rows than counted: one more page is asked for when the view reaches it.
            m_row_count = start + got + 1;
        }
    } else if (got < asked.limit) {
        // Fewer rows before this point than counted: every position was off; read again.
        if (auto const* end = std::get_if<page_anchor::FromEnd>(&asked.anchor)) {
            // From the end, an offset o that returns got rows means the table holds exactly o +
            // got rows; a short Before page clears the pages without fixing the count.
            m_row_count = end->offset + got;
            m_end_seen = m_count_known = true;
            m_is_estimate = false;
        }
        m_pages.clear();
        return true;
    }
    // An empty page is not stored.
    if (got == 0)
        return true;
    m_pages[page] = Page { std::move(outcome->result.rows), std::move(outcome->first_key), std::move(outcome->last_key) };
    evict_far_from(m_view_page);
    return true;
}

void TableBrowse::toggle_sort(std::string const& column)
{
    // The same column again flips the direction; a new column starts ascending.
    m_order.ascending = m_sorted_by == column ? !m_order.ascending : true;
    m_sorted_by = column;
    // Sorting by the key alone keeps the key order, so that pages still go by key.
    bool const sole_key = m_order.key.size() == 1 && !m_order.rowid && m_order.key.front() == column;
    // Clearing sort_column lets request_for anchor pages on the key.
    m_order.sort_column = sole_key ? std::nullopt : std::optional<std::string>(column);
    reset();
}

void TableBrowse::set_filters(std::vector<ColumnFilter> filters)
{
    m_filters = std::move(filters);
    m_end_seen = false;
    // Without filters a known table count is restored; with filters the count is unknown and one
    // page is assumed again.
    if (m_filters.empty() && m_table_count) {
        m_row_count = *m_table_count;
        m_is_estimate = m_table_count_is_estimate;
        m_count_known = true;
    } else {
        m_row_count = BROWSE_PAGE_ROWS;
        m_is_estimate = true;
        m_count_known = false;
    }
    reset();
}

void TableBrowse::set_row_count(std::uint64_t row_count, bool is_estimate)
{
    m_table_count = row_count;
    m_table_count_is_estimate = is_estimate;
    // The table count is kept for when the filters are cleared, but the filtered count stays as it
    // is.
    if (!m_filters.empty())
        return;
    // Once the end was seen, the count comes from the data and no report overrides it; an
    // unchanged report leaves the generation as it was.
    if (m_end_seen || (m_count_known && row_count == m_row_count && is_estimate == m_is_estimate))
        return;
    // Pages are read from the end only once a count is known, so those in hand keep their place.
    m_row_count = std::max(row_count, m_pages.empty() ? std::uint64_t { 0 } : (m_pages.rbegin()->first + 1) * BROWSE_PAGE_ROWS);
    m_is_estimate = is_estimate;
    m_count_known = true;
    ++m_generation;
}

RowWindow TableBrowse::window(std::uint64_t first_row, std::uint64_t rows) const
{
    // Joins consecutive pages from the first one in hand at or after the view's first page and
    // stops at a gap; window.first may lie after first_row.
    std::uint64_t const last = (first_row + std::max<std::uint64_t>(rows, 1) - 1) / BROWSE_PAGE_ROWS;
    auto found = m_pages.lower_bound(first_row / BROWSE_PAGE_ROWS);
    RowWindow window;
    if (found == m_pages.end() || found->first > last)
        return window;
    window.first = found->first * BROWSE_PAGE_ROWS;
    for (std::uint64_t page = found->first; found != m_pages.end() && found->first == page && page <= last; ++found, ++page)
        window.rows.insert(window.rows.end(), found->second.rows.begin(), found->second.rows.end());
    return window;
}

PageRequest TableBrowse::request_for(std::uint64_t page) const
{
    PageRequest request { m_table, m_order, page_anchor::FromStart { page * BROWSE_PAGE_ROWS }, BROWSE_PAGE_ROWS, m_filters };
    // Key anchors serve only a key order without a sort column; a page before in hand wins over
    // one after.
    bool const by_key = !m_order.key.empty() && !m_order.sort_column;
    if (by_key) {
        if (auto before = m_pages.find(page - 1); page > 0 && before != m_pages.end()) {
            request.anchor = page_anchor::After { before->second.last_key };
            return request;
        }
        if (auto after = m_pages.find(page + 1); after != m_pages.end()) {
            request.anchor = page_anchor::Before { after->second.first_key };
            return request;
        }
    }
    bool const ordered = !m_order.key.empty() || m_order.sort_column;
    std::uint64_t const start = page * BROWSE_PAGE_ROWS;
    // Reading from the end is used only past the middle of an ordered count. Example: count 10P +
    // 5 and page 8 give offset P + 5 and limit P; page 10 gives offset 0 and limit 5.
    if (!ordered || start <= m_row_count / 2 || start >= m_row_count)
        return request;
    std::uint64_t const end = std::min(start + BROWSE_PAGE_ROWS, m_row_count);
    request.anchor = page_anchor::FromEnd { m_row_count - end };
    request.limit = end - start;
    return request;
}

std::uint64_t TableBrowse::page_count() const
{
    // Rounds up and is never below 1: a count of 0 gives 1 page, P + 1 gives 2.
    return std::max<std::uint64_t>((m_row_count + BROWSE_PAGE_ROWS - 1) / BROWSE_PAGE_ROWS, 1);
}

void TableBrowse::evict_far_from(std::uint64_t page)
{
    // Removes the page farthest from the view, one at a time, until BROWSE_PAGES_KEPT remain.
    while (m_pages.size() > BROWSE_PAGES_KEPT) {
        auto farthest = std::ranges::max_element(
            m_pages, {}, [&](auto const& entry) { return distance(entry.first, page); });
        m_pages.erase(farthest);
    }
}

void TableBrowse::reset()
{
    // The row count and filters are left as they are; only what was read or asked for is dropped.
    m_pages.clear();
    m_in_flight.clear();
    m_failure.reset();
    ++m_generation;
}

std::string grouped_number(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Example: 1234567 gets commas at 4 and then 1, giving 1,234,567.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string browse_position_text(TableBrowse const& browse, std::uint64_t first_row, std::uint64_t rows)
{
    std::string const filtered = browse.filters().empty() ? "" : " · filtered";
    std::uint64_t const total = browse.row_count();
    // "no rows" only when the count is known to be zero; otherwise just "rows".
    if (total == 0)
        return (browse.count_known() ? "no rows" : "rows") + filtered;
    // Positions shown are 1-based and clamped to the total: first_row 0 with 50 rows of 30 gives
    // rows 1–30 of 30.
    std::uint64_t const first = std::min(first_row, total - 1) + 1;
    std::uint64_t const last = std::min(first_row + std::max<std::uint64_t>(rows, 1), total);
    std::string text = "rows " + grouped_number(first) + "–" + grouped_number(last);
    if (!browse.count_known())
        return text + filtered;
    // An estimated count reads "of about N".
    return text + " of " + (browse.is_estimate() ? "about " : "") + grouped_number(total) + filtered;
}

} // namespace db_client
