#pragma once

#include <expected>
#include <optional>
#include <string>

#include "csv_format.hpp"
#include "engine.hpp"
#include "export_file.hpp"
#include "export_format.hpp"
#include "query_result.hpp"

namespace db_client {

/// How a result is written: the format, and what some formats need besides.
struct ExportSettings {
    ExportFormat format = ExportFormat::Csv;
    /// CSV and TSV only.
    NullAs null_as = NullAs::Empty;
    /// SQL INSERT statements only: whose quoting rules they follow, and the table they name.
    Engine engine = Engine::Sqlite;
    std::string table;
};

/// Why `result` cannot be exported exactly: a value it holds only in part (a long text or
/// binary value cut when it was read); nothing when every value is whole.
std::optional<std::string> cut_value_refusal(QueryResult const& result);

/// Writes `result` at `path` in the settings' format: CSV or TSV (a header record, then
/// `append_csv_row` per row), JSON (an array of `append_json_object`) or SQL
/// (`append_sql_insert` per row). The file appears whole or not at all (`ExportFile`); with
/// Existing::Keep a file already under that name is left untouched and the error is "File
/// exists". On failure the error is the system's text and nothing is left behind.
[[nodiscard]] std::expected<void, std::string> write_export_file(
    std::string const& path, QueryResult const& result, ExportSettings const& settings, Existing existing);

} // namespace db_client
