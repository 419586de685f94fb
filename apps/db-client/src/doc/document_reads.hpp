#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine.hpp"
#include "saved_query.hpp"
#include "vesk_doc/document.hpp"

namespace db_client {

/// The saved connections listed under ROOT."connections", without those marked removed and
/// without later entries of an id already read (copies that merged rival lists at once may each
/// have added one). Malformed fields read as their defaults; an entry without a valid UUID id
/// gets one derived from its document object, the same on every read and every replica.
/// Passwords are empty.
std::vector<SavedConnection> read_connections(vesk_doc::Document const& doc);

/// The saved queries listed under ROOT."saved_queries", without those marked removed, those
/// without a valid UUID id and later entries of an id already read.
std::vector<SavedQuery> read_saved_queries(vesk_doc::Document const& doc);

/// The id an entry of a root list is read with: for a connection without a valid one, the one
/// derived from its object; nothing for a saved query without a valid one.
std::optional<Uuid> entry_id(vesk_doc::Document const& doc, std::string_view list_key, vesk_doc::ObjId entry);

/// The index of the first entry of a list that is a map whose "id" is the string id (compared
/// byte by byte), removed entries included.
std::optional<std::size_t> find_entry_by_id(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::string_view id);
/// Every entry of a list that is a map whose "id" is the string id, removed entries included.
std::vector<vesk_doc::ObjId> find_entries_by_id(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::string_view id);

} // namespace db_client
