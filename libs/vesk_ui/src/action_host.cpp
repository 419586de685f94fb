/*
 * Runs actions for a receiving widget. invoke encodes a verb with its arguments, sends kinds the
 * registry knows through dispatch (passing m_before and reporting success to m_report), and hands
 * any other kind to the receiver as a deferred typed action under a fresh invocation id; poll then
 * asks the receiver for that action's outcome, or cancels it. Ids are a per-host random salt plus
 * a counter.
 */
#include "vesk_ui/action_host.hpp"

#include <random>

#include "overloaded.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

ActionHost::ActionHost(vesk_actions::registry::ActionRegistry const& registry, vesk_doc::Document& document,
    vesk_actions::transport::LocalTransport& transport, Widget& receiver)
    : m_registry(registry)
    , m_document(document)
    , m_transport(transport)
    , m_receiver(receiver)
{
    // Invocation ids only need to be unique while their answer is owed; the random half keeps
    // two hosts of one receiver from reusing each other's ids.
    std::random_device device;
    m_invocation_salt = (std::uint64_t(device()) << 32) | device();
}

std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError>
ActionHost::dispatch_with_context(
    vesk_actions::resource::EncodedAction action, vesk_actions::context::ActionContext context)
{
    vesk_actions::dispatch::DispatchTarget const target { m_registry, m_document, m_transport, m_before };
    // m_report hears only successful dispatches; failures go back to the caller alone.
    auto report = vesk_actions::dispatch::dispatch_by_with_context(target, std::move(action), std::move(context));
    if (report && m_report)
        m_report(*report);
    return report;
}

Invocation ActionHost::invoke(Context& context, vesk_actions::resource::ActionSpec const& verb,
    vesk_actions::resource::ActionArgs const& args, vesk_actions::context::ActionContext action_context)
{
    auto encoded = vesk_actions::dispatch::encode_invocation(verb, args);
    if (!encoded)
        return invocation::Failed { std::move(encoded.error().message) };
    // A kind the registry has no handler for may still be one the receiver understands, so it is
    // offered there rather than failing at once.
    if (!m_registry.has_kind(encoded->kind))
        return begin_typed(context, *encoded);
    auto report = dispatch_with_context(std::move(*encoded), std::move(action_context));
    if (!report)
        return invocation::Failed { std::move(report.error().message) };
    return invocation::Dispatched { std::move(*report) };
}

std::optional<TypedOutcome> ActionHost::poll(Context& context, InvocationId const& invocation, bool cancel)
{
    return m_receiver.poll_typed_action(context, invocation, cancel);
}

Invocation ActionHost::begin_typed(Context& context, vesk_actions::resource::EncodedAction const& action)
{
    InvocationId const id = next_invocation_id();
    TypedAnswer answer
        = m_receiver.begin_typed_action(context, id, TypedActionMode::Deferred, action.kind, action.payload);
    // Maps the receiver's answer to an invocation: a pending answer keeps its id, which the caller
    // later passes to poll, and a refusal keeps its message.
    return std::visit(Overloaded {
                          [&](typed::NotHandled) -> Invocation {
                              return invocation::Failed { "Nothing here can run " + action.kind + " actions" };
                          },
                          [](typed::Done) -> Invocation { return invocation::Done {}; },
                          [&](typed::Pending) -> Invocation { return invocation::Pending { id }; },
                          [](typed::Rejected& rejected) -> Invocation {
                              return invocation::Failed { std::move(rejected.message) };
                          },
                      },
        answer);
}

InvocationId ActionHost::next_invocation_id()
{
    InvocationId id {};
    // The counter is incremented first, so the first id uses 1; each byte takes the byte index % 8
    // of half index / 8, low byte first, so bytes 0 to 7 come from the salt and the next eight
    // from the counter.
    std::uint64_t const halves[2] = { m_invocation_salt, ++m_invocations };
    for (std::size_t index = 0; index < id.size(); ++index)
        id[index] = std::uint8_t(halves[index / 8] >> (8 * (index % 8)));
    return id;
}

} // namespace vesk_ui
