#include "pg_connection.hpp"
#include "pg_error.hpp"
#include "pg_protocol.hpp"
#include "pg_row.hpp"
#include "sql_read_only.hpp"

#include <charconv>

namespace db_client {

namespace {

constexpr std::string_view SINGLE_STATEMENT_PREFIX = "Only one SQL statement at a time is supported: ";

/// The server's refusal of several statements in one gets the client's explanation in front;
/// every other failure is shown as the server or libpq wrote it.
std::string preparation_error(std::string error)
{
    if (error.find("cannot insert multiple commands into a prepared statement") == std::string::npos)
        return error;
    return std::string(SINGLE_STATEMENT_PREFIX) + error;
}

/// Sends the protocol's cancel request and waits for the server to take it (a few ms).
void cancel_now(PGconn* connection)
{
    PgCancelToken token(PQgetCancel(connection));
    char error[256];
    if (token)
        (void)PQcancel(token.get(), error, sizeof error);
}

/// Parameters as libpq takes them: texts, binary values (bytea) in binary format, NULL as null.
class PgParameters {
public:
    explicit PgParameters(std::span<CellValue const> parameters)
    {
        for (CellValue const& parameter : parameters) {
            auto const* binary = std::get_if<BinaryCell>(&parameter);
            bool const is_null = std::holds_alternative<NullCell>(parameter);
            m_texts.push_back(binary ? binary->bytes : is_null ? std::string() : cell_display_text(parameter));
            m_null.push_back(is_null);
            m_formats.push_back(binary ? 1 : 0);
        }
        for (std::size_t index = 0; index < m_texts.size(); ++index) {
            m_values.push_back(m_null[index] ? nullptr : m_texts[index].c_str());
            m_lengths.push_back(static_cast<int>(m_texts[index].size()));
        }
    }

    int count() const { return static_cast<int>(m_values.size()); }
    char const* const* values() const { return m_values.data(); }
    int const* lengths() const { return m_lengths.data(); }
    int const* formats() const { return m_formats.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<bool> m_null;
    std::vector<char const*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

int send_prepared(PGconn* connection, PgParameters const& parameters, PgFormat format)
{
    return PQsendQueryPrepared(connection, "", parameters.count(), parameters.values(), parameters.lengths(),
        parameters.formats(), static_cast<int>(format));
}

std::vector<ValueKind> column_kinds(std::span<PgType const> types)
{
    std::vector<ValueKind> kinds;
    for (PgType const& type : types)
        kinds.push_back(!type.is_array && type.oid == pg_oid::NUMERIC ? ValueKind::Decimal : ValueKind::Cell);
    return kinds;
}

/// Reads a running statement's rows under the common limits.
///
/// How it works:
///   1. rows arrive one at a time (single-row mode), in binary when the decoders know every
///      column's type and in text otherwise, and are converted and kept;
///   2. at the first row beyond a limit, or a value that cannot be decoded, reading stops:
///      outside a transaction block a read-only statement is cancelled, so the server stops
///      producing rows; inside one (BEGIN issued by the user) it is left to finish, so the
///      user's transaction is never aborted by the client;
///   3. either way what is left is drained, so the connection is idle and usable again.
class RowReader {
public:
    RowReader(PgConnection& connection, std::string_view statement, PgParameters const& parameters,
        std::vector<std::string> columns, std::vector<PgType> types, bool may_cancel)
        : m_session(connection)
        , m_connection(connection.raw())
        , m_statement(statement)
        , m_parameters(parameters)
        , m_rows(std::move(columns), column_kinds(types))
        , m_types(std::move(types))
        , m_format(pg_result_format(m_types))
        , m_may_cancel(may_cancel)
    {
    }

    QueryOutcome run(Stopwatch const& stopwatch) &&
    {
        if (send_prepared(m_connection, m_parameters, m_format) != 1)
            return std::unexpected(pg_result_error_text(m_connection, nullptr));
        PQsetSingleRowMode(m_connection);
        while (PgResult result { PQgetResult(m_connection) }) {
            if (!m_stopped)
                take(result.get());
        }
        if (m_failure)
            return std::unexpected(std::move(*m_failure));
        return std::move(m_rows).finish(stopwatch);
    }

private:
    void take(PGresult const* result)
    {
        switch (PQresultStatus(result)) {
        case PGRES_SINGLE_TUPLE: {
            if (!m_rows.accepts_more())
                return stop();
            auto row = convert_row(result, 0, m_types, m_format);
            if (!row) {
                m_failure = std::move(row.error());
                return stop();
            }
            if (!m_rows.keep(std::move(*row)))
                return stop();
            return;
        }
        case PGRES_TUPLES_OK:
            return;
        default:
            m_failure = pg_statement_error(m_session, result, m_statement);
            m_stopped = true;
            return;
        }
    }

    void stop()
    {
        m_stopped = true;
        if (m_may_cancel)
            cancel_now(m_connection);
    }

    PgConnection& m_session;
    PGconn* m_connection;
    std::string_view m_statement;
    PgParameters const& m_parameters;
    RowCollector m_rows;
    std::vector<PgType> m_types;
    PgFormat m_format;
    bool m_may_cancel;
    bool m_stopped = false;
    std::optional<std::string> m_failure;
};

std::uint64_t affected_rows(PGresult const* result)
{
    std::string_view const text = PQcmdTuples(const_cast<PGresult*>(result));
    std::uint64_t count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
}

/// Runs a statement that yields no columns; COPY's data phases are refused and ended.
QueryOutcome run_for_effect(
    PgConnection& session, std::string_view statement, PgParameters const& parameters, Stopwatch const& stopwatch)
{
    PGconn* connection = session.raw();
    if (send_prepared(connection, parameters, PgFormat::Binary) != 1)
        return std::unexpected(pg_result_error_text(connection, nullptr));
    std::optional<std::string> failure;
    std::uint64_t affected = 0;
    while (PgResult result { PQgetResult(connection) }) {
        switch (PQresultStatus(result.get())) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
            affected = affected_rows(result.get());
            break;
        case PGRES_COPY_IN:
            (void)PQputCopyEnd(connection, "COPY FROM STDIN is not supported by this client");
            break;
        case PGRES_COPY_OUT: {
            char* buffer = nullptr;
            while (PQgetCopyData(connection, &buffer, 0) > 0)
                PQfreemem(buffer);
            if (!failure)
                failure = "unexpected message from server: COPY TO STDOUT is not supported by this client";
            break;
        }
        default:
            if (!failure)
                failure = pg_statement_error(session, result.get(), statement);
            break;
        }
    }
    if (failure)
        return std::unexpected(std::move(*failure));
    return effect_result(affected, stopwatch);
}

QueryOutcome run_statement(PgConnection& connection, std::string_view text, std::span<CellValue const> parameters)
{
    if (text.empty())
        return QueryResult {};
    Stopwatch const stopwatch;
    PGconn* raw = connection.raw();
    auto prepared = pg_prepare_unnamed(connection, text);
    if (!prepared)
        return std::unexpected(preparation_error(std::move(prepared.error())));
    PGresult const* description = prepared->description.get();
    if (prepared->parameter_count != static_cast<int>(parameters.size()))
        return std::unexpected("expected " + std::to_string(prepared->parameter_count) + " parameters but got "
            + std::to_string(parameters.size()));
    PgParameters const bound(parameters);
    int const column_count = PQnfields(description);
    if (column_count == 0)
        return run_for_effect(connection, text, bound, stopwatch);

    std::vector<PgOid> oids;
    std::vector<std::string> columns;
    for (int column = 0; column < column_count; ++column) {
        oids.push_back(PQftype(description, column));
        columns.emplace_back(PQfname(description, column));
    }
    auto resolved = pg_resolve_types(connection, oids);
    if (!resolved)
        return std::unexpected(std::move(resolved.error()));
    if (*resolved) {
        if (auto reprepared = pg_reprepare_unnamed(connection, text); !reprepared)
            return std::unexpected(preparation_error(std::move(reprepared.error())));
    }
    std::vector<PgType> types;
    types.reserve(oids.size());
    for (PgOid oid : oids)
        types.push_back(*connection.cached_type(oid));
    bool const may_cancel = PQtransactionStatus(raw) == PQTRANS_IDLE && is_read_only_statement(text, SqlDialect::Postgres);
    return RowReader(connection, text, bound, std::move(columns), std::move(types), may_cancel).run(stopwatch);
}

} // namespace

QueryOutcome execute(PgConnection& connection, std::string_view sql)
{
    return execute(connection, sql, {});
}

QueryOutcome execute(PgConnection& connection, std::string_view sql, std::span<CellValue const> parameters)
{
    connection.set_error_offset(std::nullopt);
    return run_statement(connection, trim_sql(sql), parameters);
}

} // namespace db_client
