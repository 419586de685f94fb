#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace db_client::testing_support {

/// Where the PostgreSQL test server writes its log, read from DBTEST_STATE. Statements appear
/// there once a session turned `log_statement` on (the test role may set it).
class PgServerLog {
public:
    /// An error text when the environment names no server state folder.
    [[nodiscard]] static std::expected<PgServerLog, std::string> open();

    /// The log's current length: statements logged later start past it.
    std::uintmax_t mark() const;
    /// The statements the backend `pid` ran since `mark`, in order, as logged ("statement: …",
    /// "execute <unnamed>: …").
    std::vector<std::string> statements_since(std::uintmax_t mark, int pid) const;

private:
    explicit PgServerLog(std::string path);

    std::string m_path;
};

} // namespace db_client::testing_support
