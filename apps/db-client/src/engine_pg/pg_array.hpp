#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pg_type.hpp"

namespace db_client {

/// Most elements of a one-dimensional array that are written out.
inline constexpr std::size_t PG_ARRAY_ELEMENT_LIMIT = 100000;
/// Output budget of an array text; with "]… [truncated]" it stays within TEXT_VALUE_LIMIT.
inline constexpr std::size_t PG_ARRAY_TEXT_BUDGET = 16368;

/// PgArray: the display text of a binary array value of the column type `type`: "[1, NULL, 3]",
/// "[]", the placeholders for more than one dimension, too many elements and element types not
/// written out, or nothing when the bytes are malformed (or `type` is not an array type).
///
/// How it works:
///   1. the header (dimensions, flags, element oid, length and lower bound per dimension);
///   2. the placeholders, which stop reading;
///   3. every element is decoded and validated; its text is appended while it fits the budget,
///      and once one character does not fit nothing more is written, but the remaining
///      elements are still checked and the value must end with its last element.
std::optional<std::string> pg_array_text(PgType const& type, std::string_view bytes);

/// The text of one array element of a supported element type ("NULL" is the caller's): also
/// the check that the bytes are a valid value of that type.
std::optional<std::string> pg_array_element_text(PgOid element_oid, std::string_view bytes);

} // namespace db_client
