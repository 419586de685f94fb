#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// What one replica knows of one peer during a sync exchange. Fresh for every connection.
struct SyncState {
    /// The peer's heads as of its last message; unknown before the first.
    std::optional<std::vector<ChangeHash>> their_heads;
    /// Changes the peer asked for.
    std::vector<ChangeHash> their_need;
    std::optional<std::vector<ChangeHash>> last_sent_heads;
    std::vector<ChangeHash> last_sent_need;
    /// Changes already sent on this connection.
    std::unordered_set<ChangeHash, ChangeHashHash> sent;
};

/// A sync message: the sender's heads, the hashes it knows it lacks, and changes for the peer.
struct SyncMessage {
    std::vector<ChangeHash> heads;
    std::vector<ChangeHash> need;
    std::vector<std::vector<std::uint8_t>> changes;
};

std::vector<std::uint8_t> encode_sync_message(SyncMessage const& message);
[[nodiscard]] std::expected<SyncMessage, Error> decode_sync_message(std::span<std::uint8_t const> bytes);

/// The next message for the peer, or nothing when there is nothing new to tell it.
///
/// How the exchange works: each side first sends its heads. From the peer's heads a replica
/// knows what the peer holds (everything those heads depend on) and sends every other change;
/// heads it does not know, and dependencies its waiting changes lack, it asks for by hash.
/// The two are in step once each side has sent its heads and they are equal; then both
/// generate nothing. Messages must arrive in order and not get lost.
std::optional<std::vector<std::uint8_t>> generate_sync_message(Document const& doc, SyncState& state);

/// Applies a message from the peer: merges its changes and remembers its heads and needs.
[[nodiscard]] std::expected<void, Error> receive_sync_message(
    Document& doc, SyncState& state, std::span<std::uint8_t const> message);

} // namespace vesk_doc
