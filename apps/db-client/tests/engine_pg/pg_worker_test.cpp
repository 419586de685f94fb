#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_servers.hpp"
#include "worker.hpp"

namespace db_client {
namespace {

DbReply wait_one(WorkerHandle& worker)
{
    auto replies = worker.wait_all();
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? DbReply(reply::ConnectFailed {}) : std::move(replies.front());
}

TEST(PgWorker, ConnectsRunsAndCancelsASleep)
{
    auto saved = testing_support::test_server_connection(Engine::Postgres);
    ASSERT_TRUE(saved) << saved.error();
    auto worker = spawn_worker();
    worker.send(request::Connect { *saved });
    auto connected = wait_one(worker);
    ASSERT_TRUE(std::holds_alternative<reply::Connected>(connected));

    QueryIdentity const identity { saved->id, 7 };
    worker.send(request::Execute { "SELECT pg_sleep(30)", saved->id, 7 });
    // A cancel that reaches the server before the statement is ignored there, so it is sent
    // again until the statement ends, as the session does.
    std::vector<DbReply> replies;
    for (int attempt = 0; attempt < 100 && replies.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)worker.cancel_query(identity);
        replies = worker.poll();
    }
    ASSERT_EQ(replies.size(), 1u);
    auto executed = std::move(replies.front());
    ASSERT_TRUE(std::holds_alternative<reply::Executed>(executed));
    auto const& outcome = std::get<reply::Executed>(executed).outcome;
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().starts_with("db error")) << outcome.error();

    // Another identity, never sent, finds nothing to cancel.
    EXPECT_FALSE(worker.cancel_query(QueryIdentity { saved->id, 8 }));

    // The postmaster passes a cancel on as two SIGINTs (to the backend, then to its process
    // group); on a busy machine the second can land a few milliseconds later and cancel
    // whatever runs then. A pause lets it arrive while the session is idle, where the server
    // ignores it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    worker.send(request::Execute { "CREATE TEMP TABLE after_cancel (id int)", saved->id, 9 });
    auto created = wait_one(worker);
    ASSERT_TRUE(std::holds_alternative<reply::Executed>(created));
    EXPECT_TRUE(std::get<reply::Executed>(created).outcome);
}

} // namespace
} // namespace db_client
