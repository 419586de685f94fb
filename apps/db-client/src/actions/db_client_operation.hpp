#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db_client {

/// Local operations on the window; never applied to the document, never replicated. Each names
/// the connection it was made for (its UUID text, empty when none was selected).
namespace operation {

struct FocusCatalog {
    std::string connection_id;
    std::optional<std::string> schema;
    bool operator==(FocusCatalog const&) const = default;
};
struct ShowResult {
    std::string connection_id;
    std::uint64_t result_generation = 0;
    bool operator==(ShowResult const&) const = default;
};
struct RunHistory {
    std::string connection_id;
    std::uint64_t generation = 0;
    bool operator==(RunHistory const&) const = default;
};
struct RunQuery {
    std::string connection_id;
    std::string sql;
    bool operator==(RunQuery const&) const = default;
};
/// Runs the statements of `sql` one after the other, stopping at the first failure.
struct RunScript {
    std::string connection_id;
    std::string sql;
    bool operator==(RunScript const&) const = default;
};
/// Stops the query running on the connection.
struct StopQuery {
    std::string connection_id;
    bool operator==(StopQuery const&) const = default;
};
struct Connect {
    std::string connection_id;
    bool operator==(Connect const&) const = default;
};
struct BrowseTable {
    std::string connection_id;
    std::string schema;
    std::string table;
    bool operator==(BrowseTable const&) const = default;
};
struct ExportCsv {
    std::string connection_id;
    std::uint64_t result_generation = 0;
    bool operator==(ExportCsv const&) const = default;
};
/// Read the schema of the open connection again.
struct RefreshCatalog {
    std::string connection_id;
    bool operator==(RefreshCatalog const&) const = default;
};

} // namespace operation

using DbClientOperation = std::variant<operation::FocusCatalog, operation::ShowResult, operation::RunHistory,
    operation::RunQuery, operation::Connect, operation::BrowseTable, operation::ExportCsv, operation::RefreshCatalog,
    operation::RunScript, operation::StopQuery>;

inline constexpr std::string_view DB_CLIENT_OPERATION_KIND = "db_client.operation";

/// Why an ExportCsv is refused before it starts; the catalog says the same of a verb it offers
/// while nothing can be exported.
inline constexpr std::string_view NO_RESULT_TO_EXPORT = "there is no query result to export";
inline constexpr std::string_view NO_ROWS_TO_EXPORT = "only row-returning query results can be exported as CSV";

/// The compact JSON text: {"Variant":{"field":value,...}} with fields in their declared order.
std::string encode_operation(DbClientOperation const& operation);
/// Accepts the object or array form of the fields, in any order, skipping unknown members.
[[nodiscard]] std::expected<DbClientOperation, std::string> decode_operation(std::string_view payload);

} // namespace db_client
