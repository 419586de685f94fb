#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vesk_doc/change.hpp"

namespace vesk_doc {

/// Op id to a 32-bit value. A text holds one entry per character ever typed, and one writer's
/// characters have neighbouring counters, so values sit in pages of 64 consecutive counters of
/// one actor: typing, loading and merging touch one page after another instead of scattering
/// over a hash table. Pages are found by open addressing on (actor, counter / 64).
class IdMap {
public:
    std::optional<std::uint32_t> find(OpId id) const
    {
        std::uint32_t const* page = find_page(id);
        if (!page || page[id.counter % PAGE_SIZE] == 0)
            return std::nullopt;
        return page[id.counter % PAGE_SIZE] - 1;
    }

    void set(OpId id, std::uint32_t value)
    {
        std::uint32_t* page = find_page(id);
        if (!page)
            page = add_page(id);
        page[id.counter % PAGE_SIZE] = value + 1;
    }

private:
    static constexpr std::uint64_t PAGE_SIZE = 64;

    struct Slot {
        std::uint64_t page_number = 0;
        std::uint32_t actor = 0;
        /// Index into m_pages + 1; 0 marks a free slot.
        std::uint32_t page = 0;
    };

    std::size_t slot_of(std::uint64_t page_number, std::uint32_t actor) const
    {
        std::uint64_t key = (page_number * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t(actor) * 0xC2B2AE3D27D4EB4FULL);
        return static_cast<std::size_t>(key ^ (key >> 29)) & (m_slots.size() - 1);
    }

    std::uint32_t* find_page(OpId id) const
    {
        std::uint64_t page_number = id.counter / PAGE_SIZE;
        if (m_recent.page != 0 && m_recent.page_number == page_number && m_recent.actor == id.actor)
            return page_data(m_recent.page);
        if (m_slots.empty())
            return nullptr;
        for (std::size_t index = slot_of(page_number, id.actor);; index = (index + 1) & (m_slots.size() - 1)) {
            Slot const& slot = m_slots[index];
            if (slot.page == 0)
                return nullptr;
            if (slot.page_number == page_number && slot.actor == id.actor) {
                m_recent = slot;
                return page_data(slot.page);
            }
        }
    }

    std::uint32_t* page_data(std::uint32_t page) const { return const_cast<std::uint32_t*>(m_pages[page - 1].data()); }

    std::uint32_t* add_page(OpId id)
    {
        if ((m_pages.size() + 1) * 2 > m_slots.size())
            grow();
        m_pages.emplace_back();
        place({ id.counter / PAGE_SIZE, id.actor, static_cast<std::uint32_t>(m_pages.size()) });
        return m_pages.back().data();
    }

    void place(Slot const& slot)
    {
        std::size_t index = slot_of(slot.page_number, slot.actor);
        while (m_slots[index].page != 0)
            index = (index + 1) & (m_slots.size() - 1);
        m_slots[index] = slot;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot {});
        for (Slot const& slot : old)
            if (slot.page != 0)
                place(slot);
    }

    std::vector<Slot> m_slots;
    std::vector<std::array<std::uint32_t, PAGE_SIZE>> m_pages;
    /// The page used last: neighbouring ids come one after another.
    mutable Slot m_recent;
};

} // namespace vesk_doc
