/*
 * Builds and describes the outcome of one statement. `trim_sql` strips Unicode white space from
 * both ends of the SQL with a small UTF-8 decoder. `RowCollector` gathers rows while it keeps
 * running totals of rows, cells and weight against the result limits, and `finish` then moves
 * everything into a `QueryResult`. `effect_result` builds the result for a statement that returns
 * no rows, and `result_summary` turns either kind into one line of text.
 */
#include "query_result.hpp"

#include <cstdio>
#include <limits>

namespace db_client {

namespace {

// Clamps at the largest size_t instead of wrapping, so a huge total still compares above a limit
// rather than coming out small.
std::size_t saturating_add(std::size_t a, std::size_t b)
{
    std::size_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<std::size_t>::max();
    return sum;
}

/// Decodes one UTF-8 scalar at text[index]; returns its length, or 1 for a stray byte.
std::size_t scalar_at(std::string_view text, std::size_t index, char32_t& scalar)
{
    // The lead byte sets the sequence length. If that sequence would run past the end, the byte is
    // taken alone as a one-byte scalar.
    auto const lead = static_cast<unsigned char>(text[index]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (index + length > text.size())
        length = 1;
    if (length == 1) {
        scalar = lead;
        return 1;
    }
    // Keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, "é".
    scalar = lead & (0xFF >> (length + 1));
    for (std::size_t offset = 1; offset < length; ++offset)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[index + offset]) & 0x3F);
    return length;
}

bool is_unicode_white_space(char32_t scalar)
{
    switch (scalar) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        // Covers U+2000 through U+200A, the run of typographic spaces.
        return scalar >= 0x2000 && scalar <= 0x200A;
    }
}

/// Start of the UTF-8 scalar that ends just before `end`.
std::size_t previous_scalar_start(std::string_view text, std::size_t end)
{
    // The caller must pass end > 0. The loop steps back over at most three continuation bytes and
    // never goes below index 0.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

/// "1 row", "0 rows", "12 rows".
std::string count_text(std::uint64_t rows)
{
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

} // namespace

std::string_view trim_sql(std::string_view sql)
{
    std::size_t begin = 0;
    while (begin < sql.size()) {
        char32_t scalar = 0;
        std::size_t length = scalar_at(sql, begin, scalar);
        if (!is_unicode_white_space(scalar))
            break;
        begin += length;
    }
    // A scalar is trimmed from the back only if decoding from its guessed start ends exactly at
    // `end`. For example, a trailing C2 A0 gives start = end − 2, length 2 and U+00A0, so it is
    // trimmed. A mismatch stops trimming.
    std::size_t end = sql.size();
    while (end > begin) {
        std::size_t start = previous_scalar_start(sql, end);
        char32_t scalar = 0;
        if (scalar_at(sql, start, scalar) != end - start || !is_unicode_white_space(scalar))
            break;
        end = start;
    }
    // The result is a view into `sql`, so it is valid only while the caller's text lives.
    return sql.substr(begin, end - begin);
}

Stopwatch::Stopwatch()
    : m_start(std::chrono::steady_clock::now())
{
}

double Stopwatch::elapsed_ms() const
{
    auto const elapsed = std::chrono::steady_clock::now() - m_start;
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    auto const nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    // Whole seconds and the leftover nanoseconds are converted separately. For example, 2 s and
    // 500000000 ns give (2 + 0.5) × 1000 = 2500.0 ms.
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanoseconds.count()) / 1e9) * 1000.0;
}

ValueKind value_kind(QueryResult const& result, std::size_t column)
{
    return column < result.kinds.size() ? result.kinds[column] : ValueKind::Cell;
}

RowCollector::RowCollector(std::vector<std::string> columns, std::vector<ValueKind> kinds)
    : m_columns(std::move(columns))
    , m_kinds(std::move(kinds))
{
}

bool RowCollector::accepts_more()
{
    // This is called with a row already in hand, so reaching the limit here means at least one row
    // is left out, and that is recorded as truncation.
    if (m_rows.size() < RESULT_ROW_LIMIT)
        return true;
    m_truncated = true;
    return false;
}

bool RowCollector::keep(Row row)
{
    std::size_t row_weight = 0;
    for (auto const& cell : row)
        row_weight = saturating_add(row_weight, cell_weight(cell));
    // The totals are worked out first and stored only if both stay within the limits, so a
    // rejected row leaves the counts as they were. A total exactly equal to a limit is still kept.
    std::size_t const cells = saturating_add(m_cells, row.size());
    std::size_t const weight = saturating_add(m_weight, row_weight);
    if (cells > RESULT_CELL_LIMIT || weight > RESULT_WEIGHT_LIMIT) {
        m_truncated = true;
        return false;
    }
    m_cells = cells;
    m_weight = weight;
    m_rows.push_back(std::move(row));
    return true;
}

// Rvalue-qualified because it moves the columns, kinds and rows out, which leaves the collector
// spent. `returns_rows` is true even when no row was kept.
QueryResult RowCollector::finish(Stopwatch const& stopwatch) &&
{
    QueryResult result;
    result.columns = std::move(m_columns);
    result.kinds = std::move(m_kinds);
    result.rows = std::move(m_rows);
    result.elapsed_ms = stopwatch.elapsed_ms();
    result.returns_rows = true;
    result.truncated = m_truncated;
    return result;
}

QueryResult effect_result(std::optional<std::uint64_t> affected, Stopwatch const& stopwatch)
{
    QueryResult result;
    result.affected = affected;
    result.elapsed_ms = stopwatch.elapsed_ms();
    return result;
}

std::string result_summary(QueryResult const& result)
{
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", result.elapsed_ms);
    if (result.returns_rows)
        return count_text(result.rows.size()) + (result.truncated ? "+" : "") + " · " + elapsed + " ms";
    // A statement with no affected count reads as "0 rows affected".
    return count_text(result.affected.value_or(0)) + " affected · " + elapsed + " ms";
}

} // namespace db_client
