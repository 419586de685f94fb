/*
 * Answers typed actions addressed to the app. Command-kind actions go to m_commands on both entry
 * paths. Database operations are handled only when the mode is not Off. perform_typed_action
 * decodes and executes the payload at once, answering Done or Rejected. begin_typed_action starts
 * the operation, records it in m_in_flight and answers Pending. poll_typed_action is then called
 * for that invocation until worker replies and any export are finished, and reports Completed or
 * Failed from the session status, or a cancellation. Only one tracked operation runs at a time.
 */
#include "db_client_app.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

bool is_operation(TypedActionMode mode, std::string_view kind)
{
    return mode != TypedActionMode::Off && kind == DB_CLIENT_OPERATION_KIND;
}

// This byte travels in each TypedOutcome: 1 for Connect and BrowseTable, 0 for every other
// operation.
std::uint8_t in_flight_kind(DbClientOperation const& operation)
{
    return std::holds_alternative<operation::Connect>(operation) || std::holds_alternative<operation::BrowseTable>(operation)
        ? 1
        : 0;
}

} // namespace

TypedAnswer DbClientApp::perform_typed_action(
    Context& context, TypedActionMode mode, std::string_view kind, std::string_view payload)
{
    if (kind == COMMAND_ACTION_KIND)
        return m_commands.perform(context, kind, payload);
    if (!is_operation(mode, kind))
        return typed::NotHandled {};
    // Decode errors become Rejected carrying the decoder's message. Nothing is executed in that
    // case.
    auto const operation = decode_operation(payload);
    if (!operation)
        return typed::Rejected { operation.error() };
    if (auto executed = execute_operation(*operation); !executed)
        return typed::Rejected { std::move(executed.error()) };
    return typed::Done {};
}

TypedAnswer DbClientApp::begin_typed_action(
    Context& context, InvocationId const& invocation, TypedActionMode mode, std::string_view kind, std::string_view payload)
{
    if (kind == COMMAND_ACTION_KIND)
        return m_commands.perform(context, kind, payload);
    if (!is_operation(mode, kind))
        return typed::NotHandled {};
    // Immediate mode is answered synchronously and is not tracked in m_in_flight.
    if (mode == TypedActionMode::Immediate)
        return perform_typed_action(context, mode, kind, payload);
    auto const operation = decode_operation(payload);
    if (!operation)
        return typed::Rejected { operation.error() };
    // A stop is for the work under way, so it never waits behind it: it is answered at once.
    if (std::holds_alternative<operation::StopQuery>(*operation))
        return perform_typed_action(context, TypedActionMode::Immediate, kind, payload);
    // Refused while another tracked operation exists or any worker reply is outstanding. This
    // check comes after decoding, so a malformed payload is still reported as such.
    if (m_in_flight || waits_for_worker())
        return typed::Rejected { "another database operation is already running" };
    if (auto executed = execute_operation(*operation); !executed)
        return typed::Rejected { std::move(executed.error()) };
    // The operation is recorded only after it started successfully, so a failed start leaves
    // nothing in flight.
    m_in_flight = InFlightOperation { invocation, in_flight_kind(*operation) };
    return typed::Pending {};
}

std::optional<TypedOutcome> DbClientApp::poll_typed_action(Context&, InvocationId const& invocation, bool cancel)
{
    // An unknown or stale invocation gets no answer.
    if (!m_in_flight || m_in_flight->invocation != invocation)
        return std::nullopt;
    if (cancel) {
        // When there is nothing to cancel, Failed is returned with kind 0, and m_in_flight is
        // kept, so a later poll still completes the operation.
        if (!m_session.request_cancel())
            return TypedOutcome { invocation, 0,
                typed::Failed { "db_client.cancel_not_active",
                    "The requested query already completed; no newer query was cancelled" } };
        // The exchange clears the in-flight slot while reading its kind, so the next begin is not
        // refused.
        std::uint8_t const kind = std::exchange(m_in_flight, std::nullopt)->kind;
        return TypedOutcome { invocation, kind, typed::Cancelled { "Cancellation requested for this query" } };
    }
    // The session is polled before the export advances. The answer waits until neither has work
    // left.
    m_session.poll();
    advance_export();
    if (waits_for_worker() || m_export.is_waiting())
        return std::nullopt;
    std::uint8_t const kind = std::exchange(m_in_flight, std::nullopt)->kind;
    SessionStatus const& status = m_session.status();
    // The outcome follows the session's current status: a Failed status passes its text on, and
    // any other status counts as completed.
    if (status.kind == SessionStatus::Kind::Failed)
        return TypedOutcome { invocation, kind, typed::Failed { "db_client.operation_failed", status.text } };
    return TypedOutcome { invocation, kind, typed::Completed {} };
}

} // namespace db_client::app
