/*
 * Reads a record log through pread, a piece of at most 1 MiB at a time, sorting each record into
 * intact, incomplete or bad with records::record_at. read_log_records hands each piece's intact
 * records to the caller before reading more, and moves end only past records consumed. It passes a
 * single bad record by its claimed length. It stops at a torn tail, a second bad record in a row,
 * an oversized claim, or a record the file does not yet hold whole. read_record_at reads one
 * record's header, then the whole record once its size is known.
 */
#include "log_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vesk_doc {

namespace {

constexpr std::size_t PIECE_SIZE = std::size_t(1) << 20;

/// Reads up to `count` bytes at offset; fewer when the file is shorter than it was.
std::expected<void, Error> read_at(FileHandle const& file, std::filesystem::path const& path, std::uint64_t offset,
    std::size_t count, std::vector<std::uint8_t>& buffer)
{
    // Shrinks the buffer to what was read, so a file shorter than expected gives a short buffer,
    // not an error. pread leaves the file position alone.
    buffer.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(file.fd(), buffer.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(io_error("read", path));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    buffer.resize(done);
    return {};
}

} // namespace

std::expected<LogRead, Error> read_log_records(FileHandle const& file, std::filesystem::path const& path,
    std::uint64_t offset, std::uint64_t size, TakeRecords const& take)
{
    using records::RecordState;
    // No valid record exceeds this; a larger claim is taken as a broken length.
    constexpr std::size_t LARGEST = records::RECORD_HEADER_SIZE + records::MAX_PAYLOAD_SIZE;
    LogRead read { offset, {}, false };
    std::vector<std::uint8_t> buffer;
    std::vector<records::Record> piece;
    bool after_bad = false;
    while (read.end < size) {
        std::uint64_t const remaining = size - read.end;
        auto fetched = read_at(file, path, read.end,
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, PIECE_SIZE)), buffer);
        if (!fetched)
            return std::unexpected(fetched.error());
        // A record larger than a piece is read whole, when the file holds all of it.
        records::RecordAt first = records::record_at(buffer);
        // The first record is bigger than the piece but fits in the file, so exactly that record
        // is read again. A 3 MiB record with 5 MiB left is read whole.
        if (first.state == RecordState::Incomplete && first.size > buffer.size() && first.size <= remaining) {
            fetched = read_at(file, path, read.end, first.size, buffer);
            if (!fetched)
                return std::unexpected(fetched.error());
        }
        std::span<std::uint8_t const> bytes(buffer);
        std::size_t used = 0;
        piece.clear();
        bool stop = false;
        for (;;) {
            records::RecordAt at = records::record_at(bytes.subspan(used));
            if (at.state == RecordState::Intact) {
                piece.push_back(at.record);
                used += at.size;
                // An intact record clears the flag, so only bad records in a row stop reading.
                after_bad = false;
                continue;
            }
            if (at.state == RecordState::Incomplete)
                break;
            std::uint64_t const at_offset = read.end + used;
            bool const oversized = at.size > LARGEST;
            // A bad record reaching to or past size counts as a write in progress and is not
            // listed as damaged.
            if (!oversized && at_offset + at.size >= size) {
                stop = true; // torn at the end: still being written, or never finished
                break;
            }
            read.damaged.push_back(at_offset);
            if (oversized || after_bad) {
                // used is not advanced, so end stays at this record.
                stop = read.stuck = true;
                break;
            }
            after_bad = true;
            // Passes it by the length it claims.
            used += at.size;
        }
        // Called even with an empty piece.
        take(piece);
        read.end += used;
        // With used 0 nothing was consumed, for example a first record bigger than the rest of the
        // file, so stopping avoids looping on the same offset.
        if (stop || used == 0)
            break; // damage, or a record the file does not hold whole yet
    }
    return read;
}

std::expected<bool, Error> read_record_at(FileHandle const& file, std::filesystem::path const& path,
    std::uint64_t offset, std::uint64_t size, TakeRecords const& take)
{
    if (offset >= size)
        return false;
    std::vector<std::uint8_t> buffer;
    // The header gives the record's size; the whole record is read only if the file holds that
    // much.
    auto fetched = read_at(file, path, offset, records::RECORD_HEADER_SIZE, buffer);
    if (!fetched)
        return std::unexpected(fetched.error());
    records::RecordAt at = records::record_at(buffer);
    if (at.state == records::RecordState::Incomplete && at.size <= size - offset) {
        fetched = read_at(file, path, offset, at.size, buffer);
        if (!fetched)
            return std::unexpected(fetched.error());
        at = records::record_at(buffer);
    }
    // Incomplete and bad records both give false, with nothing handed over.
    if (at.state != records::RecordState::Intact)
        return false;
    take({ at.record });
    return true;
}

} // namespace vesk_doc
