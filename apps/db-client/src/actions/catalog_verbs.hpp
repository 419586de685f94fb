#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "db_action.hpp"
#include "db_client_operation.hpp"
#include "vesk_actions/resource/action_spec.hpp"

namespace db_client {

/// Effect classes of operation verbs.
inline constexpr std::uint8_t CHANGES_SOMETHING = 1;
inline constexpr std::uint8_t ONLY_SHOWS = 2;

/// A verb whose operation is encoded once, now.
vesk_actions::resource::ActionSpec operation_verb(
    std::string verb_id, std::string label, DbClientOperation const& operation, std::uint8_t effect_class);

/// A verb whose replicated edit is encoded once, now.
vesk_actions::resource::ActionSpec db_action_verb(std::string verb_id, std::string label, DbAction const& action);

/// A verb that builds its replicated edit from the "value" text (absent: empty) each time it runs.
vesk_actions::resource::ActionSpec db_action_parameter_verb(std::string verb_id, std::string label,
    vesk_actions::resource::TextParameter parameter, std::function<DbAction(std::string text)> make_action);

/// The "value" text of an invocation; absent counts as empty.
std::string parameter_text(vesk_actions::resource::ActionArgs const& args);

} // namespace db_client
