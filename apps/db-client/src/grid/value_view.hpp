#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query_result.hpp"

namespace db_client {

/// How a piece of a value is coloured in the value panel.
enum class ValueStyle : std::uint8_t { Plain, Key, String, Number, Literal, Punctuation };

/// A run of `text` bytes [begin, begin + length) in one style.
struct ValueRun {
    std::size_t begin = 0;
    std::size_t length = 0;
    ValueStyle style = ValueStyle::Plain;
};

/// One line of the value: runs [first_run, first_run + run_count).
struct ValueLine {
    std::size_t first_run = 0;
    std::size_t run_count = 0;
};

/// The whole held value of one cell laid out for reading: JSON pretty-printed with its parts
/// styled, other texts line by line as they are. Wrapping to the panel's width happens when
/// drawing, for the visible lines only.
struct ValueView {
    /// "text · 52 characters", "JSON · 16 KiB", "integer", "binary · 5 bytes", "NULL".
    std::string description;
    /// Set when the engine cut the value at the text limit: what is shown is its beginning.
    std::optional<std::string> note;
    std::string text;
    std::vector<ValueRun> runs;
    std::vector<ValueLine> lines;
    /// The lines of `text` as one string each, styles dropped (for accessibility and tests).
    std::string line_text(std::size_t line) const;
};

/// The value panel's content for a cell of a column of `kind`.
ValueView make_value_view(CellValue const& cell, ValueKind kind);

/// True for a text that reads as a JSON object or array (perhaps cut): it starts with "{" or
/// "[" and ends with the matching bracket, or was cut.
bool looks_like_json(std::string_view text, bool was_cut);

} // namespace db_client
