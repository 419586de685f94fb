#pragma once

// The canonical bytes of a change are a header (format, actor, seq, start_op, deps, other
// actors) followed by the ops section (the op count and the ops). A history keeps only the ops
// section and rebuilds the header from what it knows, which saves the 48+ bytes of hashes and
// actor ids that every change repeats.

#include <expected>
#include <span>
#include <vector>

#include "byte_io.hpp"
#include "vesk_doc/change.hpp"

namespace vesk_doc {

void write_change_header(ByteWriter& out, ActorId const& actor, std::uint64_t seq, std::uint64_t start_op,
    std::span<ChangeHash const> deps, std::span<ActorId const> other_actors);

/// Where the ops section of a change's canonical bytes begins.
std::size_t ops_section_offset(Change const& change);

/// The operations of an ops section that was part of a valid change with `actor_count` actors
/// (its own included) and this start_op.
[[nodiscard]] std::expected<std::vector<Op>, Error> decode_ops_section(std::span<std::uint8_t const> section,
    std::size_t actor_count, std::uint64_t start_op);

} // namespace vesk_doc
