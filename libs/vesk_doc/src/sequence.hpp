#pragma once

// The elements of a list or a text in document order, tombstones included.
//
// How it works:
// 1. Elements sit in chunks of at most CHUNK_CAPACITY, kept in document order; a chunk that
//    outgrows the capacity is split.
// 2. A Fenwick tree over the chunks' visible counts finds the chunk holding the n-th visible
//    element; an id map finds the chunk holding an element by its op id.
// 3. A new element goes right after its reference element, past every following element with a
//    greater op id (the RGA rule). Concurrent inserts at one place end up in descending op id
//    order, and because each typed character refers to the one before it, a run typed by one
//    writer stays in one piece: two writers typing at the same place never interleave.

#include <cstdint>
#include <span>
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
    template<class Payload>
    void insert(OpId after, OpId first, std::size_t count, Payload&& payload, ActorTable const& actors)
    {
        if (count == 0)
            return;
        Place place = open_gap(after, first, count, actors);
        Element* gap = &m_chunks[m_order[place.position]].elements[place.offset];
        for (std::size_t index = 0; index < count; ++index)
            gap[index] = Element { first.counter + index, first.actor, 0, payload(index) };
        close_gap(place, count);
    }

    /// Marks an element of this sequence deleted.
    void erase(OpId id);

    /// The ids of the visible elements [index, index + count), as runs of consecutive counters.
    std::vector<ElementRun> visible_runs(std::size_t index, std::size_t count) const;

    template<class Visit>
    void for_each_visible(Visit&& visit) const
    {
        for (auto chunk_id : m_order)
            for (Element const& element : m_chunks[chunk_id].elements)
                if (!element.deleted)
                    visit(element);
    }

private:
    static constexpr std::size_t CHUNK_CAPACITY = 128;

    struct Chunk {
        std::vector<Element> elements;
        std::uint64_t visible = 0;
        /// Index in m_order.
        std::size_t position = 0;
    };

    /// An element position: chunk index in document order, offset in the chunk.
    struct Place {
        std::size_t position = 0;
        std::size_t offset = 0;
    };

    Place locate(OpId id) const;
    Place locate_visible(std::size_t index) const;
    Place insertion_place(OpId after, OpId first, ActorTable const& actors) const;
    /// Makes room for count elements where the RGA rule puts them.
    Place open_gap(OpId after, OpId first, std::size_t count, ActorTable const& actors);
    /// Indexes and counts the elements just written into the gap.
    void close_gap(Place place, std::size_t count);
    Chunk const& chunk_at(std::size_t position) const { return m_chunks[m_order[position]]; }
    void split(std::size_t position);
    void rebuild_positions(std::size_t from);

    std::vector<Chunk> m_chunks;
    std::vector<std::uint32_t> m_order;
    /// Where the last located element was: typing and loading mostly refer to the element just
    /// inserted, which makes the id map and the chunk scan unnecessary.
    mutable Place m_recent;
    Fenwick m_visible_sums;
    IdMap m_chunk_of;
    std::size_t m_visible = 0;
};

} // namespace vesk_doc
