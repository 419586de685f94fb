/*
 * Encodes every applied change of a document into one snapshot block. encode_snapshot feeds
 * changes to a SnapshotWriter in history order. add_change writes each change's actor, start op,
 * dependencies and decoded ops as values in the integer columns, while map keys and string text go
 * to two raw byte buffers. Actors are renumbered into snapshot slots in order of first use. finish
 * then writes the header, actor table, heads, each column with its length, and the two raw
 * buffers.
 */
#include "snapshot.hpp"

#include <algorithm>
#include <array>

#include "change_layout.hpp"
#include "columns.hpp"
#include "document_impl.hpp"
#include "snapshot_columns.hpp"

namespace vesk_doc {

namespace {

using namespace snapshot;

class SnapshotWriter {
public:
    explicit SnapshotWriter(Document::Impl const& doc)
        : m_doc(doc)
        , m_slots(doc.actors.size(), 0)
    {
    }

    // Dependencies are stored as distances back, so change 7 depending on change 5 stores 2.
    void add_change(std::size_t index)
    {
        auto const& record = m_doc.history[index];
        auto details = m_doc.history.details(index);
        m_columns[ChangeActor].add(slot(record.actor));
        m_columns[StartOp].add(details.start_op);
        auto deps = m_doc.history.deps(index);
        m_columns[DepCount].add(deps.size());
        for (std::uint32_t dep : deps)
            m_columns[DepDistance].add(index - dep);
        // The ops section of an applied change always decodes.
        auto ops = decode_ops_section(details.ops_section).value();
        m_columns[OpCount].add(ops.size());
        // Op ids name actors by index into this list, 0 for the change's own actor and then its
        // others. assign(1, ...) drops the previous change's list so add_ref resolves against this
        // change only.
        m_change_actors.assign(1, record.actor);
        m_change_actors.insert(m_change_actors.end(), details.others.begin(), details.others.end());
        for (Op const& op : ops)
            std::visit([&](auto const& typed) { add_op(typed); }, op);
    }

    // Must run after every add_change, since the actor table is written here and holds only actors
    // some change or op referred to.
    std::vector<std::uint8_t> finish(std::vector<ChangeHash> const& heads)
    {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        out.u8(FORMAT);
        out.uleb(m_actors.size());
        for (auto const& actor : m_actors)
            out.bytes(actor.bytes);
        out.uleb(m_doc.history.size());
        out.uleb(heads.size());
        for (auto const& head : heads)
            out.bytes(head.bytes);
        out.uleb(COLUMN_COUNT);
        for (auto& column : m_columns) {
            auto column_bytes = column.finish();
            out.uleb(column_bytes.size());
            out.bytes(column_bytes);
        }
        for (auto const* raw : { &m_keys, &m_strings }) {
            out.uleb(raw->size());
            out.bytes(*raw);
        }
        return bytes;
    }

private:
    // Example: if the first actor used is document actor 3, it takes slot 0 and m_slots[3] becomes
    // 1. A later new actor 0 takes slot 1, and repeats return the stored slot.
    std::uint64_t slot(std::uint32_t actor)
    {
        if (m_slots[actor] == 0) {
            m_actors.push_back(m_doc.actors[actor]);
            m_slots[actor] = static_cast<std::uint32_t>(m_actors.size());
        }
        return m_slots[actor] - 1;
    }

    void add_ref(OpId id, Column counter, Column actor)
    {
        m_columns[counter].add(id.counter);
        // A counter of 0 writes actor 0 without calling slot, so such a reference neither reads
        // m_change_actors nor adds an actor to the table.
        m_columns[actor].add(id.counter == 0 ? 0 : slot(m_change_actors[id.actor]));
    }

    void add_string(std::string_view text, Column length, std::vector<std::uint8_t>& bytes)
    {
        // Text goes into the raw buffer back to back; only the length column marks where each
        // piece ends.
        m_columns[length].add(text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
    }

    void add_value(NewValue const& value)
    {
        if (auto const* kind = std::get_if<ObjKind>(&value)) {
            m_columns[ValueTag].add(
                static_cast<std::uint64_t>(ValueCode::NewObject) + static_cast<std::uint64_t>(*kind));
            return;
        }
        auto const& scalar = std::get<Scalar>(value);
        if (auto const* text = std::get_if<std::string>(&scalar)) {
            m_columns[ValueTag].add(static_cast<std::uint64_t>(ValueCode::String));
            add_string(*text, StringLength, m_strings);
        } else if (auto const* number = std::get_if<std::int64_t>(&scalar)) {
            m_columns[ValueTag].add(static_cast<std::uint64_t>(ValueCode::Int));
            // Signed and unsigned integers share ValueInt and only the tag tells them apart; a
            // negative number is stored as its 64-bit pattern, so -1 becomes 2^64 - 1.
            m_columns[ValueInt].add(static_cast<std::uint64_t>(*number));
        } else if (auto const* number = std::get_if<std::uint64_t>(&scalar)) {
            m_columns[ValueTag].add(static_cast<std::uint64_t>(ValueCode::Uint));
            m_columns[ValueInt].add(*number);
        } else {
            m_columns[ValueTag].add(
                static_cast<std::uint64_t>(std::get<bool>(scalar) ? ValueCode::True : ValueCode::False));
        }
    }

    void add_op_head(OpCode code, OpId object)
    {
        m_columns[OpTag].add(static_cast<std::uint64_t>(code));
        add_ref(object, ObjectCounter, ObjectActor);
    }

    void add_op(Put const& put)
    {
        add_op_head(OpCode::Put, put.object);
        add_string(put.key, KeyLength, m_keys);
        m_columns[PredCount].add(put.pred.size());
        for (OpId pred : put.pred)
            add_ref(pred, PredCounter, PredActor);
        add_value(put.value);
    }

    void add_op(Insert const& insert)
    {
        add_op_head(OpCode::Insert, insert.object);
        add_ref(insert.after, AfterCounter, AfterActor);
        add_value(insert.value);
    }

    void add_op(InsertText const& insert)
    {
        add_op_head(OpCode::InsertText, insert.object);
        add_ref(insert.after, AfterCounter, AfterActor);
        add_string(insert.text, StringLength, m_strings);
    }

    void add_op(Delete const& erase)
    {
        add_op_head(OpCode::Delete, erase.object);
        m_columns[RunCount].add(erase.elements.size());
        for (auto const& run : erase.elements) {
            add_ref(run.first, RunCounter, RunActor);
            m_columns[RunLength].add(run.length);
        }
    }

    Document::Impl const& m_doc;
    std::array<IntColumnWriter, INT_COLUMNS> m_columns;
    std::vector<std::uint8_t> m_keys;
    // Shared by string values and inserted text, whose lengths both go to StringLength in op
    // order.
    std::vector<std::uint8_t> m_strings;
    /// Snapshot actor slot + 1 by document actor index; 0 until first used.
    std::vector<std::uint32_t> m_slots;
    std::vector<ActorId> m_actors;
    /// The document actor indices of the change being written, its own first.
    std::vector<std::uint32_t> m_change_actors;
};

} // namespace

std::vector<std::uint8_t> encode_snapshot(Document const& doc)
{
    auto const& impl = DocumentAccess::of(doc);
    SnapshotWriter writer(impl);
    // add_change computes dependency distances as index minus dep, which needs each dependency to
    // come earlier in history.
    for (std::size_t index = 0; index < impl.history.size(); ++index)
        writer.add_change(index);
    return writer.finish(doc.heads());
}

} // namespace vesk_doc
