/*
 * Keeps every applied change as a fixed-size Record in 1024-record chunks, plus a byte string
 * packed into 1 MiB blocks: seq, start_op, the count and indices of other actors as ULEB varints,
 * then the ops section. Dependencies of all changes share one m_deps array, sliced by each
 * record's deps_begin and deps_count. add writes all three, updates the per-actor log and the
 * heads, and indexes the hash unless deferring. Hashes sit in a linear-probing table kept at most
 * half full, holding index + 1 and a fingerprint. encode reads the stored bytes back through
 * details and maps indices to hashes and actor ids.
 */
#include "history.hpp"

#include <algorithm>
#include <cstring>

#include "actor_table.hpp"
#include "byte_io.hpp"
#include "change_layout.hpp"

namespace vesk_doc {

namespace {

// Reads the hash's first 8 bytes as one integer and keeps the low bits; the mask is table size −
// 1, so sizes must be powers of two. Size 64 gives mask 63, the low 6 bits.
std::size_t hash_slot(ChangeHash const& hash, std::size_t mask)
{
    std::uint64_t value = 0;
    std::memcpy(&value, hash.bytes.data(), sizeof value);
    return static_cast<std::size_t>(value) & mask;
}

// Reads bytes 8 to 11, apart from the bytes hash_slot uses, so a match here is separate evidence
// before the full hash is compared.
std::uint32_t fingerprint(ChangeHash const& hash)
{
    std::uint32_t value = 0;
    std::memcpy(&value, hash.bytes.data() + 8, sizeof value);
    return value;
}

} // namespace

std::span<std::uint8_t const> History::stored_bytes(std::size_t index) const
{
    Record const& record = (*this)[index];
    // The length covers the varint prefix as well as the ops section.
    return { m_blocks[record.block].get() + record.offset, record.length };
}

History::Details History::details(std::size_t index) const
{
    auto stored = stored_bytes(index);
    ByteReader in(stored);
    Details details;
    // Reads in the order add wrote: seq, start_op, count, then each other-actor index.
    details.seq = in.uleb();
    details.start_op = in.uleb();
    details.others.resize(in.count());
    for (auto& other : details.others)
        other = static_cast<std::uint32_t>(in.uleb());
    // A view into a block; blocks are never freed, so it stays valid while the History lives.
    details.ops_section = stored.subspan(in.position());
    return details;
}

std::vector<std::uint8_t> History::encode(std::size_t index, ActorTable const& actors) const
{
    Details parts = details(index);
    std::vector<ChangeHash> dep_hashes;
    for (std::uint32_t dep : deps(index))
        dep_hashes.push_back((*this)[dep].hash);
    std::vector<ActorId> others;
    for (std::uint32_t other : parts.others)
        others.push_back(actors[other]);
    // Sized exactly: the header, then the ops section copied right after where the header ends.
    std::vector<std::uint8_t> bytes(change_header_size(parts.seq, parts.start_op, dep_hashes.size(), others.size())
        + parts.ops_section.size());
    std::uint8_t* out = write_change_header(
        bytes.data(), actors[(*this)[index].actor], parts.seq, parts.start_op, dep_hashes, others);
    std::memcpy(out, parts.ops_section.data(), parts.ops_section.size());
    return bytes;
}

std::span<std::uint32_t const> History::deps(std::size_t index) const
{
    Record const& record = (*this)[index];
    return { m_deps.data() + record.deps_begin, record.deps_count };
}

std::optional<std::uint32_t> History::find_indexed(ChangeHash const& hash) const
{
    // find only calls this with a non-empty table, so the mask is valid.
    std::size_t mask = m_by_hash.size() - 1;
    std::uint32_t wanted = fingerprint(hash);
    // Ends, because the table is never more than half full and always has a free slot.
    for (std::size_t slot = hash_slot(hash, mask);; slot = (slot + 1) & mask) {
        HashSlot const& entry = m_by_hash[slot];
        // Entries are never removed, so a free slot ends the chain: the hash is not indexed.
        if (entry.change == 0)
            return std::nullopt;
        // The fingerprint check avoids loading the record for most colliding slots; change holds
        // index + 1.
        if (entry.fingerprint == wanted && (*this)[entry.change - 1].hash == hash)
            return entry.change - 1;
    }
}

std::uint64_t History::last_seq(std::uint32_t actor) const
{
    return actor < m_actors.size() ? m_actors[actor].last_seq : 0;
}

std::uint64_t History::max_op(std::uint32_t actor) const
{
    return actor < m_actors.size() ? m_actors[actor].max_op : 0;
}

void History::add(NewChange const& change)
{
    // A chunk is added when the index reaches capacity. With one chunk, index 1024 adds a second
    // and lands at [1][0].
    auto index = static_cast<std::uint32_t>(m_size);
    if (index == m_records.size() * RECORDS_PER_CHUNK)
        m_records.push_back(std::make_unique<Record[]>(RECORDS_PER_CHUNK));
    Record& record = m_records[index / RECORDS_PER_CHUNK][index % RECORDS_PER_CHUNK];
    record.hash = change.hash;
    record.actor = change.actor;
    // Taken before the deps are appended below, so it points at this change's first dependency.
    record.deps_begin = static_cast<std::uint32_t>(m_deps.size());
    record.deps_count = static_cast<std::uint32_t>(change.deps.size());

    // Computed first so allocate_bytes reserves exactly what the put_uleb calls below write; the
    // two must stay in step.
    std::size_t prefix_size = uleb_size(change.seq) + uleb_size(change.start_op) + uleb_size(change.others.size());
    for (std::uint32_t other : change.others)
        prefix_size += uleb_size(other);
    std::uint8_t* out = allocate_bytes(prefix_size + change.ops_section.size(), record);
    out = put_uleb(out, change.seq);
    out = put_uleb(out, change.start_op);
    out = put_uleb(out, change.others.size());
    for (std::uint32_t other : change.others)
        out = put_uleb(out, other);
    // An empty span may have a null data pointer, and memcpy on null is undefined even for size 0.
    if (!change.ops_section.empty())
        std::memcpy(out, change.ops_section.data(), change.ops_section.size());

    m_deps.insert(m_deps.end(), change.deps.begin(), change.deps.end());
    // Counted before indexing: index_deferred and index_hash work up to m_size.
    ++m_size;
    if (!m_deferring)
        index_deferred();

    if (change.actor >= m_actors.size())
        m_actors.resize(change.actor + 1);
    // Set to this seq, not the greater of the two as max_op is.
    m_actors[change.actor].last_seq = change.seq;
    m_actors[change.actor].max_op = std::max(m_actors[change.actor].max_op, change.max_op);

    auto const& deps = change.deps;
    // Heads this change depends on stop being heads. Heads {3,5} plus change 6 depending on 5
    // gives {3,6}.
    std::erase_if(m_heads, [&](std::uint32_t head) { return std::find(deps.begin(), deps.end(), head) != deps.end(); });
    m_heads.push_back(index);
}

void History::reserve(std::size_t count)
{
    m_deps.reserve(m_deps.size() + count);
    // Reserves only chunk pointers: 3000 more from 0 gives 3000/1024+1 = 3.
    m_records.reserve((m_size + count) / RECORDS_PER_CHUNK + 1);
}

std::vector<bool> History::ancestors(std::span<std::uint32_t const> roots) const
{
    // Roots and dependencies must be below m_size.
    std::vector<bool> reached(m_size, false);
    std::vector<std::uint32_t> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        std::uint32_t change = stack.back();
        stack.pop_back();
        // A change reached by several paths can be pushed more than once; this skips repeats. The
        // explicit stack avoids recursion depth on long histories.
        if (reached[change])
            continue;
        reached[change] = true;
        for (std::uint32_t dep : deps(change))
            if (!reached[dep])
                stack.push_back(dep);
    }
    return reached;
}

std::uint8_t* History::allocate_bytes(std::size_t size, Record& record)
{
    // Written as a subtraction because m_block_used never exceeds BLOCK_SIZE. It starts at
    // BLOCK_SIZE, so the first call opens a block.
    if (size > BLOCK_SIZE - m_block_used) {
        // An oversized change gets a block of its own, and the next change a fresh one.
        m_blocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(std::max(BLOCK_SIZE, size)));
        m_block_used = 0;
    }
    record.block = static_cast<std::uint32_t>(m_blocks.size() - 1);
    record.offset = static_cast<std::uint32_t>(m_block_used);
    record.length = static_cast<std::uint32_t>(size);
    std::uint8_t* out = m_blocks.back().get() + m_block_used;
    // Marks an oversized block full. A 3 MiB change gets a 3 MiB block, and the next change opens
    // a new one.
    m_block_used = size > BLOCK_SIZE ? BLOCK_SIZE : m_block_used + size;
    return out;
}

void History::index_deferred()
{
    m_deferring = false;
    if (m_indexed == m_size)
        return;
    // index_hash sizes the table for all of m_size, so the loop below places directly with this
    // mask and never grows.
    index_hash(static_cast<std::uint32_t>(m_indexed++)); // sizes the table for all of them
    // Slots are random: asking for each a few rounds ahead hides most of the memory latency.
    constexpr std::size_t AHEAD = 16;
    std::size_t mask = m_by_hash.size() - 1;
    for (; m_indexed < m_size; ++m_indexed) {
        // The second argument asks for write intent, since place_hash writes the slot.
        if (m_indexed + AHEAD < m_size)
            __builtin_prefetch(&m_by_hash[hash_slot((*this)[m_indexed + AHEAD].hash, mask)], 1);
        place_hash({ static_cast<std::uint32_t>(m_indexed) + 1, fingerprint((*this)[m_indexed].hash) });
    }
}

void History::index_hash(std::uint32_t change)
{
    // Grows to at least twice the count. With 100 changes and 128 slots, 200 > 128, so 64 doubles
    // to 256.
    if (m_size * 2 > m_by_hash.size()) {
        std::size_t size = 64;
        while (size < m_size * 2)
            size *= 2;
        // Slots depend on the mask, so every entry is placed again.
        std::vector<HashSlot> old = std::move(m_by_hash);
        m_by_hash.assign(size, HashSlot {});
        for (HashSlot const& entry : old)
            if (entry.change != 0)
                place_hash(entry);
    }
    place_hash({ change + 1, fingerprint((*this)[change].hash) });
}

void History::place_hash(HashSlot const& entry)
{
    std::size_t mask = m_by_hash.size() - 1;
    std::size_t slot = hash_slot((*this)[entry.change - 1].hash, mask);
    // No duplicate check: a change indexed twice would fill two slots.
    while (m_by_hash[slot].change != 0)
        slot = (slot + 1) & mask;
    m_by_hash[slot] = entry;
}

} // namespace vesk_doc
