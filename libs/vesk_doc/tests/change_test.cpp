/*
 * Tests the change codec. A change using every op and value kind must round-trip to identical
 * bytes and keep a fixed hash. It must also be refused when any single canonical-form rule is
 * broken or its bytes are damaged. The parameterized suite takes full_change, spoils one field
 * with a named lambda, encodes the result and expects decoding to fail as Malformed. The tests
 * therefore rely on encode_change writing even a change the decoder refuses.
 */
#include "vesk_doc/change.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "test_ids.hpp"

namespace vesk_doc {
namespace {

using testing::actor;
using testing::hash;

/// A change using every operation and value kind; its ops count from 10.
Change full_change()
{
    Change change;
    change.actor = actor(5);
    change.seq = 3;
    change.start_op = 10;
    change.deps = { hash(1), hash(2) };
    change.other_actors = { actor(1), actor(9) };
    // Counter 14 is the list put and 15 the map inserted into it. The text insert takes 17 to 19,
    // since op_width of a text insert is its three characters. The delete's run at { 17, 0 } of
    // length 2 removes two of those characters. Actor indexes here span the change's actor and its
    // two other_actors.
    change.ops = {
        Put { {}, "name", { { 4, 1 } }, Scalar(std::string("Sales ✓")) },
        Put { {}, "port", {}, Scalar(std::int64_t(-5432)) },
        Put { {}, "size", {}, Scalar(std::uint64_t(1) << 63) },
        Put { {}, "removed", {}, Scalar(true) },
        Put { {}, "list", {}, ObjKind::List },
        Insert { { 14, 0 }, {}, ObjKind::Map },
        Insert { { 14, 0 }, { 15, 0 }, Scalar(false) },
        InsertText { { 7, 2 }, { 6, 2 }, "é😀x" },
        Delete { { 7, 2 }, { { { 17, 0 }, 2 }, { { 3, 1 }, 1 } } },
    };
    return change;
}

TEST(ChangeCodec, RoundTripsEveryOperationKind)
{
    Change change = full_change();
    auto bytes = encode_change(change);
    auto decoded = decode_change(bytes);
    ASSERT_TRUE(decoded) << decoded.error().message;
    // Comparing the re-encoded bytes checks every field at once. The lines below check a few
    // values directly: multi-byte text, the top bit of an unsigned value, and a text insert three
    // characters wide.
    EXPECT_EQ(encode_change(*decoded), bytes);
    EXPECT_EQ(decoded->actor, change.actor);
    EXPECT_EQ(decoded->deps, change.deps);
    EXPECT_EQ(decoded->other_actors, change.other_actors);
    ASSERT_EQ(decoded->ops.size(), change.ops.size());
    EXPECT_EQ(std::get<InsertText>(decoded->ops[7]).text, "é😀x");
    EXPECT_EQ(std::get<Scalar>(std::get<Put>(decoded->ops[2]).value), Scalar(std::uint64_t(1) << 63));
    EXPECT_EQ(op_width(decoded->ops[7]), 3u);
    // Only seq differs, 4 instead of 3, so this shows the hash covers seq.
    EXPECT_NE(change_hash(bytes),
        change_hash(encode_change(Change { change.actor, 4, 10, change.deps, change.other_actors, change.ops })));
}

TEST(ChangeCodec, KeepsTheBytesStoredChangesAreNamedBy)
{
    // Saved snapshots and logs name changes by the hash of these bytes: an encoder that wrote
    // them otherwise would make every stored file unreadable.
    EXPECT_EQ(to_hex(change_hash(encode_change(full_change())).bytes),
        "0fc423d13f54e67c16f0bc00d41892928dae3c854e6f0073912cb3549c30981c");
}

// name becomes the instantiated test's name suffix, and spoil breaks exactly one rule of an
// otherwise valid change.
struct Refusal {
    char const* name;
    std::function<void(Change&)> spoil;
};

class ChangeRefusal : public ::testing::TestWithParam<Refusal> { };

TEST_P(ChangeRefusal, IsMalformed)
{
    Change change = full_change();
    GetParam().spoil(change);
    auto decoded = decode_change(encode_change(change));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, ErrorKind::Malformed);
}

INSTANTIATE_TEST_SUITE_P(Canonical, ChangeRefusal,
    ::testing::Values(Refusal { "SeqZero", [](Change& c) { c.seq = 0; } },
        Refusal { "StartOpZero", [](Change& c) { c.start_op = 0; } },
        Refusal { "CounterPastLimit", [](Change& c) { c.start_op = (std::uint64_t(1) << 63) - 2; } },
        Refusal { "DepsUnsorted", [](Change& c) { std::swap(c.deps[0], c.deps[1]); } },
        Refusal { "DepsRepeated", [](Change& c) { c.deps[1] = c.deps[0]; } },
        Refusal { "OwnActorAmongOthers", [](Change& c) { c.other_actors[1] = c.actor; } },
        Refusal { "UnusedOtherActor", [](Change& c) { c.other_actors.push_back(actor(200)); } },
        Refusal { "ActorIndexPastTable", [](Change& c) { std::get<Put>(c.ops[0]).pred[0].actor = 3; } },
        Refusal { "RefersToLaterOp",
            [](Change& c) {
                // The insert at ops[6] has counter 16 itself, so naming 16 as its predecessor
                // refers to an op that is not earlier.
                std::get<Insert>(c.ops[6]).after = { 16, 0 };
            } },
        Refusal { "RootWithAnActor",
            [](Change& c) {
                std::get<Put>(c.ops[1]).object = { 0, 1 };
            } },
        Refusal { "InsertIntoRoot", [](Change& c) { std::get<Insert>(c.ops[5]).object = {}; } },
        Refusal { "EmptyTextInsert", [](Change& c) { std::get<InsertText>(c.ops[7]).text = ""; } },
        Refusal { "InvalidUtf8Text", [](Change& c) { std::get<InsertText>(c.ops[7]).text = "\xC3"; } },
        Refusal { "SurrogateInKey", [](Change& c) { std::get<Put>(c.ops[0]).key = "\xED\xA0\x80"; } },
        Refusal {
            "OverlongString", [](Change& c) { std::get<Put>(c.ops[0]).value = Scalar(std::string("\xC0\xAF")); } },
        Refusal { "EmptyRun", [](Change& c) { std::get<Delete>(c.ops[8]).elements[0].length = 0; } },
        Refusal { "RunPastItself", [](Change& c) { std::get<Delete>(c.ops[8]).elements[0].length = 4; } },
        Refusal { "DeleteNothing", [](Change& c) { std::get<Delete>(c.ops[8]).elements.clear(); } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ChangeCodec, RefusesDamagedBytes)
{
    auto bytes = encode_change(full_change());
    // Every proper prefix of a valid change must fail, including the empty one.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(decode_change(std::span(bytes).first(length))) << "cut at " << length;

    auto trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(decode_change(trailing));

    // seq 3 written in two bytes (0x83 0x00) instead of one: same number, another hash.
    auto overlong = bytes;
    // seq follows the format byte and the 16-byte actor id.
    std::size_t seq_at = 1 + 16;
    ASSERT_EQ(overlong[seq_at], 3);
    overlong[seq_at] = 0x83;
    overlong.insert(overlong.begin() + static_cast<std::ptrdiff_t>(seq_at) + 1, 0x00);
    EXPECT_FALSE(decode_change(overlong));

    auto other_format = bytes;
    // A format byte other than the one the encoder writes is refused.
    other_format[0] = 2;
    EXPECT_FALSE(decode_change(other_format));
}

} // namespace
} // namespace vesk_doc
