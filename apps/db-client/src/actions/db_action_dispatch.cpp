/*
 * Sends edits that the program makes itself through a dispatcher, with a context that names the
 * database namespace and a label taken from the action's own JSON.
 */
#include "db_action_dispatch.hpp"

#include <cstdio>

#include "db_action_json.hpp"
#include "payload_json.hpp"

namespace db_client {

vesk_actions::context::ActionContext db_action_context(DbAction const& action)
{
    std::string label = "Update";
    // The label follows the action's JSON value, whatever shape a future variant gives it.
    if (auto value = parse_payload(encode_db_action(action))) {
        if (value->is_object() && value->size() == 1)
            label = vesk_actions::context::humanize_identifier(value->begin().key());
        else if (value->is_string())
            label = vesk_actions::context::humanize_identifier(value->get<std::string>());
    }
    return { std::string(DB_RESOURCE_NAMESPACE), "Database", std::move(label) };
}

std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError> dispatch_db_action(
    DbActionDispatcher const& dispatcher, DbAction const& action)
{
    auto report = dispatcher({ std::string(DB_ACTION_KIND), encode_db_action(action) }, db_action_context(action));
    // A failure is logged to stderr and still returned to the caller.
    if (!report)
        std::fprintf(stderr, "warning: action dispatch failed: %s: %s\n", report.error().message.c_str(),
            describe_db_action(action).c_str());
    return report;
}

std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError> dispatch_db_action(
    vesk_actions::dispatch::DispatchTarget const& target, DbAction const& action)
{
    // Wraps the target in a dispatcher so both overloads share the logging path.
    return dispatch_db_action(
        [&target](vesk_actions::resource::EncodedAction encoded, vesk_actions::context::ActionContext context) {
            return vesk_actions::dispatch::dispatch_by_with_context(target, std::move(encoded), std::move(context));
        },
        action);
}

} // namespace db_client
