/*
 * Carries out operations addressed by connection id text, checking each against the session's
 * current state (active connection, open connection, result generation, catalog contents) and
 * returning an error text instead of acting when that state has moved on. SQL from the editor is
 * split into statements, and any statement not judged read-only is gathered into a confirmation
 * card before anything runs. Export is refused by export_refusal unless the current result is
 * still the one asked for and returns rows. Connections are added and removed through document
 * dispatch, except in the sample workspace, where the session's list changes in memory.
 */
#include <algorithm>

#include "db_action_dispatch.hpp"
#include "db_client_app.hpp"
#include "engine.hpp"
#include "overloaded.hpp"
#include "run_pick.hpp"
#include "sql_read_only.hpp"

namespace db_client::app {

namespace {

std::string_view connection_id_of(DbClientOperation const& operation)
{
    // Every operation alternative must carry a connection_id member for this visit to compile.
    return std::visit([](auto const& alternative) -> std::string_view { return alternative.connection_id; }, operation);
}

bool has_table(Catalog const& catalog, std::string_view schema, std::string_view table)
{
    // Finds the schema by name, then the table by name within it; a missing schema answers false.
    auto const found = std::ranges::find(catalog, schema, &SchemaInfo::name);
    return found != catalog.end() && std::ranges::find(found->tables, table, &TableInfo::name) != found->tables.end();
}

std::unexpected<std::string> failure(std::string_view text) { return std::unexpected(std::string(text)); }

} // namespace

// The id is parsed first, so an unparsable id fails before any alternative runs. active holds only
// when the session's active connection has this id.
std::expected<void, std::string> DbClientApp::execute_operation(DbClientOperation const& operation)
{
    auto const id = Uuid::parse(connection_id_of(operation));
    if (!id)
        return failure("invalid database connection id");
    auto const* active_connection = m_session.active_connection();
    bool const active = active_connection && active_connection->id == *id;
    // A result generation names one run: a request for generation 4 is refused once the session
    // has moved to 5, or when there is no current result.
    auto const current_result = [&](std::uint64_t generation) -> bool {
        return active && generation == m_session.result_generation() && m_session.current_result();
    };
    return std::visit(
        Overloaded {
            [&](operation::FocusCatalog const& focus) -> std::expected<void, std::string> {
                if (!active)
                    return failure("the catalog connection is no longer active");
                if (focus.schema) {
                    auto const& catalog = m_session.catalog();
                    if (std::ranges::find(catalog, *focus.schema, &SchemaInfo::name) == catalog.end())
                        return failure("schema is no longer available in the active catalog");
                    expand_schema(m_tree, *focus.schema);
                }
                m_sidebar.open = vesk_ui::FlapOpen::Open;
                return {};
            },
            [&](operation::ShowResult const& show) -> std::expected<void, std::string> {
                if (!current_result(show.result_generation))
                    return failure("the query result is no longer current");
                switch_tab(ResultsTab::Query);
                return {};
            },
            [&](operation::RunHistory const& again) -> std::expected<void, std::string> {
                auto const& history = m_session.history();
                // The entry must match both connection and generation; it is looked up before the
                // connection is checked, so a missing entry is reported first.
                auto const entry = std::ranges::find_if(history, [&](HistoryEntry const& candidate) {
                    return candidate.connection_id == *id && candidate.generation == again.generation;
                });
                if (entry == history.end())
                    return failure("the local history entry is no longer available");
                // The SQL is copied out of the history before run_query is called, so the text no
                // longer depends on the history entry.
                std::string const sql = entry->sql;
                if (!active || !m_session.connected())
                    return failure("the history entry's connection is no longer open");
                m_session.run_query(sql);
                return {};
            },
            [&](operation::RunQuery const& run) -> std::expected<void, std::string> {
                if (!active)
                    return failure("the requested connection is no longer active");
                if (!m_session.connected())
                    return failure("connect to this database before running SQL");
                m_session.run_query(run.sql);
                return {};
            },
            [&](operation::RunScript const& run) -> std::expected<void, std::string> {
                if (!active)
                    return failure("the requested connection is no longer active");
                if (!m_session.connected())
                    return failure("connect to this database before running SQL");
                // A script runs the whole text with a zero selection in Script scope, through the
                // same confirmation path as the editor.
                request_statements(statements_to_run(run.sql, 0, 0, m_session.dialect(), RunScope::Script));
                return {};
            },
            [&](operation::StopQuery const&) -> std::expected<void, std::string> {
                if (!active || !m_session.request_cancel())
                    return failure("no query is running on this connection");
                return {};
            },
            [&](operation::Connect const&) -> std::expected<void, std::string> {
                auto const& connections = m_session.connections();
                auto const found = std::ranges::find(connections, *id, &SavedConnection::id);
                if (found == connections.end())
                    return failure("connection is no longer available");
                m_session.set_active_index(std::size_t(found - connections.begin()));
                m_session.connect_active();
                return {};
            },
            [&](operation::BrowseTable const& browse) -> std::expected<void, std::string> {
                if (!active || !m_session.connected())
                    return failure("the table's connection is no longer open");
                if (!has_table(m_session.catalog(), browse.schema, browse.table))
                    return failure("table is no longer available in the active schema");
                // Browsing shows the rows: the Data tab comes to the front. Switching first
                // means its own page request is for the table selected before and is dropped.
                if (m_session.results_tab() != ResultsTab::Data)
                    switch_tab(ResultsTab::Data);
                open_table({ browse.schema, browse.table });
                return {};
            },
            [&](operation::RefreshCatalog const&) -> std::expected<void, std::string> {
                if (!active || !m_session.connected())
                    return failure("the schema's connection is no longer open");
                m_session.refresh_catalog();
                return {};
            },
            [&](operation::ExportCsv const& export_csv) -> std::expected<void, std::string> {
                if (auto const refusal = export_refusal(*id, export_csv.result_generation))
                    return failure(*refusal);
                // Dereferencing the current result and active_connection relies on export_refusal
                // having found both present.
                auto started = m_export.start(*m_session.current_result(), active_connection->engine, export_request());
                if (!started)
                    return std::unexpected(std::move(started.error()));
                m_session.show_status(std::move(*started));
                return {};
            },
        },
        operation);
}

// Checks in order: same active connection and generation, a result exists, it returns rows, and no
// destination choice is already waiting.
std::optional<std::string_view> DbClientApp::export_refusal(Uuid const& connection_id, std::uint64_t result_generation) const
{
    auto const* active = m_session.active_connection();
    if (!active || active->id != connection_id || result_generation != m_session.result_generation())
        return "the query result is no longer current";
    auto const& result = m_session.current_result();
    if (!result)
        return NO_RESULT_TO_EXPORT;
    if (!result->returns_rows)
        return NO_ROWS_TO_EXPORT;
    if (m_export.is_waiting())
        return "an export destination is already being selected";
    return std::nullopt;
}

std::optional<std::string> DbClientApp::shown_result_export_refusal() const
{
    auto const* active = m_session.active_connection();
    if (!active)
        return std::string(NO_RESULT_TO_EXPORT);
    // Passing the session's own generation means only the later checks can refuse.
    auto const refusal = export_refusal(active->id, m_session.result_generation());
    return refusal ? std::optional<std::string>(*refusal) : std::nullopt;
}

// Answers true whenever an export was attempted; a failure becomes a status tagged with the Export
// source rather than a false return.
bool DbClientApp::export_shown_result()
{
    auto const* active = m_session.active_connection();
    if (!active || !m_session.current_result())
        return false;
    auto const started = execute_operation(operation::ExportCsv { active->id.to_text(), m_session.result_generation() });
    if (!started)
        m_session.show_status({ SessionStatus::Kind::Failed, started.error(), SessionStatus::Source::Export });
    return true;
}

void DbClientApp::advance_export()
{
    if (auto status = m_export.advance())
        m_session.show_status(std::move(*status));
    // A taken name is asked about in the program before anything is written.
    if (auto const& taken = m_export.taken_path(); taken && !m_card.is_open()) {
        m_card.ask({ "Replace the existing file?", "The export would take the name of this file:", *taken,
                       "The file is replaced in one step, once the export is written whole.", "Replace" },
            [this](bool replace) {
                if (auto status = m_export.answer_replace(replace))
                    m_session.show_status(std::move(*status));
            });
    }
}

void DbClientApp::run_sql(std::string const& sql)
{
    auto const* active = m_session.active_connection();
    if (!active) {
        m_session.show_status({ SessionStatus::Kind::Failed, "Connect to a database before running SQL" });
        return;
    }
    if (auto ran = execute_operation(operation::RunQuery { active->id.to_text(), sql }); !ran)
        m_session.show_status({ SessionStatus::Kind::Failed, std::move(ran.error()) });
}

void DbClientApp::request_run(RunScope scope)
{
    auto const selection = m_editor.selection();
    // The selection's anchor and head decide, with the scope, which statements are taken from the
    // editor text.
    request_statements(statements_to_run(m_editor.text(), selection.anchor, selection.head, m_session.dialect(), scope));
}

// An empty list fails with a status. With statements A, B and C where B and C are not read-only,
// the card shows "B;\nC" and all three are held; if every statement is read-only they run at once.
void DbClientApp::request_statements(std::vector<ScriptStatement> statements)
{
    if (statements.empty()) {
        m_session.show_status({ SessionStatus::Kind::Failed, "There is no SQL statement to run" });
        return;
    }
    // The statements that may change data are shown together in one card, before any runs.
    std::string changing;
    for (auto const& statement : statements) {
        if (is_read_only_statement(statement.sql, m_session.dialect()))
            continue;
        changing += changing.empty() ? "" : ";\n";
        changing += statement.sql;
    }
    if (changing.empty()) {
        run_statements(std::move(statements));
        return;
    }
    hold_for_confirmation(std::move(changing), std::move(statements));
}

void DbClientApp::run_statements(std::vector<ScriptStatement> statements)
{
    auto const* active = m_session.active_connection();
    // The connection is checked again here, since the statements may have waited in the card.
    if (!active || !m_session.connected()) {
        m_session.show_status({ SessionStatus::Kind::Failed, "Connect to a database before running SQL" });
        return;
    }
    m_session.run_script(std::move(statements));
}

// Wraps one SQL text as a one-statement list and holds it for confirmation, shown as is.
void DbClientApp::set_pending_confirmation(std::string sql)
{
    std::vector<ScriptStatement> statements { ScriptStatement { sql, 0 } };
    hold_for_confirmation(std::move(sql), std::move(statements));
}

// The card shows the SQL with a label naming the active connection; the statements wait in
// m_pending_statements, and the snippets menu is closed first.
void DbClientApp::hold_for_confirmation(std::string shown, std::vector<ScriptStatement> statements)
{
    std::string connection = "No active connection";
    if (auto const* active = m_session.active_connection())
        connection = "Connection: " + active->name + " · " + connection_target_label(*active);
    m_snippets_menu.close();
    m_card.open(std::move(shown), std::move(connection));
    m_pending_statements = std::move(statements);
}

bool DbClientApp::stop_query() { return m_session.request_cancel(); }

void DbClientApp::add_connection(SavedConnection connection)
{
    // The sample workspace adds the connection in memory and remembers no password.
    if (m_sample_workspace) {
        m_session.add_connection_locally(std::move(connection));
        return;
    }
    // The password is remembered before dispatch, and the new id becomes the pending selection
    // only when the dispatch succeeds.
    m_session.remember_password(connection.id, connection.password);
    if (!dispatch(add_connection_from(connection)))
        return;
    m_pending_selection = connection.id.to_text();
}

void DbClientApp::open_database_file(std::filesystem::path const& path)
{
    std::error_code error;
    // Canonical paths let equivalent find an existing SQLite connection for the same file even
    // when the path is written differently; that connection is reused.
    auto const file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        m_session.show_status({ SessionStatus::Kind::Failed, "Can't open " + path.string() + ": no such database file" });
        return;
    }
    auto const& connections = m_session.connections();
    for (std::size_t index = 0; index < connections.size(); ++index) {
        auto const& saved = connections[index];
        // The same error_code is reused, so a failing comparison counts as not equivalent and the
        // search goes on.
        if (saved.engine == Engine::Sqlite && std::filesystem::equivalent(saved.file_path, file, error)) {
            m_session.set_active_index(index);
            m_session.connect_active();
            return;
        }
    }
    SavedConnection added = new_saved_connection(Engine::Sqlite);
    added.name = file.filename().string();
    added.file_path = file.string();
    add_connection(std::move(added));
    // The sample workspace keeps it in memory at once; a shared one selects it once merged.
    if (m_sample_workspace) {
        // The connection just added is the last in the list, so its index is size minus one.
        m_session.set_active_index(m_session.connections().size() - 1);
        m_session.connect_active();
    }
}

// Returns whether the action reached the host; a failed dispatch still commits the document.
bool DbClientApp::dispatch(DbAction const& action)
{
    // A failure is logged by the dispatch; the lists are read from the document again anyway.
    auto const through_host = [this](vesk_actions::resource::EncodedAction encoded,
                                  vesk_actions::context::ActionContext context) {
        return m_host.dispatch_with_context(std::move(encoded), std::move(context));
    };
    bool const dispatched = dispatch_db_action(through_host, action).has_value();
    // The host's report saved a dispatched edit; what a failed one left open is saved here.
    if (!dispatched)
        commit_document();
    return dispatched;
}

vesk_ui::portal::PickRequest DbClientApp::export_request() const
{
    auto request = result_export_request();
    // A set export script turns the picker request into its scripted form.
    if (m_export_script)
        return std::move(request).scripted(*m_export_script);
    return request;
}

void DbClientApp::remove_connection(std::size_t index)
{
    // The list is copied, so the erase below changes only this copy until it is handed back; an
    // index past the end does nothing.
    auto connections = m_session.connections();
    if (index >= connections.size())
        return;
    if (!m_sample_workspace) {
        dispatch(RemoveConnection { connections[index].id.to_text() });
        return;
    }
    // The session keeps the active connection by its id, so removing a row above it does not
    // move the selection to another connection.
    connections.erase(connections.begin() + std::ptrdiff_t(index));
    m_session.set_connections(std::move(connections));
}

} // namespace db_client::app
