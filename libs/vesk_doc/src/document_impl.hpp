#pragma once

#include <algorithm>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "actor_table.hpp"
#include "history.hpp"
#include "object_store.hpp"
#include "vesk_doc/change.hpp"
#include "vesk_doc/document.hpp"

namespace vesk_doc {

/// A change that arrived before its dependencies (or its actor's earlier changes).
struct PendingChange {
    std::vector<std::uint8_t> bytes;
    ChangeHash hash;
    Change change;
};

/// The writes since the last commit, with document-wide op ids.
struct Transaction {
    std::vector<std::uint32_t> deps;
    std::uint64_t start_op = 0;
    std::vector<Op> ops;
};

struct Document::Impl {
    explicit Impl(ActorId const& actor);

    /// The document-wide id of a public object id, when this document has that object.
    std::optional<OpId> resolve(ObjId const& object) const;
    ObjId public_id(OpId id) const;
    Value public_value(StoredValue const& value) const;

    /// The next op id of this actor, taking `width` ids and opening a transaction if needed.
    OpId begin_op(std::uint64_t width);
    /// Applies a local operation and records it in the open transaction.
    void write(Op op, OpId id);
    std::optional<ChangeHash> commit();

    /// A change of another replica by its bytes: ignored when known, parked when not ready.
    [[nodiscard]] std::expected<void, Error> receive(std::span<std::uint8_t const> bytes);
    /// The same, with the hash already computed.
    [[nodiscard]] std::expected<void, Error> receive(std::span<std::uint8_t const> bytes, ChangeHash const& hash);
    /// A decoded, well-formed change with its canonical bytes and hash. The change is consumed.
    [[nodiscard]] std::expected<void, Error> receive(
        Change& change, std::span<std::uint8_t const> bytes, ChangeHash const& hash);
    /// A well-formed change of a bulk load in topological order, whose dependencies are given by
    /// index. Gives the change's index in the history (also when it was there already).
    [[nodiscard]] std::expected<std::uint32_t, Error> receive_in_order(Change& change,
        std::span<std::uint8_t const> bytes, ChangeHash const& hash, std::span<std::uint32_t const> deps);
    /// Applies the waiting changes that became ready.
    [[nodiscard]] std::expected<void, Error> drain_pending();

    ActorTable actors;
    ObjectStore objects;
    History history;
    std::uint32_t self = 0;
    /// The greatest op counter seen: the Lamport clock local ops continue from.
    std::uint64_t max_op = 0;
    std::optional<Transaction> transaction;
    std::vector<PendingChange> pending;

private:
    /// Whether the change can be applied now; if so, its dependencies' indices are in m_deps.
    bool is_ready(Change const& change, std::uint32_t actor);
    [[nodiscard]] std::expected<void, Error> integrate(
        Change& change, std::uint32_t actor, std::span<std::uint8_t const> bytes, ChangeHash const& hash);

    // Scratch space reused from change to change.
    std::vector<std::uint32_t> m_deps;
    std::vector<std::uint32_t> m_actor_table;
    std::vector<std::uint8_t> m_bytes;
};

/// The library's own access to a document's internals.
struct DocumentAccess {
    static Document::Impl& of(Document& document) { return *document.m_impl; }
    static Document::Impl const& of(Document const& document) { return *document.m_impl; }
};

/// Calls visit on every op id an operation refers to.
template <class Visit> void for_each_ref(Op& op, Visit&& visit)
{
    std::visit(
        [&](auto& typed) {
            using T = std::decay_t<decltype(typed)>;
            visit(typed.object);
            if constexpr (std::is_same_v<T, Put>) {
                for (auto& id : typed.pred)
                    visit(id);
            } else if constexpr (std::is_same_v<T, Delete>) {
                for (auto& run : typed.elements)
                    visit(run.first);
            } else {
                visit(typed.after);
            }
        },
        op);
}

/// Rewrites the actor indices of operations into a change's own table: 0 for the change's own
/// actor (and for references with counter 0), 1 + k for the k-th other actor in byte order.
/// Gives the others' former indices in table order; bytes_of(index) names a former index's actor.
template <class BytesOf>
std::vector<std::uint32_t> localize_actors(std::vector<Op>& ops, std::uint32_t own, BytesOf&& bytes_of)
{
    std::vector<std::uint32_t> others;
    for (Op& op : ops)
        for_each_ref(op, [&](OpId const& id) {
            if (id.counter != 0 && id.actor != own)
                others.push_back(id.actor);
        });
    auto by_bytes = [&](std::uint32_t a, std::uint32_t b) { return bytes_of(a) < bytes_of(b); };
    std::sort(others.begin(), others.end(), by_bytes);
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (Op& op : ops)
        for_each_ref(op, [&](OpId& id) {
            if (id.counter == 0 || id.actor == own) {
                id.actor = 0;
                return;
            }
            auto it = std::lower_bound(others.begin(), others.end(), id.actor, by_bytes);
            id.actor = static_cast<std::uint32_t>(1 + (it - others.begin()));
        });
    return others;
}

} // namespace vesk_doc
