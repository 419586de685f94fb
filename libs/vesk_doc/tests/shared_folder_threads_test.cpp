/*
 * Two threads each join the same folder with a document of their own and insert 100 numbers into
 * their own list, publishing and receiving after every commit. Each then keeps receiving until it
 * holds both replicas' 200 changes or 60 seconds pass. The test requires both replicas to finish
 * with the same contents and heads.
 */
#include "vesk_doc/shared_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "doc_dump.hpp"
#include "temp_folder.hpp"

namespace vesk_doc {
namespace {

// The list is created before the first commit and goes into it, so each replica makes exactly
// EDITS changes.
constexpr int EDITS = 100;

struct ReplicaOutcome {
    std::string dump;
    std::vector<ChangeHash> heads;
    bool complete = false;
};

/// One replica on its own thread: edits, publishes and receives until it holds both replicas'
/// changes (or a generous deadline passes).
void run_replica(std::filesystem::path const& folder, int index, ReplicaOutcome& outcome)
{
    Document doc;
    auto shared = SharedFolder::join(folder, doc).value();
    ObjId list = doc.put_object(ROOT, "list" + std::to_string(index), ObjKind::List).value();
    for (int edit = 0; edit < EDITS; ++edit) {
        (void)doc.insert(list, 0, std::int64_t(edit));
        doc.commit();
        (void)shared.publish(doc);
        (void)shared.receive(doc);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (doc.change_count() < 2 * EDITS && std::chrono::steady_clock::now() < deadline)
        (void)shared.receive(doc);
    // complete is set only when all 2 * EDITS changes have arrived.
    outcome = { testing::dump(doc), doc.heads(), doc.change_count() == 2 * EDITS };
}

TEST(SharedFolderThreads, TwoWritersConverge)
{
    testing::TempFolder folder;
    ReplicaOutcome outcomes[2];
    // std::thread copies its arguments, so std::ref is needed for run_replica to fill the outcome
    // in the array.
    std::thread first(run_replica, folder.path(), 0, std::ref(outcomes[0]));
    std::thread second(run_replica, folder.path(), 1, std::ref(outcomes[1]));
    first.join();
    second.join();
    ASSERT_TRUE(outcomes[0].complete && outcomes[1].complete);
    EXPECT_EQ(outcomes[0].dump, outcomes[1].dump);
    EXPECT_EQ(outcomes[0].heads, outcomes[1].heads);
}

} // namespace
} // namespace vesk_doc
