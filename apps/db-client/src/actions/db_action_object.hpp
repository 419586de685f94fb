#pragma once

#include <expected>
#include <memory>
#include <string_view>

#include "vesk_actions/registry/action_registry.hpp"

namespace db_client {

/// The action object of a "db_client.action" payload: applies the edit with `apply_db_action`,
/// is replicated, and is committed as soon as it is applied. A payload that does not decode is
/// a decode error naming the kind and the JSON error.
[[nodiscard]] std::expected<std::unique_ptr<vesk_actions::registry::Action>, vesk_actions::registry::DecodeError>
decode_db_action_object(std::string_view payload);

/// Registers "db_client.action" with its decoder, replacing any earlier one.
void register_db_action(vesk_actions::registry::ActionRegistry& registry);

} // namespace db_client
