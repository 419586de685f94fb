#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vesk_doc/document.hpp"

// Reads of single fields that never fail toward the caller: a failed lookup, a missing key and a
// value of another kind all read as nothing.

namespace db_client {

/// The object of a kind under a key of a map, if that is what the key holds.
std::optional<vesk_doc::ObjId> object_under(
    vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key, vesk_doc::ObjKind kind);

/// The map at an index of a list, if that is what the element is.
std::optional<vesk_doc::ObjId> map_at(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::size_t index);

std::optional<vesk_doc::Scalar> scalar_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key);
std::optional<std::string> string_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key);
/// Whether the key holds the boolean true (a string "true" does not count).
bool is_true_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key);

} // namespace db_client
