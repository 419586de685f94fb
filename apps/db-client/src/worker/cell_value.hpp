#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace db_client {

struct NullCell {
    bool operator==(NullCell const&) const = default;
};
/// A binary value: its length, and its bytes up to TEXT_VALUE_LIMIT (all of them when
/// `bytes.size() == byte_count`).
struct BinaryCell {
    std::size_t byte_count = 0;
    std::string bytes;
    bool operator==(BinaryCell const&) const = default;
};

/// One result cell: Null, Int, Float, Text or Binary, in that order.
using CellValue = std::variant<NullCell, std::int64_t, double, std::string, BinaryCell>;

/// Longest text value an engine keeps, in bytes; longer texts are cut with TEXT_CUT_MARK.
inline constexpr std::size_t TEXT_VALUE_LIMIT = 16384;
inline constexpr std::string_view TEXT_CUT_MARK = "… [truncated]";

/// The text shown in the grid and written to CSV.
std::string cell_display_text(CellValue const& cell);
/// Whole numbers below 10^15 get one decimal ("3.0"), larger ones all their digits; others the
/// shortest text that reads back as the same double ("0.1", "1e-7"); NaN, inf, -inf.
std::string float_display_text(double value);
/// What the cell counts against a result's size budget.
std::size_t cell_weight(CellValue const& cell);

/// A Text cell from bytes an engine delivered: invalid UTF-8 becomes U+FFFD, then the text is
/// cut at TEXT_VALUE_LIMIT on a character boundary.
CellValue make_text_cell(std::string_view bytes);
/// A Binary cell from bytes an engine delivered, kept up to TEXT_VALUE_LIMIT.
CellValue make_binary_cell(std::string_view bytes);
/// True when the cell holds only part of its value: a text cut with TEXT_CUT_MARK, or binary
/// bytes beyond the kept ones.
bool is_cut_value(CellValue const& cell);
/// Appends the bytes as lower-case hexadecimal digits, two per byte.
void append_hex(std::string& out, std::string_view bytes);
/// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
/// True when the bytes are well-formed UTF-8 throughout (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);
/// Cuts valid UTF-8 text longer than TEXT_VALUE_LIMIT and appends TEXT_CUT_MARK.
void cut_long_text(std::string& text);

} // namespace db_client
