#pragma once

// Document files and logs share one layout:
//   header: the 8 magic bytes 89 'V' 'D' 'O' 'C' 0D 0A 1A, then the format byte 1;
//   records: payload length (u32, little-endian), type (u8), checksum (u32, the first four bytes
//   of SHA-256 over the type byte and the payload), payload.
// A change record's checksum is thereby the start of the change's hash.
//
// Records are only ever appended. A crash can leave the last one incomplete; scanning stops
// there and reports the valid length. A bad record with intact data after it is damage, not a
// crash, and is reported as such.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "vesk_doc/error.hpp"
#include "vesk_doc/ids.hpp"
#include "vesk_doc/sha256.hpp"

namespace vesk_doc::records {

enum class RecordType : std::uint8_t { Change = 1, Snapshot = 2 };

constexpr std::size_t HEADER_SIZE = 9;
constexpr std::size_t RECORD_HEADER_SIZE = 9;
/// No record is larger: a length above it is damage, never a reason to read that much.
constexpr std::size_t MAX_PAYLOAD_SIZE = std::size_t(64) << 20;

struct Record {
    RecordType type;
    std::span<std::uint8_t const> payload;
    /// SHA-256 over the type byte and the payload: for a change, its hash.
    Sha256Digest digest;
};

struct Scan {
    std::vector<Record> records;
    /// Bytes up to the end of the last intact record (from the start of the scanned span).
    std::size_t valid_length = 0;
};

/// What the bytes at a record's start hold.
enum class RecordState : std::uint8_t {
    Intact,
    /// The record's end lies beyond the bytes given.
    Incomplete,
    /// A length above MAX_PAYLOAD_SIZE, or a checksum that does not match.
    Bad,
};

struct RecordAt {
    RecordState state;
    /// Header and payload, as far as the header tells (0 when even it is incomplete).
    std::size_t size = 0;
    /// Set when Intact.
    Record record {};
};

/// The record at the start of bytes.
RecordAt record_at(std::span<std::uint8_t const> bytes);

std::vector<std::uint8_t> file_header();
/// Whether bytes start with the file header.
bool has_header(std::span<std::uint8_t const> bytes);
/// Why bytes without the file header are refused (NotADocument): a file of another format of
/// this library says so, so that a person knows a newer version wrote it.
Error header_error(std::span<std::uint8_t const> bytes);
void append_record(std::vector<std::uint8_t>& out, RecordType type, std::span<std::uint8_t const> payload);

/// The intact records of a span that starts right after a header (or after an earlier record).
/// An incomplete last record ends the scan; a bad record followed by more data is Damaged.
[[nodiscard]] std::expected<Scan, Error> scan_records(std::span<std::uint8_t const> bytes);

} // namespace vesk_doc::records
