#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog.hpp"
#include "engine.hpp"
#include "messages.hpp"
#include "query_result.hpp"
#include "server_session.hpp"
#include "session_status.hpp"
#include "sql_scanner.hpp"
#include "table_browse.hpp"
#include "worker.hpp"

namespace db_client {

/// One local history entry; never shared with collaborators.
struct HistoryEntry {
    std::string sql;
    std::string summary;
    Uuid connection_id;
    /// The result generation the entry's result received.
    std::uint64_t generation = 0;

    bool operator==(HistoryEntry const&) const = default;
};

enum class ResultsTab : std::uint8_t { Query, Data, Structure };

/// What the session knows of reading the catalog in the background.
struct CatalogActivity {
    bool reading = false;
    /// How long the last reload took on the worker; absent before the first.
    std::optional<std::uint64_t> last_read_ms;

    bool operator==(CatalogActivity const&) const = default;
};


/// One statement of a script and where it starts in the editor's text.
struct ScriptStatement {
    std::string sql;
    std::size_t offset = 0;

    bool operator==(ScriptStatement const&) const = default;
};

/// The statement of a run that failed.
struct StatementFailure {
    ScriptStatement statement;
    /// Where in `statement.sql` the server placed the error, as a byte offset.
    std::optional<std::size_t> error_offset;
    /// The run held several statements.
    bool in_script = false;

    bool operator==(StatementFailure const&) const = default;
};

/// A script being run: its statements one after the other, and what they did so far.
struct ScriptRun {
    std::vector<ScriptStatement> statements;
    std::size_t next = 0;
    std::uint64_t affected = 0;
    std::size_t results = 0;
};

/// How long a Stop waits for the server to take its cancel before the socket is shut down.
inline constexpr std::chrono::seconds STOP_ANSWER_TIMEOUT { 3 };
/// How often a Stop asks again while the statement runs on.
inline constexpr std::chrono::milliseconds CANCEL_REPEAT { 500 };
inline constexpr std::string_view DROPPED_TEXT = "Connection dropped after the server stopped answering";

/// "Stopped after 4.2 s".
std::string stopped_text(double seconds);
/// "3 statements · 2 rows affected · 1 result".
std::string script_summary(ScriptRun const& run);

inline constexpr std::size_t HISTORY_LIMIT = 20;

/// The UI thread's view of database work: saved connections, passwords in memory, the active
/// connection's catalog, results, history and status. Sends requests to its worker and applies
/// the replies when polled, matching each by its identity. UI thread only; nothing here is
/// replicated.
class Session {
public:
    /// Starts the session's "db-worker" thread.
    Session();

    void set_connections(std::vector<SavedConnection> connections);
    void remember_password(Uuid const& id, std::string const& password);
    void connect_active();
    /// Sample workspace only: keeps the connection out of the document and waits for the answer.
    void add_connection_locally(SavedConnection connection);
    /// Runs one statement; after a lost connection, connects again first.
    void run_query(std::string const& sql);
    /// Runs statements one after the other, stopping at the first that fails; the status ends
    /// with the script's summary, or the failure and the failing statement's offset.
    void run_script(std::vector<ScriptStatement> statements);
    /// Stops the running query: cancels it on the server, or keeps it from starting. When the
    /// server has not answered within STOP_ANSWER_TIMEOUT, `poll` shuts the socket down.
    /// False when no query runs.
    bool request_cancel();
    /// Shows the table on the Data tab from its first row.
    void select_table(std::string const& schema, std::string const& table);
    /// Reads the Data tab's pages that are missing where it shows rows; they arrive by `poll`.
    void fetch_selected_page();
    /// The Data tab's grid shows `rows` rows from position `first_row`: keeps its window there and
    /// reads the pages missing there.
    void show_data_rows(std::uint64_t first_row, std::uint64_t rows);
    /// Sorts the Data tab's table by the column on the server (the other way when sorted by it
    /// already) and reads it again from the top.
    void sort_data_by(std::size_t column);
    /// Shows only the Data tab's rows that meet every filter (none: every row), from the top.
    void filter_data(std::vector<ColumnFilter> filters);
    void select_table_by_name(std::string const& table);
    void select_tab(ResultsTab tab);
    void set_catalog(Catalog catalog);
    /// Reads the catalog's structure again in the background, then its row counts; a statement
    /// run meanwhile goes first. The tree keeps the old catalog until the new one arrives. After
    /// a lost connection it connects again, which reads the catalog.
    void refresh_catalog();
    void set_active_index(std::size_t index) { m_active_index = index; }
    /// Applies every reply available now, without blocking, and drops the connection of a
    /// stopped query whose server does not answer.
    void poll(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    /// Blocks until every pending request is answered and applies the replies.
    void wait_for_replies();
    /// Shows the status that work beside the session reached, such as a CSV export.
    void show_status(SessionStatus status) { m_status = std::move(status); }

    std::size_t table_count() const;
    TableInfo const* selected_table_info() const;
    std::uint64_t selected_row_count() const;
    SavedConnection const* active_connection() const;

    std::optional<QueryIdentity> const& running() const { return m_running; }
    /// Seconds since the running query (or script) started; nothing when none runs.
    std::optional<double> running_seconds(std::chrono::steady_clock::time_point now) const;
    /// The rules of the active connection's SQL.
    SqlDialect dialect() const;
    /// The statement of the last run that failed; given once.
    std::optional<StatementFailure> take_failure() { return std::exchange(m_failure, std::nullopt); }
    /// The connection was lost; the next run connects again first.
    bool connection_lost() const { return m_connection_lost; }
    TransactionState transaction() const { return m_transaction; }
    std::optional<QueryIdentity> const& cancel_requested() const { return m_cancel_requested; }
    std::optional<QueryResult> const& current_result() const { return m_current_result; }
    /// The Data tab's rows in hand around the place it shows, from position `page_first_row()`.
    std::optional<QueryResult> const& current_page() const { return m_current_page; }
    std::uint64_t page_first_row() const { return m_page_first_row; }
    /// The browsed table: its count, order and the pages in memory.
    std::optional<TableBrowse> const& browse() const { return m_browse; }
    std::uint64_t data_first_row() const { return m_data_first_row; }
    std::uint64_t data_view_rows() const { return m_data_view_rows; }
    /// Changes when the Data tab shows another table: its grid starts again at the top.
    std::uint64_t data_order_generation() const { return m_data_order_generation; }
    SessionStatus const& status() const { return m_status; }
    std::vector<SavedConnection> const& connections() const { return m_connections; }
    Catalog const& catalog() const { return m_catalog; }
    CatalogActivity const& catalog_activity() const { return m_catalog_activity; }
    /// Changes whenever the catalog is replaced, to a value no session of this process had
    /// before, so that a reader can tell a new catalog without comparing it.
    std::uint64_t catalog_generation() const { return m_catalog_generation; }
    std::vector<HistoryEntry> const& history() const { return m_history; }
    std::optional<TableRef> const& selected_table() const { return m_selected_table; }
    std::size_t active_index() const { return m_active_index; }
    std::uint64_t result_generation() const { return m_result_generation; }
    std::uint64_t page_generation() const { return m_page_generation; }
    std::uint64_t query_counter() const { return m_query_counter; }
    bool connected() const { return m_connected; }
    /// How the live session is encrypted, as its connect reported; for a server connection
    /// while connected, otherwise absent.
    std::optional<Encryption> encryption() const { return m_connected ? m_encryption : std::nullopt; }
    ResultsTab results_tab() const { return m_results_tab; }
    bool has_password(Uuid const& id) const { return m_passwords.contains(id); }
    WorkerHandle& worker() { return m_worker; }
    /// Requests sent to the worker and not answered yet.
    std::uint64_t pending_replies() const { return m_worker.pending(); }

private:
    void apply(DbReply reply);
    void apply_connected(reply::Connected reply);
    void apply_connect_failed(reply::ConnectFailed reply);
    void apply_executed(reply::Executed reply);
    void apply_page(reply::PageFetched reply);
    /// The selected table's browse, made anew when the selection changed.
    TableBrowse& ensure_browse();
    /// Rebuilds `m_current_page` when the pages in view or the view's place changed.
    void refresh_data_window();
    void apply_catalog_loaded(reply::CatalogLoaded reply);
    void apply_rows_counted(reply::RowsCounted reply);
    /// Reloads or recounts what a statement that ran may have changed.
    void follow_statement(std::string const& sql);
    void request_counts(std::vector<TableRef> tables);
    void forget_background_work();
    bool is_for_active(Uuid const& connection_id) const;
    void set_status(SessionStatus::Kind kind, std::string text = {});
    /// Sends the script's next statement, connecting again first when the connection was lost.
    void send_next_statement();
    void send_connect(SavedConnection connection);
    void apply_failure(std::string error, std::optional<std::size_t> error_offset);
    /// Shows a statement's result; the script goes on unless it was `stopped`.
    void apply_success(QueryResult result, Uuid const& connection_id, bool stopped);
    void finish_run();

    std::optional<QueryIdentity> m_running;
    std::optional<QueryIdentity> m_cancel_requested;
    std::optional<ScriptRun> m_script;
    std::optional<std::chrono::steady_clock::time_point> m_run_started;
    std::optional<std::chrono::steady_clock::time_point> m_cancel_sent;
    std::chrono::steady_clock::time_point m_cancel_fired;
    std::optional<QueryIdentity> m_dropped;
    std::optional<StatementFailure> m_failure;
    TransactionState m_transaction = TransactionState::None;
    bool m_connection_lost = false;
    bool m_reconnect_failed = false;
    std::optional<QueryResult> m_current_result;
    std::optional<QueryResult> m_current_page;
    WorkerHandle m_worker;
    SessionStatus m_status;
    std::vector<SavedConnection> m_connections;
    Catalog m_catalog;
    std::vector<HistoryEntry> m_history;
    /// The catalog reload awaited, and the count requests awaited with the tables each asked for.
    std::optional<std::uint64_t> m_catalog_request;
    std::map<std::uint64_t, std::vector<TableRef>> m_count_requests;
    std::uint64_t m_background_counter = 0;
    CatalogActivity m_catalog_activity;
    std::string m_last_sql;
    std::optional<TableRef> m_selected_table;
    std::unordered_map<Uuid, std::string, UuidHash> m_passwords;
    std::size_t m_active_index = 0;
    std::optional<TableBrowse> m_browse;
    std::uint64_t m_data_first_row = 0;
    std::uint64_t m_data_view_rows = BROWSE_PAGE_ROWS;
    std::uint64_t m_page_first_row = 0;
    std::uint64_t m_data_order_generation = 0;
    std::uint64_t m_page_counter = 0;
    /// The window in hand stays until the pages read again arrive.
    bool m_keep_window = false;
    /// What the window was last built from: the browse's generation and the pages in view.
    std::optional<std::array<std::uint64_t, 3>> m_window_source;
    std::uint64_t m_result_generation = 0;
    std::uint64_t m_page_generation = 0;
    std::uint64_t m_query_counter = 0;
    std::uint64_t m_catalog_generation = 0;
    bool m_connected = false;
    std::optional<Encryption> m_encryption;
    ResultsTab m_results_tab = ResultsTab::Query;
};

} // namespace db_client
