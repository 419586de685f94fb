/*
 * Drives a CSV export from the UI. `csv_export_request` describes the save dialog, and `start`
 * copies the result's columns and rows into `m_pending` and sends the request. `advance` is polled
 * repeatedly; it reads the dialog's answer once and then writes the file through `write`. The two
 * optionals are the shared state: `m_request` is set only while an answer is awaited, and every
 * answer leaves `m_pending` empty, either directly or through `write`.
 */
#include "csv_export.hpp"

#include <utility>
#include <variant>

#include "csv_file.hpp"
#include "overloaded.hpp"

namespace db_client {

namespace portal = vesk_ui::portal;

portal::PickRequest csv_export_request()
{
    return portal::PickRequest::save("Export query results", "Export CSV", "query-results.csv")
        .filter(portal::FileFilter("CSV (comma-separated values)").glob("*.csv"))
        .thread_name("db-client-export-csv");
}

std::expected<SessionStatus, std::string> CsvExport::start(QueryResult const& result, portal::PickRequest request)
{
    // Both checks run before anything is copied, so a refused start leaves an export that is
    // already waiting untouched.
    if (!result.returns_rows)
        return std::unexpected("only row-returning query results can be exported as CSV");
    if (is_waiting())
        return std::unexpected("an export destination is already being selected");
    // The rows are copied, so the query result may change or go away while the dialog is open.
    m_pending = PendingRows { result.columns, result.rows };
    m_request.emplace(std::move(request).send());
    return SessionStatus { SessionStatus::Kind::Working, "Choose where to save the CSV…" };
}

std::optional<SessionStatus> CsvExport::advance()
{
    if (!m_request)
        return std::nullopt;
    auto outcome = m_request->try_receive();
    // Checked before the reset, so an open dialog keeps its receiver and the next poll can still
    // read the answer.
    if (std::holds_alternative<portal::NothingYet>(outcome))
        return std::nullopt;
    // The answer is taken: the request is released, and with it the dialog's thread.
    m_request.reset();
    return std::visit(
        Overloaded {
            [](portal::NothingYet) -> std::optional<SessionStatus> { return std::nullopt; },
            [&](portal::Closed) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Failed, "CSV save dialog closed unexpectedly" };
            },
            [&](portal::Cancelled) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Idle, {} };
            },
            [&](portal::Failed const& failed) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Failed, "Couldn't open the save dialog: " + failed.text };
            },
            [&](portal::Picked const& picked) -> std::optional<SessionStatus> {
                // Without copied rows there is nothing to write, so no status is given.
                if (!m_pending)
                    return std::nullopt;
                return write(picked.path);
            },
        },
        outcome);
}

SessionStatus CsvExport::write(std::string const& path)
{
    // exchange empties m_pending before writing, so the rows are gone whether the write succeeds
    // or fails.
    PendingRows const pending = std::exchange(m_pending, std::nullopt).value();
    if (auto written = write_csv_file(path, pending.columns, pending.rows); !written)
        return { SessionStatus::Kind::Failed, "CSV export failed: " + written.error() };
    return { SessionStatus::Kind::Done, "Exported " + std::to_string(pending.rows.size()) + " rows to " + path };
}

} // namespace db_client
