#include "session.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>

#include "statement_effect.hpp"

namespace db_client {

namespace {

template<class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

/// Unique across sessions, so that a reader switched to another session cannot mistake its
/// catalog for the one it saw before.
std::uint64_t next_catalog_generation()
{
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

} // namespace

Session::Session()
    : m_worker(spawn_worker())
    , m_catalog_generation(next_catalog_generation())
{
}

void Session::set_connections(std::vector<SavedConnection> connections)
{
    for (auto& connection : connections) {
        if (auto stored = m_passwords.find(connection.id); stored != m_passwords.end())
            connection.password = stored->second;
    }
    std::optional<Uuid> active_id;
    if (auto const* active = active_connection())
        active_id = active->id;
    std::erase_if(m_passwords, [&](auto const& entry) {
        return std::none_of(connections.begin(), connections.end(),
            [&](SavedConnection const& connection) { return connection.id == entry.first; });
    });
    m_connections = std::move(connections);
    if (active_id) {
        for (std::size_t index = 0; index < m_connections.size(); ++index) {
            if (m_connections[index].id == *active_id) {
                m_active_index = index;
                return;
            }
        }
    }
    m_active_index = 0;
    m_connected = false;
    m_current_result.reset();
    m_current_page.reset();
    forget_background_work();
    set_catalog({});
}

void Session::remember_password(Uuid const& id, std::string const& password)
{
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
    SavedConnection connection = *active;
    if (auto stored = m_passwords.find(connection.id); stored != m_passwords.end())
        connection.password = stored->second;
    m_connected = false;
    m_running.reset();
    m_cancel_requested.reset();
    m_current_result.reset();
    m_current_page.reset();
    forget_background_work();
    m_catalog_activity = {};
    set_catalog({});
    set_status(SessionStatus::Kind::Working, "Connecting to " + connection.name + "…");
    m_worker.send(request::Connect { std::move(connection) });
}

void Session::add_connection_locally(SavedConnection connection)
{
    remember_password(connection.id, connection.password);
    connection.password.clear();
    m_connections.push_back(std::move(connection));
    m_active_index = m_connections.size() - 1;
    connect_active();
    wait_for_replies();
}

void Session::run_query(std::string const& sql)
{
    auto const* active = active_connection();
    if (!active) {
        set_status(SessionStatus::Kind::Failed, "No live connection");
        return;
    }
    set_status(SessionStatus::Kind::Working, "Running…");
    if (m_running) {
        set_status(SessionStatus::Kind::Failed, "A query is already running");
        return;
    }
    if (m_query_counter == std::numeric_limits<std::uint64_t>::max()) {
        set_status(SessionStatus::Kind::Failed, "Query identity space exhausted; restart Database Client");
        return;
    }
    ++m_query_counter;
    m_running = QueryIdentity { active->id, m_query_counter };
    m_last_sql = sql;
    m_worker.send(request::Execute { sql, active->id, m_query_counter });
}

bool Session::request_cancel()
{
    if (!m_running || !m_worker.cancel_query(*m_running))
        return false;
    m_cancel_requested = m_running;
    set_status(SessionStatus::Kind::Working, "Cancelling query…");
    return true;
}

void Session::select_table(std::string const& schema, std::string const& table)
{
    m_selected_table = TableRef { schema, table };
    m_page_offset = 0;
    fetch_selected_page();
}

void Session::fetch_selected_page()
{
    auto const* active = active_connection();
    if (!m_selected_table || !active)
        return;
    m_worker.send(request::FetchPage { m_selected_table->schema, m_selected_table->table, active->id, m_page_size, m_page_offset });
}

void Session::select_table_by_name(std::string const& table)
{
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
    if (tab == ResultsTab::Data)
        fetch_selected_page();
}

void Session::set_catalog(Catalog catalog)
{
    m_catalog = std::move(catalog);
    m_catalog_generation = next_catalog_generation();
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
    forget_background_work();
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
    case StatementEffect::Kind::Rows:
        // A reload on its way brings every count anyway.
        if (!m_catalog_request)
            if (auto table = find_named_table(m_catalog, effect))
                request_counts({ std::move(*table) });
        return;
    }
}

void Session::poll()
{
    for (auto& reply : m_worker.poll())
        apply(std::move(reply));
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
    for (auto const& schema : m_catalog)
        count += schema.tables.size();
    return count;
}

TableInfo const* Session::selected_table_info() const
{
    if (!m_selected_table)
        return nullptr;
    for (auto const& schema : m_catalog) {
        if (schema.name != m_selected_table->schema)
            continue;
        for (auto const& table : schema.tables)
            if (table.name == m_selected_table->table)
                return &table;
        return nullptr;
    }
    return nullptr;
}

std::uint64_t Session::selected_row_count() const
{
    auto const* table = selected_table_info();
    return table ? table->row_count.value_or(0) : 0;
}

SavedConnection const* Session::active_connection() const
{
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
    set_catalog(std::move(reply.catalog));
    request_counts(countable_tables(m_catalog));
    if (active_connection()->is_sample)
        set_status(SessionStatus::Kind::Idle);
    else
        set_status(SessionStatus::Kind::Done, "Connected to " + reply.connection_name);
}

void Session::apply_connect_failed(reply::ConnectFailed reply)
{
    if (!is_for_active(reply.connection_id))
        return;
    m_connected = false;
    forget_background_work();
    set_catalog({});
    set_status(SessionStatus::Kind::Failed, std::move(reply.error));
}

void Session::apply_executed(reply::Executed reply)
{
    QueryIdentity const identity { reply.connection_id, reply.query_id };
    if (m_cancel_requested == identity) {
        m_cancel_requested.reset();
        if (m_running == identity) {
            m_running.reset();
            if (is_for_active(reply.connection_id))
                set_status(SessionStatus::Kind::Idle);
        }
        return;
    }
    if (m_running == identity)
        m_running.reset();
    if (!is_for_active(reply.connection_id))
        return;
    if (!reply.outcome) {
        set_status(SessionStatus::Kind::Failed, std::move(reply.outcome.error()));
        return;
    }
    std::string summary = result_summary(*reply.outcome);
    set_status(SessionStatus::Kind::Done, summary);
    m_current_result = std::move(*reply.outcome);
    ++m_result_generation;
    std::string sql = std::exchange(m_last_sql, {});
    follow_statement(sql);
    m_history.push_back({ std::move(sql), std::move(summary), reply.connection_id, m_result_generation });
    if (m_history.size() > HISTORY_LIMIT)
        m_history.erase(m_history.begin());
}

void Session::apply_catalog_loaded(reply::CatalogLoaded reply)
{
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
    request_counts(countable_tables(m_catalog));
}

void Session::apply_rows_counted(reply::RowsCounted reply)
{
    auto asked = m_count_requests.find(reply.request_id);
    if (!is_for_active(reply.connection_id) || asked == m_count_requests.end())
        return;
    std::vector<TableRef> remaining = std::move(asked->second);
    m_count_requests.erase(asked);
    apply_row_counts(m_catalog, reply.counts);
    m_catalog_generation = next_catalog_generation();
    if (!reply.stopped)
        return;
    std::set<TableRef> counted;
    for (auto const& count : reply.counts)
        counted.insert(count.table);
    std::erase_if(remaining, [&](TableRef const& table) { return counted.contains(table); });
    request_counts(std::move(remaining));
}

void Session::apply_page(reply::PageFetched reply)
{
    if (!is_for_active(reply.connection_id) || !m_selected_table
        || *m_selected_table != TableRef { reply.schema, reply.table } || reply.offset != m_page_offset)
        return;
    if (!reply.outcome) {
        set_status(SessionStatus::Kind::Failed, std::move(reply.outcome.error()));
        return;
    }
    m_current_page = std::move(*reply.outcome);
    ++m_page_generation;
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
