/*
 * Runs an action through decode, apply, commit and replication. A verb invocation is first encoded
 * by its spec unless the verb is unavailable. dispatch_by_with_context then decodes it with the
 * target's registry, calls the optional before-dispatch hook and applies it to the document. After
 * that it commits if the action asks to, and replicates it unless the action is local-only.
 * apply_received is the receiving side: it decodes, applies and commits an action taken from a
 * transport, but never replicates it.
 */
#include "vesk_actions/dispatch/dispatch.hpp"

namespace vesk_actions::dispatch {

namespace {

resource::ActionError decode_failure(registry::DecodeError const& error)
{
    return { "cannot decode " + error.text() };
}

resource::ActionError apply_failure(registry::Action const& action, vesk_doc::Error const& error)
{
    return { "cannot apply " + action.debug_text() + ": " + error.message };
}

} // namespace

std::expected<resource::EncodedAction, resource::ActionError> encode_invocation(
    resource::ActionSpec const& verb, resource::ActionArgs const& args)
{
    // An unavailable verb is refused with its own message before its encoder runs.
    if (verb.unavailable)
        return std::unexpected(resource::ActionError { verb.unavailable->message });
    if (!verb.encoder)
        return std::unexpected(resource::ActionError { "the verb " + verb.verb_id + " has no encoder" });
    return verb.encoder(args);
}

std::expected<DispatchReport, resource::ActionError> dispatch_by_with_context(
    DispatchTarget const& target, resource::EncodedAction action, context::ActionContext context)
{
    auto decoded = target.registry.decode(action.kind, action.payload);
    if (!decoded)
        return std::unexpected(decode_failure(decoded.error()));
    registry::Action const& object = **decoded;
    // The hook runs only after a successful decode and before the document changes, so it sees the
    // state prior to the action.
    if (target.before_dispatch)
        target.before_dispatch(action, context);
    // A failed apply returns before commit and replication, so the transport never carries an
    // action that did not apply here.
    if (auto applied = object.apply(target.document); !applied)
        return std::unexpected(apply_failure(object, applied.error()));
    if (object.commits_on_apply())
        target.document.commit();
    if (!object.is_local_only())
        target.transport.replicate(action);
    return DispatchReport { std::move(action), std::move(context), target.document.heads() };
}

std::expected<DispatchReport, resource::ActionError> dispatch_verb(DispatchTarget const& target,
    resource::ActionSpec const& verb, resource::ActionArgs const& args, context::ActionContext context)
{
    auto encoded = encode_invocation(verb, args);
    if (!encoded)
        return std::unexpected(std::move(encoded.error()));
    return dispatch_by_with_context(target, std::move(*encoded), std::move(context));
}

std::expected<void, resource::ActionError> apply_received(
    registry::ActionRegistry const& registry, vesk_doc::Document& document, resource::EncodedAction const& action)
{
    auto decoded = registry.decode(action.kind, action.payload);
    if (!decoded)
        return std::unexpected(decode_failure(decoded.error()));
    if (auto applied = (*decoded)->apply(document); !applied)
        return std::unexpected(apply_failure(**decoded, applied.error()));
    if ((*decoded)->commits_on_apply())
        document.commit();
    return {};
}

} // namespace vesk_actions::dispatch
