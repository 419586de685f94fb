#pragma once

#include <expected>

#include "db_action.hpp"
#include "vesk_doc/document.hpp"

namespace db_client {

/// Applies one replicated edit to the shared lists; the only writer of "connections" and
/// "saved_queries". An entry that exists gets only the fields whose value differs, so applying
/// an action twice changes nothing the second time; an id that matches nothing is a success
/// without effect. Fails only when creating a list or writing a new entry fails.
[[nodiscard]] std::expected<void, vesk_doc::Error> apply_db_action(DbAction const& action, vesk_doc::Document& doc);

} // namespace db_client
