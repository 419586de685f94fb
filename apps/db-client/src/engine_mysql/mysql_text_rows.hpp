#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_client.hpp"

namespace db_client {

/// Most texts fit; longer ones are fetched again at their full length (`long_text`).
inline constexpr std::size_t INLINE_TEXT_BYTES = 256;

/// The result columns of a prepared statement, bound as text into buffers of their own.
struct TextBindings {
    explicit TextBindings(std::size_t column_count);

    std::vector<MYSQL_BIND> binds;
    std::vector<std::array<char, INLINE_TEXT_BYTES>> buffers;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> is_null;
};

/// The whole text of a column of the row just fetched, whose value did not fit its buffer.
[[nodiscard]] std::expected<std::string, std::string> long_text(MYSQL_STMT* statement, unsigned int column, unsigned long length);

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
