#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "vesk_actions/dispatch/dispatch.hpp"
#include "vesk_ui/typed_action.hpp"

namespace vesk_ui {

class Context;
class Widget;

namespace invocation {
/// A replicated action applied to the document and handed to the transport.
struct Dispatched {
    vesk_actions::dispatch::DispatchReport report;
};
/// A typed action the receiver performed at once.
struct Done { };
/// A typed action the receiver accepted; poll `invocation` every frame until it answers.
struct Pending {
    InvocationId invocation {};
};
/// Not run, or refused: the text to show.
struct Failed {
    std::string message;
};
} // namespace invocation

/// What running a verb through the host gave.
using Invocation = std::variant<invocation::Dispatched, invocation::Done, invocation::Pending, invocation::Failed>;

/// Runs verbs: encodes the invocation, then sends the payload where its kind belongs.
///
/// How it works:
///   1. a kind the registry decodes is a replicated action: `typed_action_before` runs, the
///      action is applied to the document and handed to the transport, and `report_typed_action`
///      receives the dispatched action with the document's heads after it;
///   2. any other kind is a typed operation for the receiver widget (the window's root): it is
///      begun deferred, and its answer comes from `poll`, asked once per frame until it reports
///      an outcome; `poll` with `cancel` asks the receiver to stop it.
/// The registry, document, transport and receiver are the caller's and must outlive the host;
/// where they live is the caller's choice. UI thread only.
class ActionHost {
public:
    using TypedActionBefore = vesk_actions::dispatch::BeforeDispatch;
    using ReportTypedAction = std::function<void(vesk_actions::dispatch::DispatchReport const&)>;

    ActionHost(vesk_actions::registry::ActionRegistry const& registry, vesk_doc::Document& document,
        vesk_actions::transport::LocalTransport& transport, Widget& receiver);

    /// Runs just before a replicated action is applied.
    void set_typed_action_before(TypedActionBefore hook) { m_before = std::move(hook); }
    /// Receives every replicated action this host dispatched successfully.
    void set_report_typed_action(ReportTypedAction report) { m_report = std::move(report); }

    /// Dispatches a replicated action in `context`; a failure changes nothing.
    [[nodiscard]] std::expected<vesk_actions::dispatch::DispatchReport, vesk_actions::resource::ActionError>
    dispatch_with_context(vesk_actions::resource::EncodedAction action, vesk_actions::context::ActionContext context);

    /// Encodes the verb's invocation (an unavailable verb fails with its message) and runs it.
    Invocation invoke(Context& context, vesk_actions::resource::ActionSpec const& verb,
        vesk_actions::resource::ActionArgs const& args, vesk_actions::context::ActionContext action_context);

    /// The outcome of a pending typed operation once the receiver reports one; nothing while it
    /// is still running. With `cancel` the receiver is asked to stop it.
    std::optional<TypedOutcome> poll(Context& context, InvocationId const& invocation, bool cancel);

private:
    Invocation begin_typed(Context& context, vesk_actions::resource::EncodedAction const& action);
    InvocationId next_invocation_id();

    vesk_actions::registry::ActionRegistry const& m_registry;
    vesk_doc::Document& m_document;
    vesk_actions::transport::LocalTransport& m_transport;
    Widget& m_receiver;
    TypedActionBefore m_before;
    ReportTypedAction m_report;
    std::uint64_t m_invocation_salt = 0;
    std::uint64_t m_invocations = 0;
};

} // namespace vesk_ui
