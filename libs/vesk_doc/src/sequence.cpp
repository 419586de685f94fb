/*
 * Implements the chunked sequence. An insert runs `open_gap` (find the RGA place and make room),
 * then the caller fills the gap, then `close_gap` indexes the new ids, counts them and splits an
 * oversized chunk. Erasing only marks tombstones. Positional lookups first call `refresh_order`,
 * which rebuilds the chunk order and the Fenwick sums after a split; between splits,
 * `count_visible` keeps the tree current. `m_recent` caches the last place `locate` returned.
 */
#include "sequence.hpp"

#include <algorithm>

namespace vesk_doc {

namespace {

std::uint64_t visible_count(std::vector<Sequence::Element> const& elements)
{
    return static_cast<std::uint64_t>(std::count_if(
        elements.begin(), elements.end(), [](Sequence::Element const& element) { return !element.deleted; }));
}

} // namespace

Sequence::Element const& Sequence::visible_at(std::size_t index) const
{
    Place place = locate_visible(index);
    return m_chunks[place.chunk].elements[place.offset];
}

// The fast path tries the cached element and the one after it: an element inserted right after the
// cached one sits at offset + 1.
Sequence::Place Sequence::locate(OpId id) const
{
    auto matches = [&](Element const& element) { return element.counter == id.counter && element.actor == id.actor; };
    if (m_recent.chunk != NONE) {
        auto const& elements = m_chunks[m_recent.chunk].elements;
        for (std::size_t offset = m_recent.offset; offset < elements.size() && offset < m_recent.offset + 2; ++offset)
            if (matches(elements[offset]))
                return m_recent = { m_recent.chunk, offset };
    }
    // Precondition: `id` is in this sequence, since the lookup result is dereferenced directly.
    std::uint32_t chunk = *m_chunk_of.find(id);
    auto const& elements = m_chunks[chunk].elements;
    auto it = std::find_if(elements.begin(), elements.end(), matches);
    return m_recent = { chunk, static_cast<std::size_t>(it - elements.begin()) };
}

// The tree gives the chunk's position and the visible count before it. With visible counts 3 and
// 4, index 5 gives before 3 and wanted 2: the third visible element of the second chunk.
Sequence::Place Sequence::locate_visible(std::size_t index) const
{
    refresh_order();
    auto [position, before] = m_visible_sums.find(index);
    std::uint32_t chunk = m_order[position];
    std::size_t wanted = index - before;
    auto const& elements = m_chunks[chunk].elements;
    for (std::size_t offset = 0;; ++offset) {
        if (elements[offset].deleted)
            continue;
        if (wanted == 0)
            return { chunk, offset };
        --wanted;
    }
}

Sequence::Place Sequence::insertion_place(OpId after, OpId first, ActorTable const& actors) const
{
    Place place { m_first, 0 };
    // Counter 0 means "at the start", so the search begins at the first chunk's offset 0.
    if (after.counter != 0) {
        place = locate(after);
        ++place.offset;
    }
    // Skip what sorts before the new element: later siblings with greater ids and their
    // descendants, whose ids are greater still.
    for (;;) {
        auto const& chunk = m_chunks[place.chunk];
        if (place.offset == chunk.elements.size()) {
            if (chunk.next == NONE)
                return place;
            place = { chunk.next, 0 };
            continue;
        }
        if (!actors.less(first, chunk.elements[place.offset].id()))
            return place;
        ++place.offset;
    }
}

Sequence::Place Sequence::open_gap(OpId after, OpId first, std::size_t count, ActorTable const& actors)
{
    // The first insert into an empty sequence creates its only chunk; marking the order stale puts
    // that chunk into the position index.
    if (m_first == NONE) {
        m_chunks.emplace_back();
        m_first = 0;
        m_order_stale = true;
    }
    Place place = insertion_place(after, first, actors);
    auto& elements = m_chunks[place.chunk].elements;
    // Default elements hold the room; the chunk may exceed `CHUNK_CAPACITY` until `close_gap`
    // splits it, after the caller has filled the gap.
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(place.offset), count, Element {});
    return place;
}

void Sequence::close_gap(Place place, std::size_t count)
{
    Chunk& chunk = m_chunks[place.chunk];
    for (std::size_t index = 0; index < count; ++index)
        m_chunk_of.set(chunk.elements[place.offset + index].id(), place.chunk);
    m_visible += count;
    count_visible(place.chunk, static_cast<std::int64_t>(count));
    if (chunk.elements.size() > CHUNK_CAPACITY)
        split(place.chunk);
}

// Erasing twice leaves the counts alone. The tombstone stays, so later inserts can still refer to
// it.
void Sequence::erase(OpId id)
{
    Place place = locate(id);
    Element& element = m_chunks[place.chunk].elements[place.offset];
    if (element.deleted)
        return;
    element.deleted = 1;
    --m_visible;
    count_visible(place.chunk, -1);
}

void Sequence::count_visible(std::uint32_t chunk, std::int64_t delta)
{
    // A negative delta wraps around in the cast, and unsigned addition then subtracts it: -1
    // becomes `UINT64_MAX`, so the sum goes down by one.
    m_chunks[chunk].visible += static_cast<std::uint64_t>(delta);
    if (!m_order_stale)
        m_visible_sums.add(m_position_of[chunk], delta);
}

// `index + count` must not exceed `visible_length()`. Same-actor consecutive counters merge: ids
// 5, 6 and 9 of one actor give runs (5, length 2) and (9, length 1).
std::vector<ElementRun> Sequence::visible_runs(std::size_t index, std::size_t count) const
{
    std::vector<ElementRun> runs;
    if (count == 0)
        return runs;
    Place place = locate_visible(index);
    while (count > 0) {
        auto const& chunk = m_chunks[place.chunk];
        for (; place.offset < chunk.elements.size() && count > 0; ++place.offset) {
            Element const& element = chunk.elements[place.offset];
            if (element.deleted)
                continue;
            --count;
            if (!runs.empty() && runs.back().first.actor == element.actor
                && runs.back().first.counter + runs.back().length == element.counter)
                ++runs.back().length;
            else
                runs.push_back({ element.id(), 1 });
        }
        place = { chunk.next, 0 };
    }
    return runs;
}

// For example, 129 elements with a target of 96 give 2 pieces: the new chunk takes elements 64 to
// 128, and the first keeps 64.
void Sequence::split(std::uint32_t chunk_id)
{
    // Pieces three quarters full: room for typing without splitting again at once. The first
    // piece stays in its chunk; the others are copied to new ones.
    std::size_t size = m_chunks[chunk_id].elements.size();
    std::size_t target = CHUNK_CAPACITY * 3 / 4;
    std::size_t pieces = (size + target - 1) / target;
    std::uint32_t after_last = m_chunks[chunk_id].next;
    std::uint32_t previous = chunk_id;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        auto piece_id = static_cast<std::uint32_t>(m_chunks.size());
        m_chunks.emplace_back();
        // Taken after `emplace_back`, because growing `m_chunks` can move the chunks and
        // invalidate earlier references.
        auto const& source = m_chunks[chunk_id].elements;
        Chunk& chunk = m_chunks.back();
        chunk.elements.reserve(CHUNK_CAPACITY + 1);
        chunk.elements.assign(source.begin() + static_cast<std::ptrdiff_t>(size * piece / pieces),
            source.begin() + static_cast<std::ptrdiff_t>(size * (piece + 1) / pieces));
        chunk.visible = visible_count(chunk.elements);
        for (Element const& element : chunk.elements)
            m_chunk_of.set(element.id(), piece_id);
        m_chunks[previous].next = piece_id;
        previous = piece_id;
    }
    m_chunks[previous].next = after_last;
    Chunk& first = m_chunks[chunk_id];
    first.elements.resize(size / pieces);
    if (first.elements.capacity() > 2 * (CHUNK_CAPACITY + 1)) {
        // A long insert grew it: give the memory back.
        std::vector<Element> kept;
        kept.reserve(CHUNK_CAPACITY + 1);
        kept.assign(first.elements.begin(), first.elements.end());
        first.elements.swap(kept);
    }
    first.visible = visible_count(first.elements);
    // Offsets moved and new chunks are missing from the tree, so both the cache and the position
    // index are dropped.
    m_recent = {};
    m_order_stale = true;
}

// Walks the linked chunks in document order and rebuilds the position of each chunk and the
// Fenwick sums from the chunks' own visible counts.
void Sequence::refresh_order() const
{
    if (!m_order_stale)
        return;
    m_order.clear();
    m_position_of.resize(m_chunks.size());
    std::vector<std::uint64_t> counts;
    for (std::uint32_t chunk = m_first; chunk != NONE; chunk = m_chunks[chunk].next) {
        m_position_of[chunk] = static_cast<std::uint32_t>(m_order.size());
        m_order.push_back(chunk);
        counts.push_back(m_chunks[chunk].visible);
    }
    m_visible_sums.assign(counts);
    m_order_stale = false;
}

} // namespace vesk_doc
