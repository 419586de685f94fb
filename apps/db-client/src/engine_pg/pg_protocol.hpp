#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pg_connection.hpp"

namespace db_client {

/// What preparing a statement found out.
struct PgDescribed {
    /// The describe result: the columns' names and type oids.
    PgResult description;
    int parameter_count = 0;
};

/// The error text of a statement's failed result, noting on the connection where in
/// `statement` the server placed the error.
std::string pg_statement_error(PgConnection& connection, PGresult const* result, std::string_view statement);

/// Parses `sql` as the unnamed statement and describes it, in one round trip (pipeline mode:
/// Parse, Describe, Sync).
[[nodiscard]] std::expected<PgDescribed, std::string> pg_prepare_unnamed(PgConnection& connection, std::string_view sql);

/// Looks up, in one query, the types among `oids` the connection has not cached yet; true when
/// it had to ask the server. Called between describe and execute, since nothing else may run
/// while rows stream. The look-up replaces the unnamed statement, so a caller that asked must
/// prepare its statement again.
[[nodiscard]] std::expected<bool, std::string> pg_resolve_types(PgConnection& connection, std::span<PgOid const> oids);

/// Parses `sql` again as the unnamed statement (after a type look-up replaced it).
[[nodiscard]] std::expected<void, std::string> pg_reprepare_unnamed(PgConnection& connection, std::string_view sql);

/// Results of pipeline mode: enters it on construction; on destruction reads whatever is
/// left and leaves it, so the connection is idle again whatever happened in between.
class PgPipeline {
public:
    explicit PgPipeline(PGconn* connection);
    ~PgPipeline();
    PgPipeline(PgPipeline const&) = delete;
    PgPipeline& operator=(PgPipeline const&) = delete;

    bool entered() const { return m_entered; }
    /// The next command's result, with the NULL that ends it consumed.
    PgResult next_result();
    /// Reads the result of a PQpipelineSync; false when something else came.
    bool next_sync();

private:
    PGconn* m_connection;
    bool m_entered = false;
};

/// A statement with text parameters and text results, for the catalog.
bool pg_send_text_query(PGconn* connection, std::string const& sql, std::vector<std::string> const& parameters);

/// True when the result holds rows or a command's completion.
bool pg_result_ok(PGresult const* result);

} // namespace db_client
