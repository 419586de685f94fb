#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cell_value.hpp"

namespace db_client {

using Row = std::vector<CellValue>;

/// Limits every engine applies to one result.
inline constexpr std::size_t RESULT_ROW_LIMIT = 1000;
inline constexpr std::size_t RESULT_CELL_LIMIT = 100000;
inline constexpr std::size_t RESULT_WEIGHT_LIMIT = 8388608;

/// What a result column's declared type says about how its values are shown and sorted.
enum class ValueKind : std::uint8_t {
    /// Each cell by its own alternative: Int and Float cells are numbers, the rest text.
    Cell,
    /// Exact decimals (NUMERIC, DECIMAL): Text cells are decimal texts, shown and sorted as numbers.
    Decimal,
};

/// The value of one successful statement.
struct QueryResult {
    /// Rows changed; present only for a statement that yields no result columns.
    std::optional<std::uint64_t> affected;
    std::vector<std::string> columns;
    /// One per column where the engine knows them; a column without an entry is ValueKind::Cell.
    std::vector<ValueKind> kinds;
    std::vector<Row> rows;
    double elapsed_ms = 0;
    bool returns_rows = false;
    /// Rows were left out because a limit was reached.
    bool truncated = false;

    bool operator==(QueryResult const&) const = default;
};

/// The kind of `column`, ValueKind::Cell when the result does not say.
ValueKind value_kind(QueryResult const& result, std::size_t column);

/// A result, or the engine's or the worker's error text.
using QueryOutcome = std::expected<QueryResult, std::string>;

/// The SQL text with Unicode white space trimmed from both ends.
std::string_view trim_sql(std::string_view sql);

/// Measures a statement's wall time from construction.
class Stopwatch {
public:
    Stopwatch();
    /// Milliseconds since construction, as (seconds + nanoseconds / 1e9) × 1000.
    double elapsed_ms() const;

private:
    std::chrono::steady_clock::time_point m_start;
};

/// Keeps a statement's rows under the row, cell and weight limits.
///
/// Engines read rows one at a time:
///   1. a row is in hand: `accepts_more()`; false means stop (the row is not kept);
///   2. convert the row's values;
///   3. `keep(row)`; false means the budget is spent: stop, the row is dropped.
class RowCollector {
public:
    explicit RowCollector(std::vector<std::string> columns, std::vector<ValueKind> kinds = {});

    [[nodiscard]] bool accepts_more();
    [[nodiscard]] bool keep(Row row);

    /// The result for a statement that returned rows.
    QueryResult finish(Stopwatch const& stopwatch) &&;

private:
    std::vector<std::string> m_columns;
    std::vector<ValueKind> m_kinds;
    std::vector<Row> m_rows;
    std::size_t m_cells = 0;
    std::size_t m_weight = 0;
    bool m_truncated = false;
};

/// The result of a statement run for its effect.
QueryResult effect_result(std::optional<std::uint64_t> affected, Stopwatch const& stopwatch);

/// One line a human reads for a result: "8 rows · 1.2 ms", "1 row · 0.3 ms" or "3 rows affected · 0.4 ms".
std::string result_summary(QueryResult const& result);

} // namespace db_client
