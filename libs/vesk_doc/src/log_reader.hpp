#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <vector>

#include "file_io.hpp"
#include "records.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

using TakeRecords = std::function<void(std::vector<records::Record> const&)>;

/// How far a log was read.
struct LogRead {
    /// Where the next read starts: after the last record read or passed, or at the one that
    /// stopped reading.
    std::uint64_t end = 0;
    /// Offsets of bad records with more of the file after them: damage, not a write still in
    /// progress.
    std::vector<std::uint64_t> damaged;
    /// Reading stopped at damage (the last of `damaged`, at `end`) rather than at the end of
    /// what the file holds.
    bool stuck = false;
};

/// Reads a log's records from offset (where a record starts) up to size, a piece at a time:
/// never more than a MiB, or one record, in memory, whatever the file claims. Each piece's
/// intact records go to `take` before the next is read, so that the intact part before damage
/// is never lost. An incomplete last record, or a bad one that ends the file, is a write in
/// progress: reading stops before it. A bad record with more after it is passed by the length
/// it claims; a second bad one in a row (the length was what broke: zeros, garbage) or one
/// claiming more than any record may hold stops reading.
[[nodiscard]] std::expected<LogRead, Error> read_log_records(FileHandle const& file,
    std::filesystem::path const& path, std::uint64_t offset, std::uint64_t size, TakeRecords const& take);

/// Reads the one record at offset, handing it to `take` if it is intact now; gives whether it was.
[[nodiscard]] std::expected<bool, Error> read_record_at(FileHandle const& file, std::filesystem::path const& path,
    std::uint64_t offset, std::uint64_t size, TakeRecords const& take);

} // namespace vesk_doc
