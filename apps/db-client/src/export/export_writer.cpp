/*
 * Streams a query result into an export file. A RowWriter, fixed to one format, appends a leading
 * part, each row and a closing part to one string buffer. The buffer is written to the ExportFile
 * whenever it passes a block size, and the file is published only after every write has succeeded.
 * A separate scan reports the first cut value in a result, so a caller can refuse that result
 * before anything is written.
 */
#include "export_writer.hpp"

#include <utility>

#include "json_format.hpp"
#include "sql_format.hpp"

namespace db_client {

namespace {

/// Records are gathered and handed to the kernel in blocks of about this size.
constexpr std::size_t WRITE_BLOCK = 64 * 1024;

/// Appends what comes before the rows, one row, and what comes after them, in one format.
class RowWriter {
public:
    // JSON keys are deduplicated once per export, because every row's object reuses them; the
    // other formats need none.
    RowWriter(QueryResult const& result, ExportSettings const& settings)
        : m_result(result)
        , m_settings(settings)
        , m_keys(settings.format == ExportFormat::Json ? json_keys(result.columns) : std::vector<std::string> {})
    {
    }

    void begin(std::string& out) const
    {
        switch (m_settings.format) {
        case ExportFormat::Csv:
        case ExportFormat::Tsv:
            // CSV and TSV open with a header record of the column names, written with the same
            // separator as the rows.
            append_csv_record(out, m_result.columns, separator());
            return;
        case ExportFormat::Json:
            out.push_back('[');
            return;
        case ExportFormat::SqlInsert:
            return;
        }
    }

    void row(std::string& out, Row const& cells, bool first) const
    {
        switch (m_settings.format) {
        case ExportFormat::Csv:
        case ExportFormat::Tsv:
            append_csv_row(out, cells, m_result.kinds, m_settings.null_as, separator());
            return;
        case ExportFormat::Json:
            // The first row gets no comma before it, and each object starts on its own line,
            // giving "[\n{…},\n{…}\n]\n".
            out.append(first ? "\n" : ",\n");
            append_json_object(out, m_keys, cells, m_result.kinds);
            return;
        case ExportFormat::SqlInsert:
            append_sql_insert(out, m_settings.table, m_result.columns, cells, m_result.kinds, m_settings.engine);
            return;
        }
    }

    void end(std::string& out) const
    {
        // An empty result closes as "[]\n"; otherwise the last object's line is ended before the
        // closing bracket.
        if (m_settings.format == ExportFormat::Json)
            out.append(m_result.rows.empty() ? "]\n" : "\n]\n");
    }

private:
    char separator() const { return m_settings.format == ExportFormat::Tsv ? '\t' : ','; }

    // These are references, so the writer must not outlive the result and settings it was built
    // from; write_export_file keeps both in scope.
    QueryResult const& m_result;
    ExportSettings const& m_settings;
    std::vector<std::string> m_keys;
};

} // namespace

std::optional<std::string> cut_value_refusal(QueryResult const& result)
{
    // Cells are scanned row by row, and the first cut value found ends the scan; the reported row
    // number is 1-based.
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        for (std::size_t column = 0; column < result.rows[row].size(); ++column) {
            if (!is_cut_value(result.rows[row][column]))
                continue;
            // A row with more cells than there are column names reports an empty name rather than
            // reading past the names.
            std::string const name = column < result.columns.size() ? result.columns[column] : std::string();
            return "row " + std::to_string(row + 1) + ", column \"" + name + "\" holds only the first "
                + std::to_string(TEXT_VALUE_LIMIT) + " bytes of its value";
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> write_export_file(
    std::string const& path, QueryResult const& result, ExportSettings const& settings, Existing existing)
{
    auto file = ExportFile::create(path);
    if (!file)
        return std::unexpected(std::move(file.error()));
    RowWriter const writer(result, settings);
    std::string block;
    // Twice the block size leaves room for the row that pushes the buffer over the threshold, so
    // that row usually fits without reallocating.
    block.reserve(WRITE_BLOCK * 2);
    writer.begin(block);
    bool first = true;
    for (auto const& row : result.rows) {
        // std::exchange passes true for the first row only and leaves first false for every later
        // row.
        writer.row(block, row, std::exchange(first, false));
        // Writes therefore happen roughly every 64 KiB, although a single large row can make one
        // write larger.
        if (block.size() >= WRITE_BLOCK) {
            if (auto written = file->write(block); !written)
                return written;
            block.clear();
        }
    }
    writer.end(block);
    // The rows not yet flushed and the closing part go out here; any failed write returns before
    // publish, so the file is never published.
    if (auto written = file->write(block); !written)
        return written;
    return file->publish(existing);
}

} // namespace db_client
