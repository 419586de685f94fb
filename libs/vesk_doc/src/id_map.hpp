#pragma once

#include <cstdint>
#include <vector>

#include "vesk_doc/change.hpp"

namespace vesk_doc {

/// Op id to a 32-bit value, open addressing with linear probing. Counter 0 marks a free slot,
/// so it never holds the root or the sequence start. Kept flat because a text holds one entry
/// per character ever typed.
class IdMap {
public:
    std::uint32_t const* find(OpId id) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t index = slot_of(id);; index = (index + 1) & mask()) {
            Slot const& slot = m_slots[index];
            if (slot.counter == 0)
                return nullptr;
            if (slot.counter == id.counter && slot.actor == id.actor)
                return &slot.value;
        }
    }

    void set(OpId id, std::uint32_t value)
    {
        if ((m_size + 1) * 5 > m_slots.size() * 4)
            grow();
        for (std::size_t index = slot_of(id);; index = (index + 1) & mask()) {
            Slot& slot = m_slots[index];
            if (slot.counter == 0) {
                slot = { id.counter, id.actor, value };
                ++m_size;
                return;
            }
            if (slot.counter == id.counter && slot.actor == id.actor) {
                slot.value = value;
                return;
            }
        }
    }

    std::size_t size() const { return m_size; }

private:
    struct Slot {
        std::uint64_t counter = 0;
        std::uint32_t actor = 0;
        std::uint32_t value = 0;
    };

    std::size_t mask() const { return m_slots.size() - 1; }

    std::size_t slot_of(OpId id) const
    {
        std::uint64_t key = id.counter * 0x9E3779B97F4A7C15ULL ^ (std::uint64_t(id.actor) * 0xC2B2AE3D27D4EB4FULL);
        key ^= key >> 29;
        return static_cast<std::size_t>(key) & mask();
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot {});
        m_size = 0;
        for (Slot const& slot : old)
            if (slot.counter != 0)
                set({ slot.counter, slot.actor }, slot.value);
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

} // namespace vesk_doc
