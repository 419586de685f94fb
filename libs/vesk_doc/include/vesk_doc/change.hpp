#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vesk_doc/error.hpp"
#include "vesk_doc/ids.hpp"
#include "vesk_doc/value.hpp"

namespace vesk_doc {

/// An operation id as a change spells it: a Lamport counter and an index into the change's
/// actor table (0 is the change's own actor, k > 0 is other_actors[k - 1]). Counter 0 names the
/// root map as an object and the start of a sequence as an insert position.
struct OpId {
    std::uint64_t counter = 0;
    std::uint32_t actor = 0;

    auto operator<=>(OpId const&) const = default;
};

/// What a put or an insert stores: a scalar or a new empty object of a kind.
using NewValue = std::variant<Scalar, ObjKind>;

/// Writes a value under a map key, superseding the values in `pred` (those the writer saw).
struct Put {
    OpId object;
    std::string key;
    std::vector<OpId> pred;
    NewValue value;
};

/// Inserts one element into a list after the element `after`.
struct Insert {
    OpId object;
    OpId after;
    NewValue value;
};

/// Inserts characters into a text after the element `after`; character k gets the op id
/// counter + k and follows character k - 1.
struct InsertText {
    OpId object;
    OpId after;
    std::string text;
};

/// A run of element ids with consecutive counters and one actor.
struct ElementRun {
    OpId first;
    std::uint64_t length = 0;

    bool operator==(ElementRun const&) const = default;
};

/// Marks list or text elements deleted; they stay as tombstones.
struct Delete {
    OpId object;
    std::vector<ElementRun> elements;
};

using Op = std::variant<Put, Insert, InsertText, Delete>;

/// How many op ids an operation takes: one per inserted character, one otherwise.
std::uint64_t op_width(Op const& op);

/// One committed transaction of one actor.
struct Change {
    ActorId actor;
    /// 1, 2, 3, ... per actor, without gaps.
    std::uint64_t seq = 0;
    /// The counter of the first operation; the others follow by op_width.
    std::uint64_t start_op = 0;
    /// The heads the writer saw, strictly ascending.
    std::vector<ChangeHash> deps;
    /// Every other actor the operations refer to, strictly ascending.
    std::vector<ActorId> other_actors;
    std::vector<Op> ops;
};

/// The canonical bytes of a change. The change must be well formed (as decode_change accepts).
std::vector<std::uint8_t> encode_change(Change const& change);
/// Decodes the canonical bytes of a change; anything else (trailing bytes, overlong numbers,
/// unsorted tables, references to later operations, invalid UTF-8) is Malformed.
[[nodiscard]] std::expected<Change, Error> decode_change(std::span<std::uint8_t const> bytes);
/// The hash that identifies the change with these canonical bytes.
ChangeHash change_hash(std::span<std::uint8_t const> bytes);

} // namespace vesk_doc
