#pragma once

#include <optional>
#include <string_view>

namespace db_client {

/// The kinds of file a result is exported as.
enum class ExportFormat : unsigned char { Csv, Tsv, Json, SqlInsert };

/// The format a path's extension names (.csv, .tsv, .json, .sql, in any case); nothing for
/// another or no extension.
std::optional<ExportFormat> format_for_path(std::string_view path);

} // namespace db_client
