#include "sequence.hpp"

#include <algorithm>

namespace vesk_doc {

Sequence::Element const& Sequence::visible_at(std::size_t index) const
{
    Place place = locate_visible(index);
    return chunk_at(place.position).elements[place.offset];
}

Sequence::Place Sequence::locate(OpId id) const
{
    auto matches = [&](Element const& element) { return element.counter == id.counter && element.actor == id.actor; };
    if (m_recent.position < m_order.size()) {
        auto const& elements = chunk_at(m_recent.position).elements;
        for (std::size_t offset = m_recent.offset; offset < elements.size() && offset < m_recent.offset + 2; ++offset)
            if (matches(elements[offset]))
                return m_recent = { m_recent.position, offset };
    }
    Chunk const& chunk = m_chunks[*m_chunk_of.find(id)];
    auto it = std::find_if(chunk.elements.begin(), chunk.elements.end(), matches);
    return m_recent = { chunk.position, static_cast<std::size_t>(it - chunk.elements.begin()) };
}

Sequence::Place Sequence::locate_visible(std::size_t index) const
{
    auto [position, before] = m_visible_sums.find(index);
    std::size_t wanted = index - before;
    auto const& elements = chunk_at(position).elements;
    for (std::size_t offset = 0;; ++offset) {
        if (elements[offset].deleted)
            continue;
        if (wanted == 0)
            return { position, offset };
        --wanted;
    }
}

Sequence::Place Sequence::insertion_place(OpId after, OpId first, ActorTable const& actors) const
{
    Place place;
    if (after.counter != 0) {
        place = locate(after);
        ++place.offset;
    }
    // Skip what sorts before the new element: later siblings with greater ids and their
    // descendants, whose ids are greater still.
    while (place.position < m_order.size()) {
        auto const& elements = chunk_at(place.position).elements;
        if (place.offset == elements.size()) {
            if (place.position + 1 == m_order.size())
                break;
            place = { place.position + 1, 0 };
            continue;
        }
        if (!actors.less(first, elements[place.offset].id()))
            break;
        ++place.offset;
    }
    return place;
}

Sequence::Place Sequence::open_gap(OpId after, OpId first, std::size_t count, ActorTable const& actors)
{
    if (m_order.empty()) {
        m_chunks.emplace_back();
        m_order.push_back(0);
        m_visible_sums.assign({ 0 });
    }
    Place place = insertion_place(after, first, actors);
    auto& elements = m_chunks[m_order[place.position]].elements;
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(place.offset), count, Element {});
    return place;
}

void Sequence::close_gap(Place place, std::size_t count)
{
    std::uint32_t chunk_id = m_order[place.position];
    Chunk& chunk = m_chunks[chunk_id];
    for (std::size_t index = 0; index < count; ++index)
        m_chunk_of.set(chunk.elements[place.offset + index].id(), chunk_id);
    chunk.visible += count;
    m_visible += count;
    m_visible_sums.add(place.position, static_cast<std::int64_t>(count));
    if (chunk.elements.size() > CHUNK_CAPACITY)
        split(place.position);
}

void Sequence::erase(OpId id)
{
    Place place = locate(id);
    Chunk& chunk = m_chunks[m_order[place.position]];
    Element& element = chunk.elements[place.offset];
    if (element.deleted)
        return;
    element.deleted = 1;
    --chunk.visible;
    --m_visible;
    m_visible_sums.add(place.position, -1);
}

std::vector<ElementRun> Sequence::visible_runs(std::size_t index, std::size_t count) const
{
    std::vector<ElementRun> runs;
    if (count == 0)
        return runs;
    Place place = locate_visible(index);
    while (count > 0) {
        auto const& elements = chunk_at(place.position).elements;
        for (; place.offset < elements.size() && count > 0; ++place.offset) {
            Element const& element = elements[place.offset];
            if (element.deleted)
                continue;
            --count;
            if (!runs.empty() && runs.back().first.actor == element.actor
                && runs.back().first.counter + runs.back().length == element.counter)
                ++runs.back().length;
            else
                runs.push_back({ element.id(), 1 });
        }
        place = { place.position + 1, 0 };
    }
    return runs;
}

void Sequence::split(std::size_t position)
{
    std::uint32_t chunk_id = m_order[position];
    std::vector<Element> elements = std::move(m_chunks[chunk_id].elements);
    // Pieces three quarters full: room for typing without splitting again at once.
    std::size_t target = CHUNK_CAPACITY * 3 / 4;
    std::size_t pieces = (elements.size() + target - 1) / target;
    std::vector<std::uint32_t> ids { chunk_id };
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        ids.push_back(static_cast<std::uint32_t>(m_chunks.size()));
        m_chunks.emplace_back();
    }
    m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(position) + 1, ids.begin() + 1, ids.end());
    std::size_t begin = 0;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        std::size_t end = elements.size() * (piece + 1) / pieces;
        Chunk& chunk = m_chunks[ids[piece]];
        chunk.elements.reserve(CHUNK_CAPACITY + 1);
        chunk.elements.assign(elements.begin() + static_cast<std::ptrdiff_t>(begin),
            elements.begin() + static_cast<std::ptrdiff_t>(end));
        chunk.visible = 0;
        for (Element const& element : chunk.elements) {
            chunk.visible += element.deleted ? 0 : 1;
            if (piece > 0)
                m_chunk_of.set(element.id(), ids[piece]);
        }
        begin = end;
    }
    rebuild_positions(position);
}

void Sequence::rebuild_positions(std::size_t from)
{
    std::vector<std::uint64_t> counts(m_order.size());
    for (std::size_t position = 0; position < m_order.size(); ++position) {
        Chunk& chunk = m_chunks[m_order[position]];
        if (position >= from)
            chunk.position = position;
        counts[position] = chunk.visible;
    }
    m_visible_sums.assign(counts);
}

} // namespace vesk_doc
