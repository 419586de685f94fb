#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vesk_doc/ids.hpp"

namespace vesk_doc {

class ActorTable;

/// Every applied change in the order it was applied (a topological order): its hash, author,
/// dependencies and ops section, from which its canonical bytes are rebuilt; plus the
/// per-actor sequences and the heads.
class History {
public:
    struct Record {
        ChangeHash hash;
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t actor = 0;
        std::uint32_t deps_begin = 0;
        std::uint32_t deps_count = 0;
    };

    /// What a record's stored bytes hold besides the ops section.
    struct Details {
        std::uint64_t seq = 0;
        std::uint64_t start_op = 0;
        /// Other actors by document-wide index, in the change's table order.
        std::vector<std::uint32_t> others;
        std::span<std::uint8_t const> ops_section;
    };

    std::size_t size() const { return m_size; }
    Record const& operator[](std::size_t index) const
    {
        return m_records[index / RECORDS_PER_CHUNK][index % RECORDS_PER_CHUNK];
    }
    /// Dependencies by index, in the change's (hash) order.
    std::span<std::uint32_t const> deps(std::size_t index) const;
    Details details(std::size_t index) const;
    /// The canonical bytes of a change.
    std::vector<std::uint8_t> encode(std::size_t index, ActorTable const& actors) const;

    /// The change with this hash, among the indexed ones (all but those added while deferred).
    std::optional<std::uint32_t> find(ChangeHash const& hash) const
    {
        // Checked here, without a call: a bulk load into an empty document asks for every change.
        return m_by_hash.empty() ? std::nullopt : find_indexed(hash);
    }
    std::uint64_t last_seq(std::uint32_t actor) const;
    /// The greatest op counter the actor has used (0 before its first change).
    std::uint64_t max_op(std::uint32_t actor) const;

    /// The changes nothing depends on, in the order they became heads.
    std::vector<std::uint32_t> const& heads() const { return m_heads; }

    /// What a change is recorded with; its dependencies are all recorded already.
    struct NewChange {
        ChangeHash hash;
        std::uint32_t actor = 0;
        std::uint64_t seq = 0;
        std::uint64_t start_op = 0;
        std::uint64_t max_op = 0;
        std::span<std::uint32_t const> deps;
        std::span<std::uint32_t const> others;
        std::span<std::uint8_t const> ops_section;
    };

    void add(NewChange const& change);
    /// Makes room for `count` more changes with about one dependency each, for a bulk load.
    void reserve(std::size_t count);

    /// Adds without indexing hashes until index_deferred(): a bulk load of changes that refer to
    /// each other by index needs no lookups, and indexing them at the end is cheaper.
    void defer_index() { m_deferring = true; }
    void index_deferred();

    /// Marks every change reachable from `roots` (themselves included).
    std::vector<bool> ancestors(std::span<std::uint32_t const> roots) const;

private:
    struct ActorLog {
        std::uint64_t last_seq = 0;
        std::uint64_t max_op = 0;
    };

    /// Room for a change's stored bytes; the record learns where they are.
    std::uint8_t* allocate_bytes(std::size_t size, Record& record);
    std::span<std::uint8_t const> stored_bytes(std::size_t index) const;
    void index_hash(std::uint32_t change);
    std::optional<std::uint32_t> find_indexed(ChangeHash const& hash) const;

    static constexpr std::size_t RECORDS_PER_CHUNK = 1 << 10;
    static constexpr std::size_t BLOCK_SIZE = 1 << 20;

    // Records and bytes in fixed chunks: a long history grows without copying itself, and a
    // chunk holds enough to make its allocation rare.
    std::vector<std::unique_ptr<Record[]>> m_records;
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_blocks;
    std::size_t m_block_used = BLOCK_SIZE;
    std::vector<std::uint32_t> m_deps;
    /// Open addressing keyed by the hash's first bytes. A slot holds the change index + 1 (0 =
    /// free) and more bytes of the hash, so that probing rarely has to look at the record.
    struct HashSlot {
        std::uint32_t change = 0;
        std::uint32_t fingerprint = 0;
    };
    std::vector<HashSlot> m_by_hash;
    void place_hash(HashSlot const& entry);
    std::vector<ActorLog> m_actors;
    std::vector<std::uint32_t> m_heads;
    bool m_deferring = false;
    /// Changes [0, m_indexed) are in m_by_hash.
    std::size_t m_indexed = 0;
};

} // namespace vesk_doc
