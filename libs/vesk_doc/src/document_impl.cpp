/*
 * Holds the core of a document. Local writes open a transaction, and commit turns it into an
 * encoded, hashed change in the history. Changes from other replicas come in through receive. It
 * ignores known hashes, rejects a reused sequence number as a fork, parks changes whose
 * predecessors or dependencies are missing, and integrates the rest, after which parked changes
 * are retried. integrate reads dependency indices from m_deps, which is filled by is_ready or
 * receive_in_order, so one of those must run just before it.
 */
#include "document_impl.hpp"

#include <algorithm>

#include "change_layout.hpp"

namespace vesk_doc {

namespace {

Error forked(Change const& change)
{
    return { ErrorKind::Forked,
        "actor " + to_hex(change.actor.bytes) + " wrote change " + std::to_string(change.seq)
            + " twice with different content" };
}

} // namespace

Document::Impl::Impl(ActorId const& actor)
    : self(actors.intern(actor))
{
}

// Root maps to the zero OpId. Other ids resolve only when both their actor and the object are
// known, and an unknown actor is not interned.
std::optional<OpId> Document::Impl::resolve(ObjId const& object) const
{
    if (object.is_root())
        return OpId {};
    auto actor = actors.find(object.actor);
    if (!actor)
        return std::nullopt;
    OpId id { object.counter, *actor };
    if (!objects.find(id))
        return std::nullopt;
    return id;
}

// Counter 0 is kept for the root, matching resolve.
ObjId Document::Impl::public_id(OpId id) const
{
    if (id.counter == 0)
        return ROOT;
    return { id.counter, actors[id.actor] };
}

Value Document::Impl::public_value(StoredValue const& value) const
{
    if (auto const* object = std::get_if<StoredObject>(&value))
        return ObjectRef { public_id(object->id), object->kind };
    return std::get<Scalar>(value);
}

// The transaction's deps are the heads at its first op. Each op reserves width counters: max_op 10
// with width 3 gives id 11 and leaves max_op at 13.
OpId Document::Impl::begin_op(std::uint64_t width)
{
    if (!transaction)
        transaction = Transaction { history.heads(), max_op + 1, {} };
    OpId id { max_op + 1, self };
    max_op += width;
    return id;
}

void Document::Impl::write(Op op, OpId id)
{
    objects.apply(op, id, actors);
    transaction->ops.push_back(std::move(op));
}

std::optional<ChangeHash> Document::Impl::commit()
{
    if (!transaction)
        return std::nullopt;
    Transaction done = std::move(*transaction);
    transaction.reset();

    Change change;
    change.actor = actors[self];
    // The sequence number follows this actor's last one in the history.
    change.seq = history.last_seq(self) + 1;
    change.start_op = done.start_op;
    // Sorting dependencies by hash keeps the encoded bytes, and so the hash, independent of the
    // order of the heads.
    std::sort(done.deps.begin(), done.deps.end(),
        [&](std::uint32_t a, std::uint32_t b) { return history[a].hash < history[b].hash; });
    for (std::uint32_t dep : done.deps)
        change.deps.push_back(history[dep].hash);

    // The ops are rewritten in place to the change's own actor table before encoding.
    std::vector<std::uint32_t> others
        = localize_actors(done.ops, self, [&](std::uint32_t actor) -> ActorId const& { return actors[actor]; });
    for (std::uint32_t other : others)
        change.other_actors.push_back(actors[other]);
    change.ops = std::move(done.ops);

    // m_bytes is reused from commit to commit; the history entry is given the ops section of these
    // bytes.
    encode_change_into(change, m_bytes);
    ChangeHash hash = change_hash(m_bytes);
    history.add({ hash, self, change.seq, change.start_op, max_op, done.deps, others,
        std::span(m_bytes).subspan(ops_section_offset(change)) });
    return hash;
}

std::expected<void, Error> Document::Impl::receive(std::span<std::uint8_t const> bytes)
{
    return receive(bytes, change_hash(bytes));
}

std::expected<void, Error> Document::Impl::receive(std::span<std::uint8_t const> bytes, ChangeHash const& hash)
{
    // A known hash returns before decoding, so a duplicate costs only a lookup.
    if (history.find(hash))
        return {};
    auto change = decode_change(bytes);
    if (!change)
        return std::unexpected(change.error());
    return receive(*change, bytes, hash);
}

std::expected<void, Error> Document::Impl::receive(
    Change& change, std::span<std::uint8_t const> bytes, ChangeHash const& hash)
{
    // A change already parked is ignored too, so resending it does not queue it twice.
    bool known = history.find(hash) || std::any_of(pending.begin(), pending.end(), [&](PendingChange const& waiting) {
        return waiting.hash == hash;
    });
    if (known)
        return {};
    std::uint32_t actor = actors.intern(change.actor);
    // A new hash with a sequence number its actor already used means the same number was written
    // with different content.
    if (change.seq <= history.last_seq(actor))
        return std::unexpected(forked(change));
    if (!is_ready(change, actor)) {
        // The bytes are copied, so the parked change does not rely on the caller's buffer.
        pending.push_back({ { bytes.begin(), bytes.end() }, hash, std::move(change) });
        return {};
    }
    auto integrated = integrate(change, actor, bytes, hash);
    if (!integrated)
        return integrated;
    // One integrated change can make parked ones ready.
    return pending.empty() ? std::expected<void, Error> {} : drain_pending();
}

std::expected<std::uint32_t, Error> Document::Impl::receive_in_order(
    Change& change, std::span<std::uint8_t const> bytes, ChangeHash const& hash, std::span<std::uint32_t const> deps)
{
    // Unlike receive, a known change yields its index rather than nothing.
    if (auto known = history.find(hash))
        return *known;
    std::uint32_t actor = actors.intern(change.actor);
    if (change.seq <= history.last_seq(actor))
        return std::unexpected(forked(change));
    // A bulk load comes in order, so a gap in sequence numbers is malformed rather than parked.
    if (change.seq != history.last_seq(actor) + 1)
        return std::unexpected(Error { ErrorKind::Malformed, "a change comes before its actor's earlier ones" });
    m_deps.assign(deps.begin(), deps.end());
    auto integrated = integrate(change, actor, bytes, hash);
    if (!integrated)
        return std::unexpected(integrated.error());
    return static_cast<std::uint32_t>(history.size() - 1);
}

bool Document::Impl::is_ready(Change const& change, std::uint32_t actor)
{
    if (change.seq != history.last_seq(actor) + 1)
        return false;
    // m_deps is complete only when this returns true; after false it may hold a partial list.
    m_deps.clear();
    for (auto const& dep : change.deps) {
        auto index = history.find(dep);
        if (!index)
            return false;
        m_deps.push_back(*index);
    }
    return true;
}

std::expected<void, Error> Document::Impl::integrate(
    Change& change, std::uint32_t actor, std::span<std::uint8_t const> bytes, ChangeHash const& hash)
{
    // Counters must rise past all the actor has used: a last op of 20 requires start_op 21 or
    // more.
    if (change.start_op <= history.max_op(actor))
        return std::unexpected(Error { ErrorKind::Malformed, "the change reuses op counters of its actor" });
    // Entry 0 of the change's table is its own actor and the rest are its other_actors. References
    // with counter 0 point at the root and keep actor 0.
    m_actor_table.assign(1, actor);
    for (auto const& other : change.other_actors)
        m_actor_table.push_back(actors.intern(other));
    for (Op& op : change.ops)
        for_each_ref(op, [&](OpId& id) { id.actor = id.counter == 0 ? 0 : m_actor_table[id.actor]; });

    // Checking every op before applying any keeps a rejected change from leaving partial edits.
    auto fits = objects.check(change.ops, change.start_op, actor);
    if (!fits)
        return fits;
    std::uint64_t counter = change.start_op;
    for (Op const& op : change.ops) {
        objects.apply(op, { counter, actor }, actors);
        // Each op takes op_width counters: starting at 21 with widths 1 and 3 uses 21 to 24, so
        // last_op is 24.
        counter += op_width(op);
    }
    std::uint64_t last_op = counter - 1;
    max_op = std::max(max_op, last_op);

    history.add({ hash, actor, change.seq, change.start_op, last_op, m_deps, std::span(m_actor_table).subspan(1),
        bytes.subspan(ops_section_offset(change)) });
    return {};
}

std::expected<void, Error> Document::Impl::drain_pending()
{
    std::expected<void, Error> result;
    // Passes repeat until one applies nothing, since integrating a change can ready another
    // earlier in the list.
    for (bool progressed = true; progressed;) {
        progressed = false;
        for (std::size_t index = 0; index < pending.size();) {
            PendingChange& waiting = pending[index];
            std::uint32_t actor = actors.intern(waiting.change.actor);
            // A parked change may have been integrated by another route since it was parked.
            bool applied_already = history.find(waiting.hash).has_value();
            bool fork = !applied_already && waiting.change.seq <= history.last_seq(actor);
            if (!applied_already && !fork && !is_ready(waiting.change, actor)) {
                ++index;
                continue;
            }
            // Moved out before the erase, which invalidates the reference waiting.
            PendingChange taken = std::move(waiting);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
            progressed = true;
            std::expected<void, Error> outcome;
            if (fork)
                outcome = std::unexpected(forked(taken.change));
            else if (!applied_already)
                outcome = integrate(taken.change, actor, taken.bytes, taken.hash);
            // The first error is kept, but draining continues, so the other ready changes are
            // still applied.
            if (!outcome && result)
                result = outcome;
        }
    }
    return result;
}

} // namespace vesk_doc
