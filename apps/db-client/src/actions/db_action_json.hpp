#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db_action.hpp"

namespace db_client {

inline constexpr std::string_view DB_ACTION_KIND = "db_client.action";
/// The namespace every action of the program runs in.
inline constexpr std::string_view DB_RESOURCE_NAMESPACE = "org.vesk.Database";

/// The variant's name as it appears in the payload, e.g. "AddConnection".
std::string_view db_action_name(DbAction const& action);

/// The compact JSON text: {"Variant":{"field":value,...}} with fields in their declared order.
std::string encode_db_action(DbAction const& action);
/// Accepts the object or array form of the fields, in any order, skipping unknown members; a
/// port must be an integer from 0 to 4294967295.
[[nodiscard]] std::expected<DbAction, std::string> decode_db_action(std::string_view payload);

/// The variant and its fields for logs: AddConnection { id: "…", port: 5432, … }.
std::string describe_db_action(DbAction const& action);

} // namespace db_client
