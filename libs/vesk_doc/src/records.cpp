/*
 * Builds and reads the shared record framing. `file_header`, `has_header` and `header_error` deal
 * with the 9-byte start of a file. `append_record` frames a payload behind its length, its type
 * and four checksum bytes cut from a SHA-256 over type and payload. `record_at` decodes and
 * classifies one frame. `scan_records` walks frames one after another: a torn tail ends the walk
 * quietly, while a bad frame with data behind it fails it.
 */
#include "records.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "byte_io.hpp"

namespace vesk_doc::records {

namespace {

constexpr std::uint8_t MAGIC[] = { 0x89, 'V', 'D', 'O', 'C', 0x0D, 0x0A, 0x1A };
constexpr std::uint8_t FORMAT = 1;

Sha256Digest digest_of(RecordType type, std::span<std::uint8_t const> payload)
{
    std::uint8_t const type_byte[] = { static_cast<std::uint8_t>(type) };
    return sha256({ type_byte, payload });
}

// `append_record` writes the first four digest bytes as they are, and `record_at` reads them back
// as a little-endian u32. Rebuilding the number with `digest[0]` as its lowest byte makes the two
// agree.
bool checksum_matches(Sha256Digest const& digest, std::uint32_t checksum)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Fuzzing explores what lies behind the checksum; it could never forge one.
    (void)digest;
    (void)checksum;
    return true;
#else
    std::uint32_t expected = 0;
    for (int index = 0; index < 4; ++index)
        expected |= static_cast<std::uint32_t>(digest[static_cast<std::size_t>(index)]) << (8 * index);
    return expected == checksum;
#endif
}

// An empty span counts as all zeros.
bool only_zeros(std::span<std::uint8_t const> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

} // namespace

std::vector<std::uint8_t> file_header()
{
    std::vector<std::uint8_t> header(std::begin(MAGIC), std::end(MAGIC));
    header.push_back(FORMAT);
    return header;
}

// The length check comes first so that reading the format byte at offset `sizeof MAGIC` stays in
// range.
bool has_header(std::span<std::uint8_t const> bytes)
{
    return bytes.size() >= HEADER_SIZE && std::equal(std::begin(MAGIC), std::end(MAGIC), bytes.begin())
        && bytes[sizeof MAGIC] == FORMAT;
}

// When the magic matches but the format byte does not, the message names the file's format, so a
// reader can tell it from a foreign file.
Error header_error(std::span<std::uint8_t const> bytes)
{
    if (bytes.size() >= HEADER_SIZE && std::equal(std::begin(MAGIC), std::end(MAGIC), bytes.begin()))
        return { ErrorKind::NotADocument,
            "a document of format " + std::to_string(bytes[sizeof MAGIC]) + ", which this version (format "
                + std::to_string(FORMAT) + ") cannot read" };
    return { ErrorKind::NotADocument, "not a document file" };
}

// A frame is `RECORD_HEADER_SIZE` bytes plus the payload: a 5-byte payload adds 14 bytes to `out`.
void append_record(std::vector<std::uint8_t>& out, RecordType type, std::span<std::uint8_t const> payload)
{
    Sha256Digest digest = digest_of(type, payload);
    ByteWriter writer(out);
    writer.u32_le(static_cast<std::uint32_t>(payload.size()));
    writer.u8(static_cast<std::uint8_t>(type));
    writer.bytes(std::span(digest).first(4));
    writer.bytes(payload);
}

RecordAt record_at(std::span<std::uint8_t const> bytes)
{
    // Fewer than 9 bytes cannot even hold a frame header, so size stays 0.
    if (bytes.size() < RECORD_HEADER_SIZE)
        return { RecordState::Incomplete };
    ByteReader in(bytes);
    std::uint32_t length = in.u32_le();
    auto type = static_cast<RecordType>(in.u8());
    std::uint32_t checksum = in.u32_le();
    std::size_t size = RECORD_HEADER_SIZE + length;
    // The length is tested before the available bytes, so an absurd length is reported as Bad
    // rather than as a record still waiting for more data. The size is returned either way.
    if (length > MAX_PAYLOAD_SIZE)
        return { RecordState::Bad, size };
    // For example, length 20 with 25 bytes given: size 29 exceeds 25, so Incomplete.
    if (size > bytes.size())
        return { RecordState::Incomplete, size };
    auto payload = bytes.subspan(RECORD_HEADER_SIZE, length);
    Sha256Digest digest = digest_of(type, payload);
    if (!checksum_matches(digest, checksum))
        return { RecordState::Bad, size };
    return { RecordState::Intact, size, { type, payload, digest } };
}

std::expected<Scan, Error> scan_records(std::span<std::uint8_t const> bytes)
{
    Scan scan;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        auto rest = bytes.subspan(offset);
        RecordAt at = record_at(rest);
        if (at.state == RecordState::Incomplete)
            break; // torn while writing
        if (at.state == RecordState::Bad) {
            // The last record, or a tail the file system filled with zeros: a torn write.
            if (at.size >= rest.size() || only_zeros(rest))
                break;
            return std::unexpected(Error { ErrorKind::Damaged, "damaged record at byte " + std::to_string(offset) });
        }
        scan.records.push_back(at.record);
        offset += at.size;
        // This advances only past intact records, so it is relative to the span: callers add
        // `HEADER_SIZE` back.
        scan.valid_length = offset;
    }
    return scan;
}

} // namespace vesk_doc::records
