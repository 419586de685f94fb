/*
 * Runs the export of a query result through a save-file dialog. start snapshots the result and
 * sends the pick request, advance polls for the dialog's answer, and answer_replace settles the
 * prompt shown when the chosen path already exists. The pending result, the outstanding request
 * and the taken path are the shared state, and each finishing branch clears them. write takes the
 * format and the SQL table name from the chosen file name.
 */
#include "result_export.hpp"

#include <sys/stat.h>
#include <utility>
#include <variant>

#include "overloaded.hpp"

namespace db_client {

namespace portal = vesk_ui::portal;

namespace {

/// The table an SQL export's statements name: the file's name without its extension.
std::string table_for_path(std::string_view path)
{
    // The file name is found the same way as in format_for_path: with no slash, the whole path is
    // kept.
    std::string_view name = path.substr(path.rfind('/') + 1);
    if (std::size_t const dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    // A path ending in '/' leaves an empty name and falls back to "exported"; "out/report.v2.sql"
    // gives "report.v2".
    return name.empty() ? std::string("exported") : std::string(name);
}

} // namespace

portal::PickRequest result_export_request()
{
    // The suggested name ends in .csv, so accepting it unchanged exports CSV.
    return portal::PickRequest::save("Export query results", "Export", "query-results.csv")
        .filter(portal::FileFilter("CSV (comma-separated values)").glob("*.csv"))
        .filter(portal::FileFilter("TSV (tab-separated values)").glob("*.tsv"))
        .filter(portal::FileFilter("JSON (an array of objects)").glob("*.json"))
        .filter(portal::FileFilter("SQL INSERT statements").glob("*.sql"))
        .thread_name("db-client-export");
}

std::expected<SessionStatus, std::string> ResultExport::start(
    QueryResult const& result, Engine engine, portal::PickRequest request)
{
    // Every refusal returns before any state is stored, so a refused start leaves an export that
    // is already waiting untouched.
    if (!result.returns_rows)
        return std::unexpected("only row-returning query results can be exported as CSV");
    if (is_waiting())
        return std::unexpected("an export destination is already being selected");
    // This scans every cell; without it, a cut value would be written as if it were whole.
    if (auto const refusal = cut_value_refusal(result))
        return std::unexpected("can't export the values exactly: " + *refusal);
    // The result is copied, so the export does not depend on the caller's result staying alive
    // while the dialog is open.
    m_pending = result;
    m_engine = engine;
    // The receiver returned by send is what advance polls; holding it is what makes is_waiting
    // true.
    m_request.emplace(std::move(request).send());
    return SessionStatus { SessionStatus::Kind::Working, "Choose where to save the export…" };
}

std::optional<SessionStatus> ResultExport::advance()
{
    if (!m_request)
        return std::nullopt;
    // try_receive does not wait, and NothingYet means the dialog is still open.
    auto outcome = m_request->try_receive();
    if (std::holds_alternative<portal::NothingYet>(outcome))
        return std::nullopt;
    // The answer is taken: the request is released, and with it the dialog's thread.
    m_request.reset();
    return std::visit(
        Overloaded {
            [](portal::NothingYet) -> std::optional<SessionStatus> { return std::nullopt; },
            [&](portal::Closed) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Failed, "the save dialog closed unexpectedly",
                    SessionStatus::Source::Export };
            },
            [&](portal::Cancelled) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Idle, {} };
            },
            [&](portal::Failed const& failed) -> std::optional<SessionStatus> {
                m_pending.reset();
                return SessionStatus { SessionStatus::Kind::Failed, "Couldn't open the save dialog: " + failed.text,
                    SessionStatus::Source::Export };
            },
            [&](portal::Picked const& picked) -> std::optional<SessionStatus> {
                // With no pending result there is nothing to write, so the answer is dropped.
                if (!m_pending)
                    return std::nullopt;
                // lstat examines the path itself rather than a symlink's target, so a dangling
                // link also counts as taken.
                struct stat existing { };
                if (::lstat(picked.path.c_str(), &existing) == 0) {
                    m_taken_path = picked.path;
                    // The pending result is kept; answer_replace later writes it or drops it.
                    return SessionStatus { SessionStatus::Kind::Working, "Replace " + picked.path + "?" };
                }
                // Keep makes the write fail with "File exists" if a file appeared at the path
                // after the check, rather than overwriting it.
                return write(picked.path, Existing::Keep);
            },
        },
        outcome);
}

std::optional<SessionStatus> ResultExport::answer_replace(bool replace)
{
    if (!m_taken_path)
        return std::nullopt;
    // The taken path is cleared before writing, so a second answer returns nothing.
    std::string const path = std::exchange(m_taken_path, std::nullopt).value();
    if (replace)
        return write(path, Existing::Replace);
    m_pending.reset();
    return SessionStatus { SessionStatus::Kind::Idle, {} };
}

SessionStatus ResultExport::write(std::string const& path, Existing existing)
{
    // Taking the result out here means that every outcome of write, success or failure, leaves no
    // pending result.
    QueryResult const pending = std::exchange(m_pending, std::nullopt).value();
    // A missing or unknown extension falls back to CSV, and NULLs are written as empty fields.
    ExportSettings const settings { format_for_path(path).value_or(ExportFormat::Csv), NullAs::Empty, m_engine,
        table_for_path(path) };
    if (auto written = write_export_file(path, pending, settings, existing); !written)
        return { SessionStatus::Kind::Failed, "Export failed: " + written.error(), SessionStatus::Source::Export };
    std::string const rows = std::to_string(pending.rows.size()) + (pending.rows.size() == 1 ? " row" : " rows");
    // A result that was cut at its row limit is exported as far as it goes, and the message says
    // so.
    if (pending.truncated)
        return { SessionStatus::Kind::Done,
            "Exported the first " + rows + " to " + path + " (the result was cut at its limit)",
            SessionStatus::Source::Export };
    return { SessionStatus::Kind::Done, "Exported " + rows + " to " + path, SessionStatus::Source::Export };
}

} // namespace db_client
