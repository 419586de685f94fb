/*
 * Tests a save request built with a chained builder and sent on a background thread, with a
 * PickScript standing in for the dialog. The script receives the request and the thread name, then
 * answers or closes, and the receiver polls. The outcomes expected are NothingYet until an answer
 * arrives, then the answer once, then Closed.
 */
#include "vesk_ui/portal/pick_request.hpp"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace vesk_ui::portal {
namespace {

PickRequest sample_request()
{
    return PickRequest::save("Save report", "Save", "report.txt")
        .filter(FileFilter("Text").glob("*.txt").glob("*.md"))
        .thread_name("vesk-test-pick");
}

/// Polls until the outcome is no longer "nothing yet".
PickOutcome receive_within_seconds(PickReceiver& receiver)
{
    // The ten-second limit makes a lost answer fail the test instead of hanging it, and the 1 ms
    // sleeps keep the loop from spinning.
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    PickOutcome outcome = receiver.try_receive();
    while (std::holds_alternative<NothingYet>(outcome) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        outcome = receiver.try_receive();
    }
    return outcome;
}

TEST(PickRequest, TheScriptSeesTheRequestOnItsNamedThread)
{
    PickScript script;
    auto receiver = sample_request().scripted(script).send();
    auto const asked = script.wait_until_asked();
    EXPECT_EQ(asked.request.title(), "Save report");
    EXPECT_EQ(asked.request.accept_label(), "Save");
    EXPECT_EQ(asked.request.suggested_name(), "report.txt");
    ASSERT_EQ(asked.request.filters().size(), 1u);
    EXPECT_EQ(asked.request.filters()[0].name(), "Text");
    EXPECT_EQ(asked.request.filters()[0].globs(), (std::vector<std::string> { "*.txt", "*.md" }));
    EXPECT_EQ(asked.thread_name, "vesk-test-pick");
    script.close();
}

TEST(PickRequest, LongThreadNamesKeepTheirFirstFifteenBytes)
{
    PickScript script;
    auto receiver = sample_request().thread_name("a-rather-long-thread-name").scripted(script).send();
    // Only the first fifteen of the 25 characters are kept: Linux thread names hold 15 bytes plus
    // the terminator.
    EXPECT_EQ(script.wait_until_asked().thread_name, "a-rather-long-t");
    script.close();
}

// One row per way the script can end: the answer it gives, and the outcome the receiver must
// report.
struct OutcomeCase {
    std::string_view name;
    std::optional<PickAnswer> answer; // nothing: the sending side goes away without one
    PickOutcome outcome;
};

class PickOutcomes : public ::testing::TestWithParam<OutcomeCase> { };

TEST_P(PickOutcomes, NothingYetThenTheAnswerThenClosed)
{
    PickScript script;
    auto receiver = sample_request().scripted(script).send();
    script.wait_until_asked();
    // Checked after wait_until_asked and before any answer, so NothingYet is certain rather than
    // racing the thread.
    EXPECT_EQ(receiver.try_receive(), PickOutcome(NothingYet {}));
    if (GetParam().answer)
        script.answer(*GetParam().answer);
    else
        script.close();
    EXPECT_EQ(receive_within_seconds(receiver), GetParam().outcome);
    // The answer is taken once; the thread has gone by then.
    EXPECT_EQ(receive_within_seconds(receiver), PickOutcome(Closed {}));
}

// Each answer kind reaches the receiver unchanged, and no answer at all gives Closed.
INSTANTIATE_TEST_SUITE_P(Answers, PickOutcomes,
    ::testing::Values(OutcomeCase { "picked", Picked { "/tmp/r.txt" }, Picked { "/tmp/r.txt" } },
        OutcomeCase { "cancelled", Cancelled {}, Cancelled {} },
        OutcomeCase { "failed", Failed { "no screen" }, Failed { "no screen" } },
        OutcomeCase { "closed", std::nullopt, Closed {} }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(PickRequest, DroppingTheReceiverEndsAThreadStillWaiting)
{
    PickScript script;
    // The promise is set only after the receiver's scope ends. Being ready within 10 s shows that
    // dropping the receiver did not block on the script, which never answered.
    std::promise<void> dropped;
    auto done = dropped.get_future();
    // Detached so that a receiver that never returns fails the test instead of hanging it.
    std::thread([&script, dropped = std::move(dropped)]() mutable {
        {
            auto receiver = sample_request().scripted(script).send();
            script.wait_until_asked();
        }
        dropped.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
} // namespace vesk_ui::portal
