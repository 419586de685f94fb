/*
 * Turns session state into the texts of the status bubble, the results header, the Data tab line
 * and the unsaved banner. `status_summary` joins its parts with the dotted separator and always
 * ends with the status word. The schema part is added only when it is not empty.
 */
#include "status_text.hpp"

#include <algorithm>
#include <cstdio>

#include "engine.hpp"

namespace db_client::app {

namespace {

constexpr std::string_view SEPARATOR = "  ·  ";

// Done shows the session's own text; every other kind shows a fixed word.
std::string status_word(SessionStatus const& status)
{
    switch (status.kind) {
    case SessionStatus::Kind::Idle:
        return "ready";
    case SessionStatus::Kind::Working:
        return "working…";
    case SessionStatus::Kind::Done:
        return status.text;
    case SessionStatus::Kind::Failed:
        return "error";
    }
    return {};
}

} // namespace

std::string catalog_activity_text(CatalogActivity const& activity)
{
    // A read in progress takes precedence over the time of the last one, for example "schema read
    // in 120 ms".
    if (activity.reading)
        return "reading schema…";
    if (activity.last_read_ms)
        return "schema read in " + std::to_string(*activity.last_read_ms) + " ms";
    return {};
}

std::string status_summary(Session const& session)
{
    std::string summary;
    // With a connection, the summary looks like "name  ·  engine  ·  12 tables  ·  ready".
    if (auto const* active = session.active_connection()) {
        summary = active->name;
        summary += SEPARATOR;
        summary += engine_label(active->engine);
        summary += SEPARATOR;
        summary += std::to_string(session.table_count()) + " tables";
        if (auto const catalog = catalog_activity_text(session.catalog_activity()); !catalog.empty()) {
            summary += SEPARATOR;
            summary += catalog;
        }
    } else {
        summary = "No connection";
    }
    // The status word is appended in both branches, so a session without a connection reads "No
    // connection  ·  ready".
    summary += SEPARATOR;
    summary += status_word(session.status());
    return summary;
}

std::string results_header_text(SessionStatus const& status, bool holds_result, std::optional<double> running_seconds)
{
    // The elapsed time is shown only while Working. For example, 4.2 seconds turns "Running…" into
    // "Running… 4.2 s".
    if (running_seconds && status.kind == SessionStatus::Kind::Working) {
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, " %.1f s", *running_seconds);
        return status.text + elapsed;
    }
    switch (status.kind) {
    case SessionStatus::Kind::Idle:
        return "Ready";
    case SessionStatus::Kind::Working:
    case SessionStatus::Kind::Done:
        return status.text;
    case SessionStatus::Kind::Failed:
        // Export failures never mention the previous result; query failures say whether one is
        // still shown.
        if (status.source == SessionStatus::Source::Export)
            return "✕ " + status.text;
        return (holds_result ? "✕ Query failed — previous result remains visible: " : "✕ ") + status.text;
    }
    return {};
}

std::optional<std::string> data_page_line(Session const& session)
{
    auto const& table = session.selected_table();
    auto const& browse = session.browse();
    // A line is given only when a table, a browse state and a current page are all present.
    if (!table || !browse || !session.current_page())
        return std::nullopt;
    return table->schema + "." + table->table + "   ·   "
        + browse_position_text(*browse, session.data_first_row(), session.data_view_rows());
}

std::string unsaved_banner_text(std::string_view reason)
{
    return "This workspace can't be saved: " + std::string(reason);
}

} // namespace db_client::app
