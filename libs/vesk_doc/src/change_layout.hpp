#pragma once

// The canonical bytes of a change are a header (format, actor, seq, start_op, deps, other
// actors) followed by the ops section (the op count and the ops). A history keeps only the ops
// section and rebuilds the header from what it knows, which saves the 48+ bytes of hashes and
// actor ids that every change repeats.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "vesk_doc/change.hpp"

namespace vesk_doc {

/// How many bytes the header of a change with these fields takes.
std::size_t change_header_size(std::uint64_t seq, std::uint64_t start_op, std::size_t dep_count, std::size_t other_count);
/// Writes a header into room for change_header_size bytes; gives the end.
std::uint8_t* write_change_header(std::uint8_t* out, ActorId const& actor, std::uint64_t seq, std::uint64_t start_op,
    std::span<ChangeHash const> deps, std::span<ActorId const> other_actors);

/// Where the ops section of a change's canonical bytes begins.
std::size_t ops_section_offset(Change const& change);

/// Encodes into a buffer that is reused from change to change.
void encode_change_into(Change const& change, std::vector<std::uint8_t>& bytes);

/// The operations of the ops section of a valid change.
[[nodiscard]] std::expected<std::vector<Op>, Error> decode_ops_section(std::span<std::uint8_t const> section);

/// Whether a change keeps every rule of the canonical form: positive seq and start_op, counters
/// below 2^63, strictly ascending deps and other actors (without its own, each referred to),
/// references only to earlier operations, valid UTF-8, no empty inserts or runs.
bool is_well_formed(Change const& change);

} // namespace vesk_doc
