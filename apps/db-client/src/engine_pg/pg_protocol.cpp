/*
 * Runs the extended-query steps the engine needs over libpq: it prepares and describes the unnamed
 * statement in one pipelined round trip, prepares it again, looks up type names for column oids
 * and caches them on the connection, and sends queries with text parameters. PgPipeline wraps
 * pipeline mode so that each command's result is read together with the NULL that ends it, and the
 * connection is drained when the object goes out of scope. Statement failures also record the
 * server's error offset on the connection. Callers describe first, then resolve types, then
 * prepare again when pg_resolve_types returned true, because its query replaces the unnamed
 * statement.
 */
#include "pg_protocol.hpp"
#include "pg_error.hpp"

#include <charconv>

namespace db_client {

namespace {

// The fifth column is true only when the element type's array type is this row's type, which is
// how an array is told apart from another type that has a typelem; $1 is an oid[] literal built by
// pg_resolve_types.
constexpr char const* TYPE_QUERY = "SELECT t.oid, t.typname, t.typelem, e.typname, e.typarray = t.oid "
                                   "FROM pg_catalog.pg_type t LEFT JOIN pg_catalog.pg_type e ON e.oid = t.typelem "
                                   "WHERE t.oid = ANY($1::pg_catalog.oid[])";

// The pointers borrow each string's buffer, so `parameters` must outlive every use of the returned
// vector.
std::vector<char const*> pointers(std::vector<std::string> const& parameters)
{
    std::vector<char const*> values;
    values.reserve(parameters.size());
    for (auto const& parameter : parameters)
        values.push_back(parameter.c_str());
    return values;
}

// Text that from_chars cannot read leaves the result at 0 rather than failing.
PgOid parse_oid(char const* text)
{
    PgOid oid = 0;
    std::string_view const view(text);
    std::from_chars(view.data(), view.data() + view.size(), oid);
    return oid;
}

} // namespace

// m_entered is false when libpq refuses pipeline mode; callers must check entered() before
// sending, and the destructor then leaves the connection alone.
PgPipeline::PgPipeline(PGconn* connection)
    : m_connection(connection)
    , m_entered(PQenterPipelineMode(connection) == 1)
{
}

PgPipeline::~PgPipeline()
{
    if (!m_entered)
        return;
    // Two NULLs in a row with commands still queued means the connection broke.
    int nulls = 0;
    // PQexitPipelineMode succeeds only once nothing is pending, so each pass reads and discards
    // one result; the loop also gives up once the connection is no longer OK.
    while (PQexitPipelineMode(m_connection) != 1 && PQstatus(m_connection) == CONNECTION_OK && nulls < 2) {
        PgResult result(PQgetResult(m_connection));
        nulls = result ? 0 : nulls + 1;
    }
}

PgResult PgPipeline::next_result()
{
    PgResult result(PQgetResult(m_connection));
    // In pipeline mode a command's result is followed by a NULL that marks its end, while a sync
    // result is not, so the extra read happens only for results that are not a sync.
    if (result && PQresultStatus(result.get()) != PGRES_PIPELINE_SYNC)
        PgResult end(PQgetResult(m_connection));
    return result;
}

bool PgPipeline::next_sync()
{
    PgResult result(PQgetResult(m_connection));
    return result && PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC;
}

bool pg_result_ok(PGresult const* result)
{
    if (!result)
        return false;
    auto const status = PQresultStatus(result);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

bool pg_send_text_query(PGconn* connection, std::string const& sql, std::vector<std::string> const& parameters)
{
    auto values = pointers(parameters);
    return PQsendQueryParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
               nullptr, 0)
        == 1;
}

std::string pg_statement_error(PgConnection& connection, PGresult const* result, std::string_view statement)
{
    connection.set_error_offset(pg_error_offset(result, statement));
    return pg_result_error_text(connection.raw(), result, statement);
}

std::expected<PgDescribed, std::string> pg_prepare_unnamed(PgConnection& connection, std::string_view sql)
{
    PGconn* raw = connection.raw();
    std::string const text(sql);
    PgPipeline pipeline(raw);
    // Parse and Describe on the unnamed statement ("") and one Sync are all queued before anything
    // is read; a failed send has no result, so the connection's own error text is used.
    if (!pipeline.entered() || PQsendPrepare(raw, "", text.c_str(), 0, nullptr) != 1
        || PQsendDescribePrepared(raw, "") != 1 || PQpipelineSync(raw) != 1)
        return std::unexpected(pg_result_error_text(raw, nullptr));
    PgResult parsed = pipeline.next_result();
    if (!pg_result_ok(parsed.get()))
        return std::unexpected(pg_statement_error(connection, parsed.get(), sql));
    // Results arrive in send order: Parse's first, then Describe's, then the sync.
    PgResult described = pipeline.next_result();
    if (!pg_result_ok(described.get()))
        return std::unexpected(pg_statement_error(connection, described.get(), sql));
    if (!pipeline.next_sync())
        return std::unexpected(pg_result_error_text(raw, nullptr));
    // The parameter count comes from the Describe result, which also carries the column
    // descriptions kept in PgDescribed.
    int const parameters = PQnparams(described.get());
    return PgDescribed { std::move(described), parameters };
}

std::expected<bool, std::string> pg_resolve_types(PgConnection& connection, std::span<PgOid const> oids)
{
    // list becomes an array literal such as "{23,25}" of the oids not cached yet; an oid repeated
    // in `oids` is listed again, which = ANY simply matches once.
    std::string list;
    for (PgOid oid : oids) {
        if (connection.cached_type(oid))
            continue;
        list += list.empty() ? "{" : ",";
        list += std::to_string(oid);
    }
    // When every oid is cached no query runs, and false tells the caller the unnamed statement is
    // intact.
    if (list.empty())
        return false;
    list += "}";
    char const* values[] = { list.c_str() };
    // Parameters and results are text; this runs through the unnamed statement, which is why
    // callers must prepare theirs again afterwards.
    PgResult result(PQexecParams(connection.raw(), TYPE_QUERY, 1, nullptr, values, nullptr, nullptr, 0));
    if (!pg_result_ok(result.get()))
        return std::unexpected(pg_result_error_text(connection.raw(), result.get()));
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        PgType type;
        type.oid = parse_oid(PQgetvalue(result.get(), row, 0));
        type.name = PQgetvalue(result.get(), row, 1);
        type.is_array = std::string_view(PQgetvalue(result.get(), row, 4)) == "t";
        // The element oid and name are kept only for arrays; for other rows the typelem columns
        // are ignored.
        if (type.is_array) {
            type.element_oid = parse_oid(PQgetvalue(result.get(), row, 2));
            type.element_name = PQgetvalue(result.get(), row, 3);
        }
        connection.cache_type(std::move(type));
    }
    // A type that vanished between describe and now keeps its number as its name.
    for (PgOid oid : oids)
        if (!connection.cached_type(oid))
            connection.cache_type(PgType { oid, std::to_string(oid), false, 0, {} });
    return true;
}

std::expected<void, std::string> pg_reprepare_unnamed(PgConnection& connection, std::string_view sql)
{
    std::string const text(sql);
    PgResult result(PQprepare(connection.raw(), "", text.c_str(), 0, nullptr));
    if (!pg_result_ok(result.get()))
        return std::unexpected(pg_statement_error(connection, result.get(), sql));
    return {};
}

} // namespace db_client
