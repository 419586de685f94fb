#pragma once

// The elements of a list or a text in document order, tombstones included.
//
// How it works:
// 1. Elements sit in chunks of at most CHUNK_CAPACITY, linked in document order; a chunk that
//    outgrows the capacity is split.
// 2. An id map finds the chunk holding an element by its op id. For positions, a Fenwick tree
//    over the chunks' visible counts finds the chunk holding the n-th visible element; it is
//    rebuilt only when a position is asked after chunks were split, so a bulk load never pays
//    for it.
// 3. A new element goes right after its reference element, past every following element with a
//    greater op id (the RGA rule). Concurrent inserts at one place end up in descending op id
//    order, and because each typed character refers to the one before it, a run typed by one
//    writer stays in one piece: two writers typing at the same place never interleave.

#include <cstdint>
#include <vector>

#include "actor_table.hpp"
#include "fenwick.hpp"
#include "id_map.hpp"
#include "vesk_doc/change.hpp"

namespace vesk_doc {

class Sequence {
public:
    struct Element {
        std::uint64_t counter = 0;
        std::uint32_t actor : 31 = 0;
        std::uint32_t deleted : 1 = 0;
        /// The character of a text, or the index of a list's value.
        std::uint32_t payload = 0;

        OpId id() const { return { counter, actor }; }
    };

    std::size_t visible_length() const { return m_visible; }
    bool contains(OpId id) const { return m_chunk_of.find(id).has_value(); }

    /// The visible element at index (< visible_length()).
    Element const& visible_at(std::size_t index) const;

    /// Inserts `count` elements with ids first, first+1, ... each after the one before, the
    /// first after `after` (counter 0: the start); element k holds payload(k), asked in order.
    /// `after` must be an element of this sequence.
    template <class Payload>
    void insert(OpId after, OpId first, std::size_t count, Payload&& payload, ActorTable const& actors)
    {
        if (count == 0)
            return;
        Place place = open_gap(after, first, count, actors);
        Element* gap = &m_chunks[place.chunk].elements[place.offset];
        for (std::size_t index = 0; index < count; ++index)
            gap[index] = Element { first.counter + index, first.actor, 0, payload(index) };
        close_gap(place, count);
    }

    /// Marks an element of this sequence deleted.
    void erase(OpId id);

    /// The ids of the visible elements [index, index + count), as runs of consecutive counters.
    std::vector<ElementRun> visible_runs(std::size_t index, std::size_t count) const;

    template <class Visit> void for_each_visible(Visit&& visit) const
    {
        for (std::uint32_t chunk = m_first; chunk != NONE; chunk = m_chunks[chunk].next)
            for (Element const& element : m_chunks[chunk].elements)
                if (!element.deleted)
                    visit(element);
    }

private:
    static constexpr std::size_t CHUNK_CAPACITY = 128;
    static constexpr std::uint32_t NONE = UINT32_MAX;

    struct Chunk {
        std::vector<Element> elements;
        std::uint64_t visible = 0;
        std::uint32_t next = NONE;
    };

    struct Place {
        std::uint32_t chunk = NONE;
        std::size_t offset = 0;
    };

    Place locate(OpId id) const;
    Place locate_visible(std::size_t index) const;
    Place insertion_place(OpId after, OpId first, ActorTable const& actors) const;
    /// Makes room for count elements where the RGA rule puts them.
    Place open_gap(OpId after, OpId first, std::size_t count, ActorTable const& actors);
    /// Indexes and counts the elements just written into the gap.
    void close_gap(Place place, std::size_t count);
    void count_visible(std::uint32_t chunk, std::int64_t delta);
    void split(std::uint32_t chunk);
    /// Brings the chunk order and the Fenwick tree up to date after splits.
    void refresh_order() const;

    std::vector<Chunk> m_chunks;
    std::uint32_t m_first = NONE;
    IdMap m_chunk_of;
    std::size_t m_visible = 0;
    /// Where the last located element was: typing and loading mostly refer to the element just
    /// inserted, which makes the id map and the chunk scan unnecessary.
    mutable Place m_recent;

    // The order index for positions, valid unless m_order_stale.
    mutable bool m_order_stale = false;
    mutable std::vector<std::uint32_t> m_order;
    mutable std::vector<std::uint32_t> m_position_of;
    mutable Fenwick m_visible_sums;
};

} // namespace vesk_doc
