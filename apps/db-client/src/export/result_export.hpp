#pragma once

#include <expected>
#include <optional>
#include <string>

#include "export_writer.hpp"
#include "query_result.hpp"
#include "session_status.hpp"
#include "vesk_ui/portal/pick_request.hpp"

namespace db_client {

/// The save-file request an export asks the desktop: title, accept label, suggested name, a
/// filter per format, and its thread's name.
vesk_ui::portal::PickRequest result_export_request();

/// Saving the current query result as a file: CSV, TSV, JSON or SQL INSERT statements, as the
/// chosen name's extension says (CSV for any other). UI thread only.
///
/// How it works:
///   1. `start` copies the result and sends the save-file request;
///   2. `advance`, called from the poll of the operation that started the export, receives the
///      dialog's answer without waiting; a new name is written at once, a taken one waits for
///      `answer_replace` (the program asks "Replace?") before anything is written;
///   3. each step gives the status to show, an export failure as one (Source::Export). In every
///      end state the copied rows and the request are gone again.
class ResultExport {
public:
    /// True while the export waits for its destination or for the answer to "Replace?".
    bool is_waiting() const { return m_request.has_value() || m_taken_path.has_value(); }
    /// The chosen path that is already taken, while the export waits for `answer_replace`.
    std::optional<std::string> const& taken_path() const { return m_taken_path; }

    /// Starts an export of `result`, read from `engine` (whose quoting SQL statements follow),
    /// through `request` (normally `result_export_request()`) and
    /// gives the status to show. Refused, with the text to answer, for a result that returns no
    /// rows, one holding a value only in part, or while another export waits; the request is
    /// then never sent.
    [[nodiscard]] std::expected<SessionStatus, std::string> start(
        QueryResult const& result, Engine engine, vesk_ui::portal::PickRequest request);

    /// Moves the export on if the dialog answered: the status to show, or nothing while the
    /// dialog is open or no export waits.
    [[nodiscard]] std::optional<SessionStatus> advance();

    /// Answers "Replace?" for the taken path: true replaces the file in one step, false ends the
    /// export with the file untouched. Nothing when no answer is awaited.
    [[nodiscard]] std::optional<SessionStatus> answer_replace(bool replace);

private:
    SessionStatus write(std::string const& path, Existing existing);

    std::optional<QueryResult> m_pending;
    Engine m_engine = Engine::Sqlite;
    std::optional<vesk_ui::portal::PickReceiver> m_request;
    std::optional<std::string> m_taken_path;
};

} // namespace db_client
