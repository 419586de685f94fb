/*
 * Keeps the saved connections, sends requests to a background worker, and folds the worker's
 * replies back into its state. Each query, page, catalog or count request carries the active
 * connection id and a counter-based id. The reply handlers drop replies for another connection or
 * for ids no longer awaited. A script runs one statement at a time: apply_success sends the next,
 * while a failure or a stop ends the run through finish_run. The catalog, row counts and the
 * browsed table's pages load in the background, and each catalog change takes a new
 * m_catalog_generation. Replies only arrive through poll or wait_for_replies.
 */
#include "session.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <set>

#include "statement_effect.hpp"

namespace db_client {

namespace {

// Lets std::visit take one lambda for each alternative of the reply variant.
template<class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

/// Unique across sessions, so that a reader switched to another session cannot mistake its
/// catalog for the one it saw before.
std::uint64_t next_catalog_generation()
{
    // One static atomic counter shared by every session. Pre-increment makes the first value 1.
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many)
{
    // For example, 1 gives "1 result" and 3 gives "3 results".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::string stopped_text(double seconds)
{
    char text[64];
    // One decimal place, so 2.34 seconds reads "Stopped after 2.3 s".
    std::snprintf(text, sizeof text, "Stopped after %.1f s", seconds);
    return text;
}

std::string script_summary(ScriptRun const& run)
{
    // run.next counts the statements that succeeded, because apply_success advances it. A result
    // reads like "3 statements · 5 rows affected · 1 result".
    return counted(run.next, "statement", "statements") + " · " + counted(run.affected, "row affected", "rows affected")
        + " · " + counted(run.results, "result", "results");
}

Session::Session()
    : m_worker(spawn_worker())
    , m_catalog_generation(next_catalog_generation())
{
}

void Session::set_connections(std::vector<SavedConnection> connections)
{
    // Passwords are kept only in m_passwords and are copied into the incoming list before it
    // replaces the current one.
    for (auto& connection : connections) {
        if (auto stored = m_passwords.find(connection.id); stored != m_passwords.end())
            connection.password = stored->second;
    }
    // The active connection is remembered by id, because after the swap its index may point at a
    // different connection.
    std::optional<Uuid> active_id;
    if (auto const* active = active_connection())
        active_id = active->id;
    // Stored passwords for connections no longer in the list are dropped.
    std::erase_if(m_passwords, [&](auto const& entry) {
        return std::none_of(connections.begin(), connections.end(),
            [&](SavedConnection const& connection) { return connection.id == entry.first; });
    });
    m_connections = std::move(connections);
    if (active_id) {
        // If the active connection is still in the list, only its index moves; the connection,
        // results and catalog stay as they were.
        for (std::size_t index = 0; index < m_connections.size(); ++index) {
            if (m_connections[index].id == *active_id) {
                m_active_index = index;
                return;
            }
        }
    }
    // Otherwise index 0 becomes active but is not connected, and results, browse, background work
    // and catalog are cleared. With an empty list, active_connection then returns null.
    m_active_index = 0;
    m_connected = false;
    m_current_result.reset();
    m_current_page.reset();
    m_browse.reset();
    forget_background_work();
    set_catalog({});
}

void Session::remember_password(Uuid const& id, std::string const& password)
{
    // An empty password removes the entry instead of storing it, so send_connect then leaves the
    // connection's own password in place.
    if (password.empty())
        m_passwords.erase(id);
    else
        m_passwords[id] = password;
}

void Session::connect_active()
{
    auto const* active = active_connection();
    if (!active) {
        m_connected = false;
        set_catalog({});
        return;
    }
    // A running query is stopped first, so the connect does not wait behind it; its reply is
    // dropped when it comes.
    if (m_running)
        request_cancel();
    m_connected = false;
    m_connection_lost = false;
    m_transaction = TransactionState::None;
    // With m_running cleared, the Executed reply of the stopped query fails the identity check in
    // apply_executed and is dropped.
    m_running.reset();
    finish_run();
    m_current_result.reset();
    m_current_page.reset();
    m_browse.reset();
    forget_background_work();
    // Clears the catalog read activity, including the last read time.
    m_catalog_activity = {};
    set_catalog({});
    set_status(SessionStatus::Kind::Working, "Connecting to " + active->name + "…");
    send_connect(*active);
}

void Session::send_connect(SavedConnection connection)
{
    // A stored password overrides whatever the passed copy carries.
    if (auto stored = m_passwords.find(connection.id); stored != m_passwords.end())
        connection.password = stored->second;
    m_worker.send(request::Connect { std::move(connection) });
}

void Session::add_connection_locally(SavedConnection connection)
{
    remember_password(connection.id, connection.password);
    // The password goes to m_passwords only; the saved list never holds it.
    connection.password.clear();
    m_connections.push_back(std::move(connection));
    m_active_index = m_connections.size() - 1;
    connect_active();
    // Blocks until the connect reply and any background work it starts have been applied.
    wait_for_replies();
}

void Session::run_query(std::string const& sql)
{
    // A single statement at offset 0, run through the same path as a script.
    run_script({ ScriptStatement { sql, 0 } });
}

void Session::run_script(std::vector<ScriptStatement> statements)
{
    auto const* active = active_connection();
    if (!active) {
        set_status(SessionStatus::Kind::Failed, "No live connection");
        return;
    }
    // Working is set before the checks; each failure below overwrites it.
    set_status(SessionStatus::Kind::Working, "Running…");
    if (m_running) {
        set_status(SessionStatus::Kind::Failed, "A query is already running");
        return;
    }
    if (statements.empty()) {
        set_status(SessionStatus::Kind::Failed, "No SQL statement to run");
        return;
    }
    m_script = ScriptRun { std::move(statements) };
    m_run_started = std::chrono::steady_clock::now();
    // Clears the previous failure so its mark does not outlive the new run.
    m_failure.reset();
    if (m_connection_lost) {
        // Once per run: a connect that fails leaves the connection closed, and the statement
        // then fails without reaching a server.
        m_connection_lost = false;
        send_connect(*active);
    }
    send_next_statement();
}

void Session::send_next_statement()
{
    // The check comes before the increment, so the counter never wraps to reuse an identity.
    if (m_query_counter == std::numeric_limits<std::uint64_t>::max()) {
        finish_run();
        set_status(SessionStatus::Kind::Failed, "Query identity space exhausted; restart Database Client");
        return;
    }
    auto const* active = active_connection();
    ++m_query_counter;
    // The identity pairs the connection id with the counter; apply_executed accepts only a reply
    // that matches it.
    m_running = QueryIdentity { active->id, m_query_counter };
    // Kept for the history entry written when the statement succeeds.
    m_last_sql = m_script->statements[m_script->next].sql;
    m_worker.send(request::Execute { m_last_sql, active->id, m_query_counter });
}

bool Session::request_cancel()
{
    // Returns false, without touching state or status, when nothing runs or the worker does not
    // take the cancel.
    if (!m_running || !m_worker.cancel_query(*m_running))
        return false;
    m_cancel_requested = m_running;
    m_cancel_sent = std::chrono::steady_clock::now();
    // m_cancel_sent drives the drop timeout and m_cancel_fired drives the repeats; both start at
    // the same moment.
    m_cancel_fired = *m_cancel_sent;
    set_status(SessionStatus::Kind::Working, "Cancelling query…");
    return true;
}

std::optional<double> Session::running_seconds(std::chrono::steady_clock::time_point now) const
{
    if (!m_run_started)
        return std::nullopt;
    return std::chrono::duration<double>(now - *m_run_started).count();
}

SqlDialect Session::dialect() const
{
    auto const* active = active_connection();
    // With no connection, or a sample one, the dialect is SQLite whatever the engine field says.
    if (!active || active->is_sample)
        return SqlDialect::Sqlite;
    switch (active->engine) {
    case Engine::Sqlite:
        return SqlDialect::Sqlite;
    case Engine::Postgres:
        return SqlDialect::Postgres;
    case Engine::Mysql:
        return SqlDialect::Mysql;
    }
    // Reached only for an engine value outside the listed cases.
    return SqlDialect::Sqlite;
}

void Session::select_table(std::string const& schema, std::string const& table)
{
    m_selected_table = TableRef { schema, table };
    // Reset so ensure_browse builds a fresh browse for the new table.
    m_browse.reset();
    fetch_selected_page();
}

void Session::fetch_selected_page()
{
    auto const* active = active_connection();
    if (!m_selected_table || !active)
        return;
    TableBrowse& browse = ensure_browse();
    for (WantedPage& wanted : browse.want(m_data_first_row, m_data_view_rows)) {
        std::uint64_t const request_id = ++m_page_counter;
        m_worker.send(request::FetchPage { wanted.request, active->id, request_id });
        // Each page request is recorded under its id so that browse.apply can match the reply to
        // it.
        browse.sent(request_id, std::move(wanted));
    }
    // The window is refreshed even when nothing was sent, so pages already held are shown.
    refresh_data_window();
}

void Session::show_data_rows(std::uint64_t first_row, std::uint64_t rows)
{
    m_data_first_row = first_row;
    // At least one row, so first_row + rows − 1 in refresh_data_window cannot fall below
    // first_row, or wrap at row 0.
    m_data_view_rows = std::max<std::uint64_t>(rows, 1);
    fetch_selected_page();
}

void Session::sort_data_by(std::size_t column)
{
    // Ignored without a browse or when the column index is out of range.
    if (!m_browse || column >= m_browse->columns().size())
        return;
    m_browse->toggle_sort(m_browse->columns()[column]);
    m_data_first_row = 0;
    fetch_selected_page();
}

void Session::filter_data(std::vector<ColumnFilter> filters)
{
    // Unlike sort_data_by, this creates the browse if it is missing, provided a table is selected
    // and a connection is active.
    if (!m_selected_table || !active_connection())
        return;
    ensure_browse().set_filters(std::move(filters));
    m_data_first_row = 0;
    fetch_selected_page();
}

TableBrowse& Session::ensure_browse()
{
    // The browse is reused only while it is for the selected table. Callers make sure
    // m_selected_table is set.
    if (m_browse && m_browse->table() == *m_selected_table)
        return *m_browse;
    auto const* active = active_connection();
    Engine const engine = !active || active->is_sample ? Engine::Sqlite : active->engine;
    TableInfo const* info = find_table(m_catalog, *m_selected_table);
    // A table missing from the catalog gets an empty order and an unknown row count.
    m_browse.emplace(*m_selected_table, info ? browse_order(*info, engine) : TableOrder {},
        info ? info->row_count : std::nullopt, info && info->row_count_is_estimate);
    m_data_first_row = 0;
    // Clearing the source key makes the next refresh_data_window build a page.
    m_window_source.reset();
    ++m_data_order_generation;
    return *m_browse;
}

void Session::refresh_data_window()
{
    if (!m_browse || !m_browse->has_columns())
        return;
    // The key is the browse generation plus the page indexes of the first and last visible row. If
    // BROWSE_PAGE_ROWS were 100, first row 150 with 60 visible rows would give pages 1 and 2. An
    // unchanged key skips the rebuild.
    std::array<std::uint64_t, 3> const source { m_browse->generation(), m_data_first_row / BROWSE_PAGE_ROWS,
        (m_data_first_row + m_data_view_rows - 1) / BROWSE_PAGE_ROWS };
    if (m_window_source == source)
        return;
    RowWindow window = m_browse->window(m_data_first_row, m_data_view_rows);
    // While select_tab asks to keep the window, an empty window during loading leaves the old page
    // shown. The key is not recorded, so a later call tries again.
    if (window.rows.empty() && m_keep_window && m_browse->waiting())
        return;
    m_keep_window = false;
    m_window_source = source;
    QueryResult page;
    page.columns = m_browse->columns();
    page.kinds = m_browse->kinds();
    page.rows = std::move(window.rows);
    page.returns_rows = true;
    m_current_page = std::move(page);
    // The page's first row comes from the window, not from the requested first row.
    m_page_first_row = window.first;
    ++m_page_generation;
}

void Session::select_table_by_name(std::string const& table)
{
    // The first table with that name, in catalog order, is chosen whatever its schema.
    for (auto const& schema : m_catalog) {
        for (auto const& info : schema.tables) {
            if (info.name == table) {
                select_table(schema.name, info.name);
                return;
            }
        }
    }
}

void Session::select_tab(ResultsTab tab)
{
    m_results_tab = tab;
    if (tab != ResultsTab::Data)
        return;
    // The rows are read again where the tab shows them, as a statement may have changed them;
    // the rows in hand stay shown until then.
    if (m_browse) {
        // Dropping the held pages makes the fetch below read them again.
        m_browse->forget_pages();
        m_keep_window = true;
    }
    fetch_selected_page();
}

void Session::set_catalog(Catalog catalog)
{
    m_catalog = std::move(catalog);
    m_catalog_generation = next_catalog_generation();
    // The selection then moves to the first table of the first schema that is not a view, or stays
    // empty if there is none.
    m_selected_table.reset();
    if (m_catalog.empty())
        return;
    auto const& first = m_catalog.front();
    for (auto const& table : first.tables) {
        if (!table.is_view) {
            m_selected_table = TableRef { first.name, table.name };
            return;
        }
    }
}

void Session::refresh_catalog()
{
    auto const* active = active_connection();
    if (!active || !m_connected)
        return;
    // Pending catalog and count requests are forgotten, so their replies are ignored.
    forget_background_work();
    if (m_connection_lost) {
        // The catalog is read over the connection, so it is made again first; its answer
        // brings the catalog.
        m_connection_lost = false;
        set_status(SessionStatus::Kind::Working, "Connecting to " + active->name + "…");
        send_connect(*active);
        return;
    }
    // Catalog and count requests share m_background_counter, so their ids never collide.
    m_catalog_request = ++m_background_counter;
    m_catalog_activity.reading = true;
    m_worker.send(request::LoadCatalog { active->id, *m_catalog_request });
}

void Session::request_counts(std::vector<TableRef> tables)
{
    auto const* active = active_connection();
    if (!active || tables.empty())
        return;
    std::uint64_t const id = ++m_background_counter;
    // The tables are kept so that a stopped reply can ask again for the ones not yet counted.
    m_count_requests[id] = tables;
    m_worker.send(request::CountRows { std::move(tables), active->id, id });
}

void Session::forget_background_work()
{
    // Replies to forgotten requests find no entry and are dropped.
    m_catalog_request.reset();
    m_count_requests.clear();
    m_catalog_activity.reading = false;
}

void Session::follow_statement(std::string const& sql)
{
    StatementEffect const effect = statement_effect(sql);
    switch (effect.kind) {
    case StatementEffect::Kind::None:
        return;
    case StatementEffect::Kind::Schema:
        refresh_catalog();
        return;
    // Only a table that find_named_table resolves in the current catalog gets a recount.
    case StatementEffect::Kind::Rows:
        // A reload on its way brings every count anyway.
        if (!m_catalog_request)
            if (auto table = find_named_table(m_catalog, effect))
                request_counts({ std::move(*table) });
        return;
    }
}

void Session::poll(std::chrono::steady_clock::time_point now)
{
    // Replies are applied first, so a reply that ends the run clears the cancel state before the
    // timeout check below.
    for (auto& reply : m_worker.poll())
        apply(std::move(reply));
    if (!m_cancel_requested || !m_cancel_sent)
        return;
    // A server (or a network) that takes no cancel would hold the worker for good.
    if (now - *m_cancel_sent >= STOP_ANSWER_TIMEOUT) {
        m_cancel_sent.reset();
        if (m_worker.drop_connection(*m_cancel_requested))
            m_dropped = m_cancel_requested;
        return;
    }
    // A cancel that reached the server before the statement did is ignored there: ask again.
    if (now - m_cancel_fired >= CANCEL_REPEAT) {
        m_cancel_fired = now;
        (void)m_worker.cancel_query(*m_cancel_requested);
    }
}

void Session::wait_for_replies()
{
    // Applying a reply may send the background work that follows it.
    while (m_worker.pending() > 0)
        for (auto& reply : m_worker.wait_all())
            apply(std::move(reply));
}

std::size_t Session::table_count() const
{
    std::size_t count = 0;
    // Views count as well, since they sit in the same tables list.
    for (auto const& schema : m_catalog)
        count += schema.tables.size();
    return count;
}

TableInfo const* Session::selected_table_info() const
{
    return m_selected_table ? find_table(m_catalog, *m_selected_table) : nullptr;
}

std::uint64_t Session::selected_row_count() const
{
    auto const* table = selected_table_info();
    // An unknown count reads as 0.
    return table ? table->row_count.value_or(0) : 0;
}

SavedConnection const* Session::active_connection() const
{
    // Null when the index is past the end, for example when the list is empty.
    return m_active_index < m_connections.size() ? &m_connections[m_active_index] : nullptr;
}

void Session::apply(DbReply reply)
{
    std::visit(Overloaded {
                   [&](reply::Connected& connected) { apply_connected(std::move(connected)); },
                   [&](reply::ConnectFailed& failed) { apply_connect_failed(std::move(failed)); },
                   [&](reply::Executed& executed) { apply_executed(std::move(executed)); },
                   [&](reply::PageFetched& page) { apply_page(std::move(page)); },
                   [&](reply::CatalogLoaded& loaded) { apply_catalog_loaded(std::move(loaded)); },
                   [&](reply::RowsCounted& counted) { apply_rows_counted(std::move(counted)); },
               },
        reply);
}

void Session::apply_connected(reply::Connected reply)
{
    if (!is_for_active(reply.connection_id))
        return;
    m_connected = true;
    m_connection_lost = false;
    // Only server engines report encryption; SQLite and sample connections get none.
    bool const server = active_connection()->engine != Engine::Sqlite && !active_connection()->is_sample;
    m_encryption = server ? std::optional(std::move(reply.encryption)) : std::nullopt;
    m_transaction = TransactionState::None;
    set_catalog(std::move(reply.catalog));
    // Row counts are asked for at once; the catalog arrives without them.
    request_counts(countable_tables(m_catalog));
    if (m_script)
        set_status(SessionStatus::Kind::Working, "Running…"); // connected again for this run
    else if (active_connection()->is_sample)
        set_status(SessionStatus::Kind::Idle);
    else
        set_status(SessionStatus::Kind::Done,
            "Connected to " + reply.connection_name + (m_encryption ? " · " + encryption_label(*m_encryption) : ""));
}

void Session::apply_connect_failed(reply::ConnectFailed reply)
{
    if (!is_for_active(reply.connection_id))
        return;
    m_connected = false;
    forget_background_work();
    // A run that connected again first keeps this reason rather than its statement's failure.
    m_reconnect_failed = m_script.has_value();
    set_catalog({});
    set_status(SessionStatus::Kind::Failed, std::move(reply.error));
}

void Session::apply_executed(reply::Executed reply)
{
    QueryIdentity const identity { reply.connection_id, reply.query_id };
    // Stop and drop state are cleared for a matching reply even when the reply is dropped below,
    // so poll stops cancelling or dropping.
    bool const stopped = m_cancel_requested == identity;
    bool const dropped = m_dropped == identity;
    if (stopped) {
        m_cancel_requested.reset();
        m_cancel_sent.reset();
    }
    if (dropped)
        m_dropped.reset();
    // Replies for a query that is no longer running, or for another connection, stop here.
    if (m_running != identity || !is_for_active(reply.connection_id))
        return;
    m_running.reset();
    m_transaction = reply.server_session.transaction;
    m_connection_lost = reply.server_session.lost;
    // A statement that ended before the stop reached it shows its result too.
    if (dropped && !reply.outcome) {
        finish_run();
        set_status(SessionStatus::Kind::Failed, std::string(DROPPED_TEXT));
        return;
    }
    if (stopped && !reply.outcome) {
        double const seconds = running_seconds(std::chrono::steady_clock::now()).value_or(0);
        finish_run();
        set_status(SessionStatus::Kind::Done, stopped_text(seconds));
        return;
    }
    if (!reply.outcome) {
        apply_failure(std::move(reply.outcome.error()), reply.error_offset);
        return;
    }
    apply_success(std::move(*reply.outcome), reply.connection_id, stopped || dropped);
}

void Session::apply_failure(std::string error, std::optional<std::size_t> error_offset)
{
    if (std::exchange(m_reconnect_failed, false)) {
        finish_run();
        return;
    }
    if (m_connection_lost)
        error = "Connection lost: " + error;
    // The error gets this prefix when the server session reported the connection lost.
    bool const in_script = m_script->statements.size() > 1;
    // The failed statement keeps its offset, so failure_place can find the error in the editor
    // text.
    m_failure = StatementFailure { m_script->statements[m_script->next], error_offset, in_script };
    if (in_script) {
        // next is zero-based, so the third statement of five reads "Statement 3 of 5 failed: …".
        error = "Statement " + std::to_string(m_script->next + 1) + " of " + std::to_string(m_script->statements.size())
            + " failed: " + error;
    }
    finish_run();
    set_status(SessionStatus::Kind::Failed, std::move(error));
}

void Session::apply_success(QueryResult result, Uuid const& connection_id, bool stopped)
{
    ScriptRun& script = *m_script;
    // This runs before next advances, so it sees the statement that just succeeded.
    follow_statement(script.statements[script.next].sql);
    ++script.next;
    if (result.returns_rows)
        ++script.results;
    else
        script.affected += result.affected.value_or(0);
    std::string summary = result_summary(result);
    // A script shows its last result set; statements run for their effect show only until one.
    if (result.returns_rows || script.results == 0) {
        m_current_result = std::move(result);
        ++m_result_generation;
        m_history.push_back({ std::exchange(m_last_sql, {}), summary, connection_id, m_result_generation });
        // History is capped at HISTORY_LIMIT, dropping the oldest entry.
        if (m_history.size() > HISTORY_LIMIT)
            m_history.erase(m_history.begin());
    }
    bool const more = script.next < script.statements.size();
    // stopped here also covers a dropped run.
    if (more && !stopped) {
        send_next_statement();
        return;
    }
    // A stopped run goes no further, even when this statement finished before the stop reached
    // it (a MySQL SLEEP interrupted by KILL QUERY even ends without an error).
    std::string text = script.statements.size() == 1 ? summary : script_summary(script);
    if (stopped)
        text = stopped_text(running_seconds(std::chrono::steady_clock::now()).value_or(0)) + " · " + text;
    finish_run();
    set_status(SessionStatus::Kind::Done, text);
}

void Session::apply_catalog_loaded(reply::CatalogLoaded reply)
{
    // Only the request currently awaited is applied; older or forgotten ones are dropped.
    if (!is_for_active(reply.connection_id) || m_catalog_request != reply.request_id)
        return;
    if (reply.stopped) {
        // Something newer needed the connection; read again once it is done.
        refresh_catalog();
        return;
    }
    m_catalog_request.reset();
    m_catalog_activity.reading = false;
    if (!reply.outcome) {
        set_status(SessionStatus::Kind::Failed, "Reading the schema failed: " + reply.outcome.error());
        return;
    }
    m_catalog_activity.last_read_ms = reply.elapsed_ms;
    // The old counts stand in until the new ones arrive; the selection stays even when the new
    // catalog no longer has the table.
    apply_row_counts(*reply.outcome, row_counts_of(m_catalog));
    m_catalog = std::move(*reply.outcome);
    m_catalog_generation = next_catalog_generation();
    // Fresh counts are then asked for the new catalog.
    request_counts(countable_tables(m_catalog));
}

void Session::apply_rows_counted(reply::RowsCounted reply)
{
    auto asked = m_count_requests.find(reply.request_id);
    if (!is_for_active(reply.connection_id) || asked == m_count_requests.end())
        return;
    // The entry is removed before anything else, so a repeated reply with the same id is ignored.
    std::vector<TableRef> remaining = std::move(asked->second);
    m_count_requests.erase(asked);
    apply_row_counts(m_catalog, reply.counts);
    m_catalog_generation = next_catalog_generation();
    // The browsed table's new count goes to the browse, which can change the rows the window
    // shows.
    if (TableInfo const* info = m_browse ? find_table(m_catalog, m_browse->table()) : nullptr; info && info->row_count) {
        m_browse->set_row_count(*info->row_count, info->row_count_is_estimate);
        refresh_data_window();
    }
    if (!reply.stopped)
        return;
    // A stopped reply counted only some tables; the rest are asked for again under a new id.
    std::set<TableRef> counted;
    for (auto const& count : reply.counts)
        counted.insert(count.table);
    std::erase_if(remaining, [&](TableRef const& table) { return counted.contains(table); });
    request_counts(std::move(remaining));
}

void Session::finish_run()
{
    m_script.reset();
    m_run_started.reset();
    // Also clears the reconnect flag, so it cannot reach a later run.
    m_reconnect_failed = false;
}

void Session::apply_page(reply::PageFetched reply)
{
    // browse.apply returns false for a reply it is not waiting for, and then nothing else happens.
    if (!is_for_active(reply.connection_id) || !m_browse || !m_browse->apply(reply.request_id, std::move(reply.outcome)))
        return;
    if (auto const& failure = m_browse->failure()) {
        set_status(SessionStatus::Kind::Failed, *failure);
        return;
    }
    // Fetching again may send pages that are still missing for the view, and refreshes the window.
    fetch_selected_page();
}

bool Session::is_for_active(Uuid const& connection_id) const
{
    auto const* active = active_connection();
    return active && active->id == connection_id;
}

void Session::set_status(SessionStatus::Kind kind, std::string text)
{
    m_status = SessionStatus { kind, std::move(text) };
}

} // namespace db_client
