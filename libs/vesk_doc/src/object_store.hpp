#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "actor_table.hpp"
#include "id_map.hpp"
#include "sequence.hpp"
#include "vesk_doc/change.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// An object as a stored value names it: by a document-wide op id.
struct StoredObject {
    OpId id;
    ObjKind kind = ObjKind::Map;
};
using StoredValue = std::variant<Scalar, StoredObject>;

/// One value under a map key. A key holds several when writers set it concurrently; the one
/// with the greatest op id is the key's value.
struct MapEntry {
    OpId id;
    StoredValue value;
};

struct MapObject {
    /// Entries per key in ascending op id order.
    std::map<std::string, std::vector<MapEntry>, std::less<>> keys;
};

struct ListObject {
    Sequence sequence;
    std::vector<StoredValue> values;
};

struct TextObject {
    Sequence sequence;
    /// The visible characters as UTF-8, kept from a read or a diffed splice until an operation
    /// on the text changes them: building it walks every element, tombstones included.
    mutable std::optional<std::string> content;
};

using ObjectBody = std::variant<MapObject, ListObject, TextObject>;

ObjKind kind_of(ObjectBody const& body);
Sequence const* sequence_of(ObjectBody const& body);
Sequence* sequence_of(ObjectBody& body);

/// Every object ever created, the root map first. Operations use document-wide op ids.
class ObjectStore {
public:
    ObjectStore();

    ObjectBody const* find(OpId id) const;
    ObjectBody* find(OpId id);

    /// Whether the operations of one change, numbered from start_op by `actor`, fit the
    /// document: objects and elements they refer to exist with the right kinds. Nothing
    /// changes. Checked before any of them is applied, so a bad change leaves no trace.
    [[nodiscard]] std::expected<void, Error> check(
        std::span<Op const> ops, std::uint64_t start_op, std::uint32_t actor) const;

    /// Applies one operation with the given id (assumed to fit).
    void apply(Op const& op, OpId id, ActorTable const& actors);
    /// The number of operations applied so far.
    std::uint64_t applied_count() const { return m_applied_count; }

private:
    StoredValue store(NewValue const& value, OpId id);
    void apply_put(Put const& put, OpId id, ActorTable const& actors);
    void apply_insert(Insert const& insert, OpId id, ActorTable const& actors);
    void apply_insert_text(InsertText const& insert, OpId id, ActorTable const& actors);
    void apply_delete(Delete const& erase);

    /// Object index by creating op id; the root (counter 0) is index 0 and not in the map.
    IdMap m_index;
    /// A deque: creating an object must not move the ones being written.
    std::deque<ObjectBody> m_objects;
    /// The last object found: a run of edits goes to one text or list.
    mutable OpId m_last_id;
    mutable ObjectBody* m_last_body = nullptr;
    std::uint64_t m_applied_count = 0;
};

} // namespace vesk_doc
