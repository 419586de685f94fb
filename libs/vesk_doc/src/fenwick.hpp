#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vesk_doc {

/// Prefix sums over a row of counts with O(log n) update and search.
class Fenwick {
public:
    void assign(std::vector<std::uint64_t> const& counts)
    {
        m_tree.assign(counts.size() + 1, 0);
        for (std::size_t index = 0; index < counts.size(); ++index) {
            m_tree[index + 1] += counts[index];
            std::size_t parent = (index + 1) + ((index + 1) & -(index + 1));
            if (parent < m_tree.size())
                m_tree[parent] += m_tree[index + 1];
        }
    }

    void add(std::size_t index, std::int64_t delta)
    {
        for (std::size_t node = index + 1; node < m_tree.size(); node += node & -node)
            m_tree[node] += static_cast<std::uint64_t>(delta);
    }

    /// The item holding unit `unit` (0-based) and the sum of the items before it. The caller
    /// guarantees unit < total.
    std::pair<std::size_t, std::uint64_t> find(std::uint64_t unit) const
    {
        std::size_t position = 0;
        std::uint64_t before = 0;
        std::size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            std::size_t next = position + step;
            if (next < m_tree.size() && before + m_tree[next] <= unit) {
                position = next;
                before += m_tree[next];
            }
        }
        return { position, before };
    }

private:
    std::vector<std::uint64_t> m_tree;
};

} // namespace vesk_doc
