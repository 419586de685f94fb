#pragma once

#include <expected>
#include <functional>

#include "db_action.hpp"
#include "vesk_actions/dispatch/dispatch.hpp"

namespace db_client {

/// Namespace "org.vesk.Database", resource label "Database", and the action's label: the
/// humanized variant name of its JSON value ("Add connection"), or "Update".
vesk_actions::context::ActionContext db_action_context(DbAction const& action);

/// What applies an encoded replicated action to the document and replicates it: the toolkit's
/// action host in the program.
using DbActionDispatcher
    = std::function<std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError>(
        vesk_actions::resource::EncodedAction, vesk_actions::context::ActionContext)>;

/// Dispatches an edit the program itself makes to the shared lists (a connection saved from the
/// dialog, a connection removed). A failure is logged as "action dispatch failed" with the
/// error and the action, and returned; the lists are read from the document again anyway.
std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError> dispatch_db_action(
    DbActionDispatcher const& dispatcher, DbAction const& action);

/// The same, straight to a dispatch target.
std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError> dispatch_db_action(
    vesk_actions::dispatch::DispatchTarget const& target, DbAction const& action);

} // namespace db_client
