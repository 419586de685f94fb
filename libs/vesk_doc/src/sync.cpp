/*
 * Encodes, decodes and drives a sync exchange between two documents. A message carries the
 * sender's heads, the hashes it needs and a list of encoded changes. generate_sync_message builds
 * a message from the document and a per-peer SyncState, and receive_sync_message applies the
 * incoming changes and records the peer's heads and needs in that same state. The state also
 * remembers what was last announced and which changes were already sent. Once neither side has
 * anything new, generate returns nothing, and that ends an exchange.
 */
#include "vesk_doc/sync.hpp"

#include <algorithm>

#include "byte_io.hpp"

namespace vesk_doc {

namespace {

// A message starts with these two bytes, and decoding refuses any other pair.
constexpr std::uint8_t SYNC_MAGIC = 0x53;
constexpr std::uint8_t SYNC_FORMAT = 1;

void write_hashes(ByteWriter& out, std::vector<ChangeHash> const& hashes)
{
    // The count is written first, then each hash's bytes with no separator.
    out.uleb(hashes.size());
    for (auto const& hash : hashes)
        out.bytes(hash.bytes);
}

std::vector<ChangeHash> read_hashes(ByteReader& in)
{
    std::vector<ChangeHash> hashes(in.count(32));
    for (auto& hash : hashes)
        in.fixed(hash.bytes);
    return hashes;
}

// After this, lists holding the same hashes compare equal whatever order or repeats they arrived
// with.
std::vector<ChangeHash> sorted_unique(std::vector<ChangeHash> hashes)
{
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

/// Hashes this document lacks and must ask for: unknown peer heads and missing dependencies.
std::vector<ChangeHash> needed(Document const& doc, SyncState const& state)
{
    std::vector<ChangeHash> need = doc.missing_deps();
    if (state.their_heads)
        for (auto const& head : *state.their_heads)
            if (!doc.has_change(head))
                need.push_back(head);
    return sorted_unique(std::move(need));
}

} // namespace

// Layout: magic, format, heads, needs, a change count, then each change as a length followed by
// its bytes.
std::vector<std::uint8_t> encode_sync_message(SyncMessage const& message)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.u8(SYNC_MAGIC);
    out.u8(SYNC_FORMAT);
    write_hashes(out, message.heads);
    write_hashes(out, message.need);
    out.uleb(message.changes.size());
    for (auto const& change : message.changes) {
        out.uleb(change.size());
        out.bytes(change);
    }
    return bytes;
}

std::expected<SyncMessage, Error> decode_sync_message(std::span<std::uint8_t const> bytes)
{
    ByteReader in(bytes);
    SyncMessage message;
    // A bad header is only reported after the whole message has been read, together with reader
    // errors and trailing bytes.
    bool header_ok = in.u8() == SYNC_MAGIC && in.u8() == SYNC_FORMAT;
    message.heads = read_hashes(in);
    message.need = read_hashes(in);
    message.changes.resize(in.count());
    for (auto& change : message.changes) {
        auto data = in.bytes(in.count());
        change.assign(data.begin(), data.end());
    }
    if (!header_ok || !in.ok() || !in.at_end())
        return std::unexpected(Error { ErrorKind::Malformed, "the bytes are not a sync message" });
    return message;
}

std::optional<std::vector<std::uint8_t>> generate_sync_message(Document const& doc, SyncState& state)
{
    SyncMessage message;
    message.heads = doc.heads();
    message.need = needed(doc, state);
    std::vector<ChangeHash> sending;
    // Until the peer's heads are known, no changes are sent. The first message only announces
    // heads and needs.
    if (state.their_heads) {
        for (std::size_t index : doc.changes_missing_from(*state.their_heads)) {
            ChangeHash hash = doc.hash_at(index);
            bool asked = std::find(state.their_need.begin(), state.their_need.end(), hash) != state.their_need.end();
            // A change sent before is sent again only if the peer's last message asked for it by
            // hash.
            if (state.sent.contains(hash) && !asked)
                continue;
            message.changes.push_back(doc.encoded_change(index));
            sending.push_back(hash);
        }
    }
    // When there are no changes and the heads and needs equal what was last announced, there is no
    // message. A loop of exchanges stops on this.
    bool nothing_new
        = message.changes.empty() && state.last_sent_heads == message.heads && state.last_sent_need == message.need;
    if (nothing_new)
        return std::nullopt;
    state.last_sent_heads = message.heads;
    state.last_sent_need = message.need;
    // This message answers the peer's requests, so they are dropped until the peer asks again.
    state.their_need.clear();
    state.sent.insert(sending.begin(), sending.end());
    return encode_sync_message(message);
}

std::expected<void, Error> receive_sync_message(Document& doc, SyncState& state, std::span<std::uint8_t const> bytes)
{
    auto message = decode_sync_message(bytes);
    if (!message)
        return std::unexpected(message.error());
    // The peer's heads and needs are recorded even when applying the changes fails. The result of
    // applying is returned afterwards.
    auto applied = doc.apply_changes(message->changes);
    state.their_heads = sorted_unique(std::move(message->heads));
    state.their_need = std::move(message->need);
    return applied;
}

} // namespace vesk_doc
