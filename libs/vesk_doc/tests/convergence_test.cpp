// Replicas that make random concurrent edits in the workspace document's shapes, and receive
// each other's changes in random orders or through the sync exchange, end identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "doc_dump.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_doc/save.hpp"
#include "vesk_doc/sync.hpp"

namespace vesk_doc {
namespace {

// Five replicas edit independently and exchange changes every round.
constexpr std::size_t REPLICAS = 5;

class RandomEditor {
public:
    explicit RandomEditor(std::mt19937& random)
        : m_random(random)
    {
    }

    void edit(Document& doc)
    {
        // pick(6) chooses among six cases. Text splices take cases 0 and 1, plus seven eighths of
        // case 5. Replacing the connections list happens with probability 1/48.
        switch (pick(6)) {
        case 0:
        case 1:
            splice_sql(doc);
            break;
        case 2:
            add_entry(doc);
            break;
        case 3:
            change_entry(doc);
            break;
        case 4:
            ASSERT_TRUE(doc.put(ROOT, "title", pick_scalar()));
            break;
        default:
            if (pick(8) == 0) { // rarely: replace a whole list, as a repair of a wrong kind would
                ASSERT_TRUE(doc.put_object(ROOT, "connections", ObjKind::List));
            } else {
                splice_sql(doc);
            }
        }
    }

private:
    // Uniform over 0 to count - 1, drawn from the session's shared generator so a seed reproduces
    // the run.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }

    std::string random_text()
    {
        // The pieces mix one-, two-, three- and four-byte UTF-8 and a newline. Up to three are
        // joined, and the result can be empty.
        static char const* const pieces[] = { "a", "b", "SELECT ", "é", "€", "😀", "\n", "xyz" };
        std::string text;
        for (std::size_t count = pick(4); count > 0; --count)
            text += pieces[pick(std::size(pieces))];
        return text;
    }

    Scalar pick_scalar()
    {
        switch (pick(4)) {
        case 0:
            return random_text();
        case 1:
            // Signed values fall in -50000 to 49999.
            return static_cast<std::int64_t>(pick(100000)) - 50000;
        case 2:
            return static_cast<std::uint64_t>(pick(100000));
        default:
            return pick(2) == 0;
        }
    }

    /// The object under a root key, created when it is missing or of another kind.
    ObjId ensure(Document& doc, ObjId parent, std::string const& key, ObjKind kind)
    {
        auto value = doc.get(parent, key).value();
        if (value)
            if (auto const* object = as_object(*value, kind))
                return object->id;
        // A fresh object replaces a value of another kind. Concurrent replicas can therefore race
        // to create the same key.
        return doc.put_object(parent, key, kind).value();
    }

    void splice_sql(Document& doc)
    {
        ObjId sql = ensure(doc, ensure(doc, ROOT, "editor", ObjKind::Map), "sql", ObjKind::Text);
        std::size_t length = doc.length(sql).value();
        // position may equal length, which appends. deleted is at most three, and never more than
        // the characters after position.
        std::size_t position = pick(length + 1);
        std::size_t deleted = pick(std::min<std::size_t>(length - position, 3) + 1);
        ASSERT_TRUE(doc.splice_text(sql, position, deleted, random_text()));
    }

    void add_entry(Document& doc)
    {
        ObjId list = ensure(doc, ROOT, "connections", ObjKind::List);
        // The entry goes at a random index from 0 to the list's length.
        ObjId entry = doc.insert_object(list, pick(doc.length(list).value() + 1), ObjKind::Map).value();
        ASSERT_TRUE(doc.put(entry, "id", random_text()));
        ASSERT_TRUE(doc.put(entry, "port", std::int64_t(5432)));
        ASSERT_TRUE(doc.put(entry, "removed", false));
    }

    void change_entry(Document& doc)
    {
        ObjId list = ensure(doc, ROOT, "connections", ObjKind::List);
        std::size_t length = doc.length(list).value();
        // With no entries to change, an entry is added instead.
        if (length == 0)
            return add_entry(doc);
        auto entry = doc.get_at(list, pick(length)).value();
        // After a concurrent replacement, the list element may not be a map, and then nothing is
        // changed.
        if (auto const* map = as_object(entry, ObjKind::Map)) {
            ASSERT_TRUE(doc.put(map->id, pick(2) == 0 ? "name" : "removed", pick_scalar()));
        }
    }

    std::mt19937& m_random;
};

// Each replica owns its document and the changes still queued for it.
struct Replica {
    Document doc;
    /// Changes from the others, not delivered yet.
    std::vector<std::vector<std::uint8_t>> inbox;
};

/// Delivers a random subset of each inbox in a shuffled order (so dependencies often come late).
void deliver_some(std::vector<Replica>& replicas, std::mt19937& random)
{
    for (auto& replica : replicas) {
        std::shuffle(replica.inbox.begin(), replica.inbox.end(), random);
        // count can be 0 or the whole inbox. What is not delivered stays queued for a later round.
        std::size_t count = std::uniform_int_distribution<std::size_t>(0, replica.inbox.size())(random);
        std::vector<std::vector<std::uint8_t>> now(
            replica.inbox.begin(), replica.inbox.begin() + static_cast<std::ptrdiff_t>(count));
        replica.inbox.erase(replica.inbox.begin(), replica.inbox.begin() + static_cast<std::ptrdiff_t>(count));
        // Changes arrive in shuffled order, so applying must succeed even when dependencies have
        // not arrived yet.
        ASSERT_TRUE(replica.doc.apply_changes(now));
    }
}

void sync_pair(Document& a, Document& b)
{
    SyncState a_state, b_state;
    // Twenty rounds bound the exchange. It ends early only when neither side produces a message.
    for (int round = 0; round < 20; ++round) {
        auto to_b = generate_sync_message(a, a_state);
        if (to_b) {
            ASSERT_TRUE(receive_sync_message(b, b_state, *to_b));
        }
        auto to_a = generate_sync_message(b, b_state);
        if (to_a) {
            ASSERT_TRUE(receive_sync_message(a, a_state, *to_a));
        }
        if (!to_a && !to_b)
            return;
    }
    FAIL() << "the sync exchange did not settle";
}

void run_session(unsigned seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    RandomEditor editor(random);
    std::vector<Replica> replicas(REPLICAS);
    for (int round = 0; round < 12; ++round) {
        for (std::size_t index = 0; index < replicas.size(); ++index) {
            // Each replica makes 0 to 3 edits per round.
            for (std::size_t edits = random() % 4; edits > 0; --edits)
                editor.edit(replicas[index].doc);
            // Only when commit yields a hash is the newest change, at change_count() - 1,
            // broadcast.
            if (auto hash = replicas[index].doc.commit()) {
                auto bytes = replicas[index].doc.encoded_change(replicas[index].doc.change_count() - 1);
                for (std::size_t other = 0; other < replicas.size(); ++other)
                    if (other != index)
                        replicas[other].inbox.push_back(bytes);
            }
        }
        deliver_some(replicas, random);
        // Every fourth round, a random pair of replicas also runs a full sync exchange.
        if (round % 4 == 3)
            sync_pair(replicas[random() % REPLICAS].doc, replicas[random() % REPLICAS].doc);
    }
    // Quiescence: everything delivered, half of the replicas also synced pairwise.
    for (auto& replica : replicas) {
        // Each replica now has every change, so nothing is left missing.
        ASSERT_TRUE(replica.doc.apply_changes(replica.inbox));
        replica.inbox.clear();
    }
    // Syncing replicas that already hold the same changes must still settle within the round
    // limit.
    sync_pair(replicas[0].doc, replicas[1].doc);
    auto const expected_dump = testing::dump(replicas[0].doc);
    for (auto const& replica : replicas) {
        EXPECT_TRUE(replica.doc.missing_deps().empty());
        // All replicas must agree on their heads and their dumped contents.
        EXPECT_EQ(replica.doc.heads(), replicas[0].doc.heads());
        EXPECT_EQ(testing::dump(replica.doc), expected_dump);
    }
    // Saving and loading one replica must reproduce the same heads and contents.
    auto reloaded = load(save(replicas[2].doc));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->heads(), replicas[0].doc.heads());
    EXPECT_EQ(testing::dump(*reloaded), expected_dump);
}

TEST(Convergence, RandomConcurrentEditsEndIdentical)
{
    // Forty fixed seeds make any failure reproducible through the seed in the trace.
    for (unsigned seed = 1; seed <= 40; ++seed)
        run_session(seed);
}

} // namespace
} // namespace vesk_doc
