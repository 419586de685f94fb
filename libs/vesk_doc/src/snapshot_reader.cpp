/*
 * Replays a snapshot into a document as if each of its changes had been received in order. apply
 * first reads a header holding an actor table, a change count, sorted heads and the byte runs of
 * the integer, key and string columns. For each change it pulls fields from the columns, rebuilds
 * a Change, re-encodes and hashes it, and passes it to the document's receive path together with
 * the history indices of its dependencies. Every count read from the data is charged against a
 * budget tied to the input size. At the end, every column must be used up, and the changes that no
 * other change depends on must equal the stored heads.
 */
#include <algorithm>
#include <optional>

#include "change_layout.hpp"
#include "columns.hpp"
#include "document_impl.hpp"
#include "snapshot.hpp"
#include "snapshot_columns.hpp"

namespace vesk_doc {

namespace {

using namespace snapshot;

// Every structural fault in a snapshot reports this one error. Only heads that disagree with the
// rebuilt changes are reported as Damaged.
Error malformed_snapshot()
{
    return { ErrorKind::Malformed, "the snapshot is malformed" };
}

/// Rebuilds the changes of a snapshot one by one. Every rebuilt change is held to the rules of
/// the canonical form and goes through the document's usual checks, so a damaged snapshot cannot
/// smuggle in what a peer could not send.
class SnapshotReader {
public:
    // Counts of changes, dependencies, ops, preds and delete runs are all charged to one budget of
    // ITEMS_PER_BYTE per input byte. A small snapshot therefore cannot declare enough items to
    // force huge loops or allocations.
    SnapshotReader(std::span<std::uint8_t const> bytes, Document::Impl& doc)
        : m_in(bytes)
        , m_budget(bytes.size() * ITEMS_PER_BYTE)
        , m_doc(doc)
    {
    }

    std::expected<void, Error> apply()
    {
        if (!read_header())
            return std::unexpected(malformed_snapshot());
        // History indexing is deferred for the bulk load. It is resumed before the result is
        // looked at, so it is resumed whether or not apply_changes failed.
        m_doc.history.defer_index();
        auto applied = apply_changes();
        m_doc.history.index_deferred();
        if (!applied)
            return applied;
        // Data left over in any column, or in the key and string streams, means the counts did not
        // match the data.
        if (!all_read())
            return std::unexpected(malformed_snapshot());
        // The header check requires m_heads to be in ascending order, and rebuilt_heads sorts its
        // result, so the same set of hashes compares equal as vectors.
        if (rebuilt_heads() != m_heads)
            return std::unexpected(Error { ErrorKind::Damaged, "the snapshot's changes do not match its heads" });
        return m_doc.drain_pending();
    }

private:
    std::expected<void, Error> apply_changes()
    {
        Change change;
        std::vector<std::uint8_t> bytes;
        // Real snapshots hold about a change per byte; a hostile count gets no more room than that.
        std::size_t expected = static_cast<std::size_t>(std::min<std::uint64_t>(m_change_count, 2 * m_in.position()));
        // The header check left m_in at its end, so position() is the snapshot's size. A
        // 1,000-byte snapshot that claims a billion changes reserves room for only 2,000.
        m_doc.history.reserve(expected);
        m_history_index.reserve(expected);
        m_referenced.reserve(expected);
        // One Change object is reused across iterations so its vectors keep their capacity. Its
        // lists are cleared here, and read_change overwrites actor, seq and start_op.
        for (std::size_t index = 0; index < m_change_count; ++index) {
            change.deps.clear();
            change.other_actors.clear();
            change.ops.clear();
            // Both the column reads and the rebuilt change must pass before anything reaches the
            // document.
            if (!read_change(index, change) || !is_well_formed(change))
                return std::unexpected(malformed_snapshot());
            // The hash is taken over the re-encoded bytes, which are the form a peer would send.
            // That hash names the change in the history and in later changes' deps.
            encode_change_into(change, bytes);
            // m_dep_indices was filled by read_change with the history positions of this change's
            // dependencies, in the same order as change.deps.
            auto received = m_doc.receive_in_order(change, bytes, change_hash(bytes), m_dep_indices);
            if (!received)
                return std::unexpected(received.error());
            // Entry i is where the snapshot's i-th change landed in the history. Later dependency
            // distances resolve through it.
            m_history_index.push_back(*received);
        }
        return {};
    }

    bool read_header()
    {
        if (m_in.u8() != FORMAT)
            return false;
        m_actors.resize(m_in.count(16));
        for (auto& actor : m_actors)
            m_in.fixed(actor.bytes);
        m_change_count = m_in.uleb();
        m_heads.resize(m_in.count(32));
        for (auto& head : m_heads)
            m_in.fixed(head.bytes);
        // The change count is charged before any column is read, so an absurd count fails here.
        if (m_in.uleb() != COLUMN_COUNT || !spend(m_change_count))
            return false;
        // INT_COLUMNS length-prefixed integer columns come first, then the key bytes, then the
        // string bytes.
        for (std::size_t column = 0; column < INT_COLUMNS; ++column)
            m_columns.emplace_back(m_in.bytes(m_in.count()));
        m_keys.emplace(m_in.bytes(m_in.count()));
        m_strings.emplace(m_in.bytes(m_in.count()));
        // Sequence numbers are not stored. Each actor's counter starts at 0 and is raised once per
        // change of that actor.
        m_seqs.assign(m_actors.size(), 0);
        auto sorted_actors = m_actors;
        std::sort(sorted_actors.begin(), sorted_actors.end());
        // Two slots naming the same actor would give that actor two independent seq counters.
        bool unique_actors = std::adjacent_find(sorted_actors.begin(), sorted_actors.end()) == sorted_actors.end();
        // The column runs must end the snapshot exactly, and the heads must be in ascending order
        // to compare with rebuilt_heads.
        return m_in.ok() && m_in.at_end() && unique_actors && std::is_sorted(m_heads.begin(), m_heads.end());
    }

    bool read_change(std::size_t index, Change& change)
    {
        std::uint64_t own = next(ChangeActor);
        if (own >= m_actors.size())
            return false;
        change.actor = m_actors[own];
        // The k-th change of an actor in the snapshot gets seq k.
        change.seq = ++m_seqs[own];
        change.start_op = next(StartOp);
        std::uint64_t dep_count = next(DepCount);
        if (!spend(dep_count))
            return false;
        m_deps.clear();
        for (std::uint64_t dep = 0; dep < dep_count; ++dep) {
            std::uint64_t distance = next(DepDistance);
            // A dependency is stored as a backward distance. For the change at index 5, a distance
            // of 2 names change 3. A distance of 0, or one reaching before change 0, is refused,
            // so deps only ever point to changes already applied.
            if (distance == 0 || distance > index)
                return false;
            m_deps.push_back(index - distance);
            // m_referenced has one entry per earlier change here, so index - distance is always a
            // valid entry.
            m_referenced[index - distance] = true;
        }
        // A change lists its dependencies in hash order.
        std::sort(m_deps.begin(), m_deps.end(), [&](std::size_t a, std::size_t b) { return hash_of(a) < hash_of(b); });
        m_dep_indices.clear();
        for (std::size_t dep : m_deps) {
            change.deps.push_back(hash_of(dep));
            // The dependency's history position is known because dependencies only point
            // backwards.
            m_dep_indices.push_back(m_history_index[dep]);
        }
        // This is the change's own entry. It stays false unless a later change names it as a
        // dependency.
        m_referenced.push_back(false);
        std::uint64_t op_count = next(OpCount);
        if (!spend(op_count))
            return false;
        // read_op records failures in m_failed instead of returning them, so the loop stops at the
        // first bad op.
        for (std::uint64_t op = 0; op < op_count && !m_failed; ++op)
            read_op(change.ops);
        if (m_failed
            || !std::all_of(m_columns.begin(), m_columns.end(), [](auto const& column) { return column.ok(); }))
            return false;
        // The ops name snapshot slots so far.
        auto others = localize_actors(change.ops, static_cast<std::uint32_t>(own),
            [&](std::uint32_t slot) -> ActorId const& { return m_actors[slot]; });
        // The slots returned by localize_actors become the change's other actors in that order.
        for (std::uint32_t slot : others)
            change.other_actors.push_back(m_actors[slot]);
        return true;
    }

    void read_op(std::vector<Op>& ops)
    {
        auto code = static_cast<OpCode>(next(OpTag));
        // Every op starts with its object reference, read before the fields specific to its tag.
        OpId object = ref(ObjectCounter, ObjectActor);
        switch (code) {
        case OpCode::Put: {
            // A put reads its key from the key stream, then its preds from the pred columns, then
            // its value.
            Put put { object, raw(*m_keys, next(KeyLength)), {}, {} };
            std::uint64_t pred_count = next(PredCount);
            if (!spend(pred_count))
                return;
            for (std::uint64_t pred = 0; pred < pred_count; ++pred)
                put.pred.push_back(ref(PredCounter, PredActor));
            put.value = value();
            ops.push_back(std::move(put));
            return;
        }
        case OpCode::Insert: {
            Insert insert { object, ref(AfterCounter, AfterActor), {} };
            insert.value = value();
            ops.push_back(std::move(insert));
            return;
        }
        case OpCode::InsertText: {
            OpId after = ref(AfterCounter, AfterActor);
            ops.push_back(InsertText { object, after, raw(*m_strings, next(StringLength)) });
            return;
        }
        case OpCode::Delete:
            read_delete(object, ops);
            return;
        }
        // Only a tag that matches no case reaches here.
        m_failed = true;
    }

    void read_delete(OpId object, std::vector<Op>& ops)
    {
        Delete erase { object, {} };
        std::uint64_t run_count = next(RunCount);
        if (!spend(run_count))
            return;
        for (std::uint64_t run = 0; run < run_count; ++run) {
            OpId first = ref(RunCounter, RunActor);
            erase.elements.push_back({ first, next(RunLength) });
        }
        ops.push_back(std::move(erase));
    }

    NewValue value()
    {
        std::uint64_t code = next(ValueTag);
        switch (static_cast<ValueCode>(code)) {
        case ValueCode::String:
            return Scalar(raw(*m_strings, next(StringLength)));
        case ValueCode::Int:
            return Scalar(static_cast<std::int64_t>(next(ValueInt)));
        case ValueCode::Uint:
            return Scalar(next(ValueInt));
        case ValueCode::False:
            return Scalar(false);
        case ValueCode::True:
            return Scalar(true);
        default:
            break;
        }
        // Codes from NewObject upward create a new object: NewObject + k is ObjKind k. A code
        // below NewObject wraps kind around to a huge value, and any kind past Text sets m_failed.
        std::uint64_t kind = code - static_cast<std::uint64_t>(ValueCode::NewObject);
        if (code < static_cast<std::uint64_t>(ValueCode::NewObject) || kind > static_cast<std::uint64_t>(ObjKind::Text))
            m_failed = true;
        return static_cast<ObjKind>(kind);
    }

    OpId ref(Column counter, Column actor)
    {
        // Op ids are a counter from one column and an actor slot from another. The slot stays a
        // snapshot slot until localize_actors rewrites it.
        OpId id { next(counter), 0 };
        std::uint64_t slot = next(actor);
        // A slot past the actor table sets m_failed and leaves the actor at 0.
        if (slot >= m_actors.size())
            m_failed = true;
        else
            id.actor = static_cast<std::uint32_t>(slot);
        return id;
    }

    std::string raw(ByteReader& reader, std::uint64_t length)
    {
        auto bytes = reader.bytes(length);
        // A stream shorter than the requested length sets m_failed.
        if (!reader.ok())
            m_failed = true;
        return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
    }

    std::uint64_t next(Column column) { return m_columns[column].next(); }

    bool spend(std::uint64_t items)
    {
        // A count larger than the remaining budget is refused and leaves the budget untouched.
        if (items > m_budget)
            return false;
        m_budget -= items;
        return true;
    }

    bool all_read() const
    {
        // The snapshot was read exactly only if each integer column and both byte streams are at
        // their end.
        return std::all_of(m_columns.begin(), m_columns.end(), [](auto const& column) { return column.at_end(); })
            && m_keys->at_end() && m_strings->at_end();
    }

    /// The hash of the snapshot's change at index, read or found in the document already.
    ChangeHash const& hash_of(std::size_t index) const { return m_doc.history[m_history_index[index]].hash; }

    // The heads are the changes no later change lists as a dependency, sorted like the stored
    // heads.
    std::vector<ChangeHash> rebuilt_heads() const
    {
        std::vector<ChangeHash> heads;
        for (std::size_t index = 0; index < m_history_index.size(); ++index)
            if (!m_referenced[index])
                heads.push_back(hash_of(index));
        std::sort(heads.begin(), heads.end());
        return heads;
    }

    ByteReader m_in;
    std::uint64_t m_budget;
    Document::Impl& m_doc;
    bool m_failed = false;
    // Changes and ops refer to actors by their slot in this table.
    std::vector<ActorId> m_actors;
    std::uint64_t m_change_count = 0;
    std::vector<ChangeHash> m_heads;
    std::vector<IntColumnReader> m_columns;
    std::optional<ByteReader> m_keys;
    std::optional<ByteReader> m_strings;
    // Indexed by actor slot, this holds the last seq handed out to that actor.
    std::vector<std::uint64_t> m_seqs;
    /// Where each change of the snapshot is in the document's history.
    std::vector<std::uint32_t> m_history_index;
    // True once a later change lists the change at this index as a dependency.
    std::vector<bool> m_referenced;
    // Scratch for the change being read.
    std::vector<std::size_t> m_deps;
    // The history positions of the current change's dependencies, passed to receive_in_order.
    std::vector<std::uint32_t> m_dep_indices;
};

} // namespace

std::expected<void, Error> apply_snapshot(Document& doc, std::span<std::uint8_t const> bytes)
{
    // The document is committed before any snapshot change is applied.
    doc.commit();
    return SnapshotReader(bytes, DocumentAccess::of(doc)).apply();
}

} // namespace vesk_doc
