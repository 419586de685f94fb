#pragma once

#include <expected>
#include <string>
#include <vector>

#include "query_result.hpp"

namespace db_client {

/// Writes a new CSV file: the header record, then one record per row. The file is created
/// exclusively (mode 0666 before the umask): an existing file is never overwritten or truncated.
/// On failure the error is the system's text; the records written before it stay in the file.
[[nodiscard]] std::expected<void, std::string> write_csv_file(
    std::string const& path, std::vector<std::string> const& columns, std::vector<Row> const& rows);

} // namespace db_client
