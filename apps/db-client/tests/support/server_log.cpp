/*
 * Reads the PostgreSQL test server's log, located through the DBTEST_STATE environment variable. A
 * test takes `mark` before acting, then asks `statements_since` for the logged statements of one
 * backend pid that appear after that offset.
 */
#include "server_log.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace db_client::testing_support {

PgServerLog::PgServerLog(std::string path)
    : m_path(std::move(path))
{
}

// Fails when the variable is unset or empty, or when no log file exists at the derived path.
std::expected<PgServerLog, std::string> PgServerLog::open()
{
    char const* state = std::getenv("DBTEST_STATE");
    if (!state || !*state)
        return std::unexpected(std::string("DBTEST_STATE is not set (run the tests through ./dev test)"));
    std::string path = std::string(state) + "/pg/server.log";
    if (!std::filesystem::exists(path))
        return std::unexpected("no server log at " + path);
    return PgServerLog(std::move(path));
}

std::uintmax_t PgServerLog::mark() const
{
    std::error_code error;
    auto const size = std::filesystem::file_size(m_path, error);
    // On error the mark is 0, so a later read scans the whole log.
    return error ? 0 : size;
}

std::vector<std::string> PgServerLog::statements_since(std::uintmax_t mark, int pid) const
{
    // The server's line prefix is "%m [%p] "; a statement's text may go on over further lines,
    // which carry no prefix and are not counted again.
    std::string const prefix = "[" + std::to_string(pid) + "] LOG:  ";
    std::ifstream log(m_path);
    log.seekg(static_cast<std::streamoff>(mark));
    std::vector<std::string> statements;
    for (std::string line; std::getline(log, line);) {
        auto const at = line.find(prefix);
        if (at == std::string::npos)
            continue;
        std::string rest = line.substr(at + prefix.size());
        if (rest.starts_with("statement: ") || rest.starts_with("execute "))
            statements.push_back(std::move(rest));
    }
    return statements;
}

} // namespace db_client::testing_support
