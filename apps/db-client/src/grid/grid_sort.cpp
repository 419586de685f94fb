// Sorting compares precomputed keys: every cell is classified and lower-cased once, not once per
// comparison. The order is total, as a stable sort needs: numbers and texts never compare with
// each other by text, and NaN has its own place after the other numbers.
#include "grid_sort.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <unicode/ucasemap.h>

#include "decimal_order.hpp"
#include "overloaded.hpp"

namespace db_client {

namespace {

// rank is compared first. Only the member that belongs to the rank is read: number for Number,
// decimal for Decimal, text for Text.
struct SortKey {
    /// A column's numbers are all Number or, in a decimal column, all Decimal.
    enum class Rank : std::uint8_t { Missing, Null, Number, Decimal, Text };
    // A default key is Missing, the rank given to cells a short row lacks; Rank's declared order
    // is the sort order of ranks.
    Rank rank = Rank::Missing;
    double number = 0;
    std::string text;
    DecimalKey decimal;
};

// Lets unique_ptr release the ICU case map.
struct CaseMapClose {
    void operator()(UCaseMap* map) const noexcept { ucasemap_close(map); }
};

/// Unicode lower-casing (the root locale's full mapping) with a fast path for ASCII.
class LowerCaser {
public:
    LowerCaser()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale name selects the root locale. If opening fails, m_map is left null and
        // every text takes the ASCII path.
        m_map.reset(ucasemap_open("", 0, &status));
        if (U_FAILURE(status))
            m_map.reset();
    }

    std::string operator()(std::string_view text) const
    {
        bool const ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // ASCII text, a missing map, and texts too long for ICU's int32_t lengths use ASCII
        // lower-casing, which leaves non-ASCII bytes unchanged.
        if (ascii || !m_map || text.size() > INT32_MAX / 2)
            return ascii_lower(text);
        // The buffer starts 16 bytes larger than the input.
        std::string lowered(text.size() + 16, '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t const length = ucasemap_utf8ToLower(m_map.get(), lowered.data(), int32_t(lowered.size()),
                text.data(), int32_t(text.size()), &status);
            // On overflow ICU reports the length it needs; the buffer is resized to that and the
            // call retried once. Any other failure falls back to ASCII lower-casing.
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                lowered.resize(std::size_t(length));
                continue;
            }
            if (U_FAILURE(status))
                break;
            lowered.resize(std::size_t(length));
            return lowered;
        }
        return ascii_lower(text);
    }

private:
    static std::string ascii_lower(std::string_view text)
    {
        std::string lowered(text);
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return lowered;
    }

    std::unique_ptr<UCaseMap, CaseMapClose> m_map;
};

SortKey text_key(std::string text) { return SortKey { SortKey::Rank::Text, 0, std::move(text), {} }; }

SortKey key_of(CellValue const& cell, LowerCaser const& lower)
{
    // Each cell becomes one key. Integers are stored as doubles and ranked with doubles, and
    // binary cells are ranked as text by their lower-cased display text.
    return std::visit(Overloaded {
                          [](NullCell) { return SortKey { SortKey::Rank::Null, 0, {}, {} }; },
                          [](std::int64_t value) { return SortKey { SortKey::Rank::Number, double(value), {}, {} }; },
                          [](double value) { return SortKey { SortKey::Rank::Number, value, {}, {} }; },
                          [&](std::string const& text) { return text_key(lower(text)); },
                          [&](BinaryCell const& binary) { return text_key(lower(cell_display_text(binary))); },
                      },
        cell);
}

/// In a decimal column every number, and every text that reads as one, is compared exactly.
SortKey decimal_key_of(CellValue const& cell, LowerCaser const& lower)
{
    // Integers, doubles, and strings that parse as decimals get a Decimal key. Anything that
    // yields no decimal falls back to key_of, so NULL stays Null and unparsed text stays Text.
    std::optional<DecimalKey> decimal;
    if (auto const* value = std::get_if<std::int64_t>(&cell))
        decimal = decimal_key(*value);
    else if (auto const* value = std::get_if<double>(&cell))
        decimal = decimal_key(*value);
    else if (auto const* text = std::get_if<std::string>(&cell))
        decimal = parse_decimal(*text);
    if (!decimal)
        return key_of(cell, lower);
    return SortKey { SortKey::Rank::Decimal, 0, {}, std::move(*decimal) };
}

SortKey key_of(Row const& row, std::size_t column, ValueKind kind, LowerCaser const& lower)
{
    // Missing ranks before NULL.
    if (column >= row.size())
        return {};
    return kind == ValueKind::Decimal ? decimal_key_of(row[column], lower) : key_of(row[column], lower);
}

std::weak_ordering compare_numbers(double a, double b)
{
    bool const a_nan = std::isnan(a);
    bool const b_nan = std::isnan(b);
    // Two NaNs are equivalent and a NaN is greater than any number, which keeps the order a strict
    // weak order. Plain < on NaN would not.
    if (a_nan || b_nan)
        return a_nan == b_nan ? std::weak_ordering::equivalent
            : a_nan           ? std::weak_ordering::greater
                              : std::weak_ordering::less;
    return a < b ? std::weak_ordering::less : b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::weak_ordering compare(SortKey const& a, SortKey const& b)
{
    // Different ranks order by the enum values alone, so a Text never compares with a Number by
    // its content.
    if (a.rank != b.rank)
        return a.rank <=> b.rank;
    switch (a.rank) {
    case SortKey::Rank::Missing:
    case SortKey::Rank::Null:
        return std::weak_ordering::equivalent;
    case SortKey::Rank::Number:
        return compare_numbers(a.number, b.number);
    case SortKey::Rank::Decimal:
        return compare(a.decimal, b.decimal);
    case SortKey::Rank::Text:
        break;
    }
    // std::string compares its bytes as unsigned, a proper prefix first.
    return a.text <=> b.text;
}

} // namespace

std::vector<std::size_t> display_order(QueryResult const& result, std::optional<std::size_t> column, bool ascending)
{
    // The identity order is the result order, returned unchanged when no column is sorted.
    std::vector<std::size_t> order(result.rows.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    if (!column)
        return order;
    LowerCaser const lower;
    std::vector<SortKey> keys;
    keys.reserve(result.rows.size());
    ValueKind const kind = value_kind(result, *column);
    // Keys are built once per row, so lower-casing is not repeated in each comparison.
    for (Row const& row : result.rows)
        keys.push_back(key_of(row, *column, kind, lower));
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        // Descending swaps the operands instead of reversing the sorted list, so equal keys keep
        // result order both ways. A column that no row reaches gives all-Missing keys and leaves
        // the identity order.
        return ascending ? compare(keys[a], keys[b]) < 0 : compare(keys[b], keys[a]) < 0;
    });
    return order;
}

} // namespace db_client
