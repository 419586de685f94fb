#pragma once

#include <expected>
#include <string>

#include "csv_format.hpp"
#include "export_file.hpp"
#include "query_result.hpp"

namespace db_client {

/// Why `result` cannot be exported exactly: a value it holds only in part (a long text or
/// binary value cut when it was read); nothing when every value is whole.
std::optional<std::string> cut_value_refusal(QueryResult const& result);

/// Writes `result` as a CSV file at `path`: the header record, then one record per row
/// (`append_csv_row`). The file appears whole or not at all (`ExportFile`); with
/// Existing::Keep a file already under that name is left untouched and the error is "File
/// exists". On failure the error is the system's text and nothing is left behind.
[[nodiscard]] std::expected<void, std::string> write_csv_file(
    std::string const& path, QueryResult const& result, NullAs null_as, Existing existing);

} // namespace db_client
