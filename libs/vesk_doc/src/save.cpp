/*
 * Turns a Document into file bytes and back. `save` writes the header, one snapshot record of the
 * current state and a change record for each pending change. `load_file` checks the header, scans
 * the records and passes them to `apply_records`. That routes changes to the document's `receive`,
 * with the record digest as their hash, and snapshots to `apply_snapshot`. `change_records` frames
 * the document's changes from a given index on.
 */
#include "vesk_doc/save.hpp"

#include "document_impl.hpp"
#include "load.hpp"
#include "snapshot.hpp"

namespace vesk_doc {

// Every record is tried even after one fails; the first failure is what is returned.
std::expected<void, Error> apply_records(Document& doc, std::vector<records::Record> const& found)
{
    doc.commit();
    auto& impl = DocumentAccess::of(doc);
    std::expected<void, Error> result;
    for (auto const& record : found) {
        std::expected<void, Error> applied;
        switch (record.type) {
        case records::RecordType::Change:
            applied = impl.receive(record.payload, ChangeHash { record.digest });
            break;
        case records::RecordType::Snapshot:
            applied = apply_snapshot(doc, record.payload);
            break;
        default:
            break; // a record kind of a later format: skipped
        }
        if (!applied && result)
            result = applied;
    }
    return result;
}

std::expected<std::size_t, Error> load_file(Document& doc, std::span<std::uint8_t const> bytes)
{
    if (!records::has_header(bytes))
        return std::unexpected(records::header_error(bytes));
    auto scan = records::scan_records(bytes.subspan(records::HEADER_SIZE));
    if (!scan)
        return std::unexpected(scan.error());
    auto applied = apply_records(doc, scan->records);
    if (!applied)
        return std::unexpected(applied.error());
    // Counts the header plus the intact records only: 9 header bytes and 100 intact bytes give
    // 109, with any torn tail left out.
    return records::HEADER_SIZE + scan->valid_length;
}

// `from` is a change index; a value at or above `change_count()` yields no bytes.
std::vector<std::uint8_t> change_records(Document const& doc, std::size_t from)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t index = from; index < doc.change_count(); ++index)
        records::append_record(bytes, records::RecordType::Change, doc.encoded_change(index));
    return bytes;
}

std::vector<std::uint8_t> save(Document const& doc)
{
    std::vector<std::uint8_t> bytes = records::file_header();
    records::append_record(bytes, records::RecordType::Snapshot, encode_snapshot(doc));
    // Pending changes go after the snapshot as change records, so loading hands them to `receive`
    // again.
    for (auto const& waiting : DocumentAccess::of(doc).pending)
        records::append_record(bytes, records::RecordType::Change, waiting.bytes);
    return bytes;
}

std::expected<Document, Error> load(std::span<std::uint8_t const> bytes)
{
    // Loads into a fresh document; the length `load_file` reports is not passed on.
    Document doc;
    auto loaded = load_file(doc, bytes);
    if (!loaded)
        return std::unexpected(loaded.error());
    return doc;
}

} // namespace vesk_doc
