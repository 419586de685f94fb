/*
 * Checks a result for values that were cut when read, and writes a result to disk as CSV in blocks
 * through an ExportFile that is published only after every block is written.
 */
#include "csv_file.hpp"

namespace db_client {

namespace {

/// Records are gathered and handed to the kernel in blocks of about this size.
constexpr std::size_t WRITE_BLOCK = 64 * 1024;

} // namespace

std::optional<std::string> cut_value_refusal(QueryResult const& result)
{
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        for (std::size_t column = 0; column < result.rows[row].size(); ++column) {
            if (!is_cut_value(result.rows[row][column]))
                continue;
            // A row longer than the header gets an empty name instead of reading past `columns`.
            std::string const name = column < result.columns.size() ? result.columns[column] : std::string();
            // Rows are counted from 1, so the row at index 2 is reported as "row 3".
            return "row " + std::to_string(row + 1) + ", column \"" + name + "\" holds only the first "
                + std::to_string(TEXT_VALUE_LIMIT) + " bytes of its value";
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> write_csv_file(
    std::string const& path, QueryResult const& result, NullAs null_as, Existing existing)
{
    auto file = ExportFile::create(path);
    if (!file)
        return std::unexpected(std::move(file.error()));
    std::string block;
    // The buffer reserves twice the block size, because the row that crosses WRITE_BLOCK is
    // appended whole before the flush.
    block.reserve(WRITE_BLOCK * 2);
    append_csv_record(block, std::span<std::string const>(result.columns));
    for (auto const& row : result.rows) {
        append_csv_row(block, row, result.kinds, null_as);
        if (block.size() >= WRITE_BLOCK) {
            if (auto written = file->write(block); !written)
                return written;
            block.clear();
        }
    }
    // Writes the last partial block, which may be empty; publish follows only if it succeeds, and
    // an early return lets the ExportFile discard its unnamed or hidden file.
    if (auto written = file->write(block); !written)
        return written;
    return file->publish(existing);
}

} // namespace db_client
