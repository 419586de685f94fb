#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_client.hpp"

namespace db_client {

/// One row with every value as text; NULL stays absent.
using TextRow = std::vector<std::optional<std::string>>;
using TextRows = std::vector<TextRow>;

/// Runs a text-protocol query and reads all its rows. For the catalog's small answers.
[[nodiscard]] std::expected<TextRows, std::string> query_text_rows(MYSQL* mysql, std::string_view sql);

/// A statement with one text parameter, prepared once and run again for every table of the
/// catalog. Must not outlive the connection it was prepared on. Worker thread only.
class PreparedTextQuery {
public:
    [[nodiscard]] static std::expected<PreparedTextQuery, std::string> prepare(MYSQL* mysql, std::string_view sql);

    /// Runs the statement with `parameter` and reads all its rows.
    [[nodiscard]] std::expected<TextRows, std::string> run(std::string_view parameter);

private:
    explicit PreparedTextQuery(MysqlStatement statement);

    std::expected<TextRows, std::string> fetch_all();

    MysqlStatement m_statement;
};

} // namespace db_client
