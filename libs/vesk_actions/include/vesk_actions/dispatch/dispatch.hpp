#pragma once

#include <expected>
#include <functional>
#include <vector>

#include "vesk_actions/context/action_context.hpp"
#include "vesk_actions/registry/action_registry.hpp"
#include "vesk_actions/resource/action_spec.hpp"
#include "vesk_actions/transport/local_transport.hpp"
#include "vesk_doc/document.hpp"

namespace vesk_actions::dispatch {

/// Runs just before a replicated action is applied, e.g. to name an undo step after the context.
using BeforeDispatch = std::function<void(resource::EncodedAction const&, context::ActionContext const&)>;

/// Where replicated actions are decoded, applied and sent. Nothing is owned: the registry, the
/// document and the transport must outlive every dispatch through it. UI thread only.
struct DispatchTarget {
    registry::ActionRegistry const& registry;
    vesk_doc::Document& document;
    transport::LocalTransport& transport;
    BeforeDispatch before_dispatch;
};

/// A dispatched action, the context it ran in, and the document's heads after it.
struct DispatchReport {
    resource::EncodedAction action;
    context::ActionContext context;
    std::vector<vesk_doc::ChangeHash> heads;
};

/// The verb's payload for these arguments; an unavailable verb is refused with its message.
[[nodiscard]] std::expected<resource::EncodedAction, resource::ActionError> encode_invocation(
    resource::ActionSpec const& verb, resource::ActionArgs const& args);

/// Dispatches a replicated action:
///   1. the registered decoder of its kind makes the action object;
///   2. the target's pre-dispatch hook runs;
///   3. the action is applied to the document, which is committed when the action asks;
///   4. the transport receives it, unless the action is local only;
///   5. the report carries the document's heads after the change.
/// A decode or apply failure stops the dispatch before the transport and is the error.
[[nodiscard]] std::expected<DispatchReport, resource::ActionError> dispatch_by_with_context(
    DispatchTarget const& target, resource::EncodedAction action, context::ActionContext context);

/// Encodes the verb's invocation and dispatches it.
[[nodiscard]] std::expected<DispatchReport, resource::ActionError> dispatch_verb(DispatchTarget const& target,
    resource::ActionSpec const& verb, resource::ActionArgs const& args, context::ActionContext context);

/// Applies an action a collaborator replicated: decoded like a local one, applied and committed,
/// and not sent on again.
[[nodiscard]] std::expected<void, resource::ActionError> apply_received(
    registry::ActionRegistry const& registry, vesk_doc::Document& document, resource::EncodedAction const& action);

} // namespace vesk_actions::dispatch
