/*
 * Routes each operation on an open connection to its engine's own overload by visiting the
 * LiveConnection variant, so callers hold one type whatever the engine. connect builds the
 * variant, and every other function needs it open. Cancellation uses a separate CancelHandle
 * variant, made before a statement runs, so another thread can cancel the statement or shut the
 * socket down. fetch_page joins page_query's statement builder and page splitter with the engine's
 * parameterized execute.
 */
#include "live_connection.hpp"

#include <sys/socket.h>

#include "overloaded.hpp"

#include "sample_database.hpp"

namespace db_client {

std::expected<LiveConnection, std::string> connect(SavedConnection const& connection)
{
    // The sample flag is checked before the engine, so a sample connection ignores its engine and
    // file path.
    if (connection.is_sample) {
        auto sample = open_sample_database();
        if (!sample)
            return std::unexpected(std::move(sample.error()));
        return LiveConnection(std::move(*sample));
    }
    switch (connection.engine) {
    case Engine::Sqlite: {
        if (connection.file_path.empty())
            return std::unexpected(std::string("SQLite connection has no file path"));
        auto opened = sqlite_open(connection.file_path);
        if (!opened)
            return std::unexpected(std::move(opened.error()));
        return LiveConnection(std::move(*opened));
    }
    case Engine::Postgres: {
        auto opened = pg_connect(connection);
        if (!opened)
            return std::unexpected(std::move(opened.error()));
        return LiveConnection(std::move(*opened));
    }
    case Engine::Mysql: {
        auto opened = open_mysql(connection);
        if (!opened)
            return std::unexpected(std::move(opened.error()));
        return LiveConnection(std::move(*opened));
    }
    }
    // Reached only when the engine holds a value that no case matches.
    return std::unexpected(std::string(engine_label(connection.engine)) + " connections are not available in this build");
}

CatalogOutcome load_catalog(LiveConnection& connection)
{
    // Inside the lambda, live has the concrete connection type, so the engine's own overload is
    // chosen.
    return std::visit([](auto& live) { return load_catalog(live); }, connection);
}

CatalogOutcome load_structure(LiveConnection& connection, StopRequested const& stop)
{
    return std::visit([&](auto& live) { return load_structure(live, stop); }, connection);
}

std::vector<TableRowCount> count_rows(LiveConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop)
{
    return std::visit([&](auto& live) { return count_rows(live, tables, stop); }, connection);
}

QueryOutcome execute(LiveConnection& connection, std::string_view sql)
{
    return std::visit([&](auto& live) { return execute(live, sql); }, connection);
}

PageOutcome fetch_page(LiveConnection& connection, PageRequest const& request)
{
    // The variant does not keep its SavedConnection, so the dialect is derived from the
    // alternative it holds.
    Engine const engine = std::holds_alternative<PgConnection>(connection) ? Engine::Postgres
        : std::holds_alternative<MysqlConnection>(connection)              ? Engine::Mysql
                                                                           : Engine::Sqlite;
    return std::visit(
        [&](auto& live) -> PageOutcome {
            // The statement carries the engine's quoting and placeholder style, and its values are
            // bound rather than written into the text.
            auto statement = page_statement(request, engine);
            if (!statement)
                return std::unexpected(std::move(statement.error()));
            auto outcome = execute(live, statement->sql, statement->parameters);
            if (!outcome)
                return std::unexpected(std::move(outcome.error()));
            // table_page strips the leading key columns from each row and restores browse order
            // for backward reads.
            return table_page(std::move(*outcome), *statement);
        },
        connection);
}

CancelHandle make_cancel_handle(LiveConnection& connection)
{
    return std::visit([](auto& live) { return CancelHandle(make_cancel_handle(live)); }, connection);
}

void cancel(CancelHandle const& handle)
{
    std::visit([](auto const& token) { cancel(token); }, handle);
}

void drop_connection(CancelHandle const& handle)
{
    // SQLite has no socket to shut, so dropping its connection falls back to cancelling it. A
    // negative socket means there is none to shut.
    std::visit(Overloaded {
                   [](SqliteCancel const& sqlite) { cancel(sqlite); },
                   [](auto const& server) {
                       // Shutting both directions makes a statement blocked on this socket fail at
                       // once, instead of waiting on a silent server.
                       if (server.socket >= 0)
                           ::shutdown(server.socket, SHUT_RDWR);
                   },
               },
        handle);
}

Encryption encryption(LiveConnection const& connection)
{
    // SQLite yields an empty protocol, which encryption_label shows as "not encrypted".
    return std::visit(Overloaded {
                          [](SqliteConnection const&) { return Encryption {}; },
                          [](auto const& server) { return encryption(server); },
                      },
        connection);
}

ServerSession server_session(LiveConnection const& connection)
{
    return std::visit([](auto const& live) { return server_session(live); }, connection);
}

std::optional<std::size_t> error_offset(LiveConnection const& connection, std::string_view sql)
{
    // MySQL gives no byte position, so it always yields nothing.
    auto const sent = std::visit(Overloaded {
                                     [](MysqlConnection const&) -> std::optional<std::size_t> { return std::nullopt; },
                                     [](auto const& live) { return live.error_offset(); },
                                 },
        connection);
    // The engines count from the statement as sent, without the blanks around it.
    if (!sent)
        return std::nullopt;
    // The pointer difference counts the blanks trim_sql removed in front of the statement. For
    // example, "  SELECT x" with an engine offset of 7 gives 7 + 2 = 9 in the original text.
    return *sent + static_cast<std::size_t>(trim_sql(sql).data() - sql.data());
}

} // namespace db_client
