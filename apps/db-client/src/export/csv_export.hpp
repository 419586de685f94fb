#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "query_result.hpp"
#include "session_status.hpp"
#include "vesk_ui/portal/pick_request.hpp"

namespace db_client {

/// The save-file request an export asks the desktop: title, accept label, suggested name, the
/// CSV filter, and its thread's name.
vesk_ui::portal::PickRequest csv_export_request();

/// Saving the current query result as a CSV file. UI thread only.
///
/// How it works:
///   1. `start` copies the result's columns and rows and sends the save-file request;
///   2. `advance`, called from the poll of the operation that started the export, receives the
///      dialog's answer without waiting; once a path arrives the file is written in one go;
///   3. each step gives the status to show. In every end state the copied rows and the request
///      are gone again.
class CsvExport {
public:
    /// True while the export waits for its destination.
    bool is_waiting() const { return m_request.has_value(); }

    /// Starts an export of `result` through `request` (normally `csv_export_request()`) and
    /// gives the status to show. Refused, with the text to answer, for a result that returns no
    /// rows or while another export waits; the request is then never sent.
    [[nodiscard]] std::expected<SessionStatus, std::string> start(
        QueryResult const& result, vesk_ui::portal::PickRequest request);

    /// Moves the export on if the dialog answered: the status to show, or nothing while the
    /// dialog is open or no export waits.
    [[nodiscard]] std::optional<SessionStatus> advance();

private:
    struct PendingRows {
        std::vector<std::string> columns;
        std::vector<Row> rows;
    };

    SessionStatus write(std::string const& path);

    std::optional<PendingRows> m_pending;
    std::optional<vesk_ui::portal::PickReceiver> m_request;
};

} // namespace db_client
