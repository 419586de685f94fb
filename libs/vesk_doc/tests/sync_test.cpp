/*
 * Tests the sync protocol. exchange passes messages back and forth between two documents, each
 * with its own SyncState, until both are quiet, and counts the messages. The cases check that
 * diverged replicas converge in a few messages and that a kept state sends only new changes later.
 * They also check that messages survive encoding, that every truncation is refused, and that a
 * malformed message changes neither state nor document.
 */
#include "vesk_doc/sync.hpp"

#include <gtest/gtest.h>

#include "doc_dump.hpp"

namespace vesk_doc {
namespace {

/// Runs the exchange until neither side has anything to say; gives the number of messages.
int exchange(Document& a, Document& b, SyncState& a_state, SyncState& b_state)
{
    int messages = 0;
    // Ten rounds are plenty for these tests; a run that is still talking after them fails.
    for (int round = 0; round < 10; ++round) {
        bool quiet = true;
        // The sides speak in turn, and the exchange ends at the first round in which neither has a
        // message.
        if (auto message = generate_sync_message(a, a_state)) {
            EXPECT_TRUE(receive_sync_message(b, b_state, *message));
            ++messages;
            quiet = false;
        }
        if (auto message = generate_sync_message(b, b_state)) {
            EXPECT_TRUE(receive_sync_message(a, a_state, *message));
            ++messages;
            quiet = false;
        }
        if (quiet)
            return messages;
    }
    ADD_FAILURE() << "the exchange did not settle";
    return messages;
}

int exchange(Document& a, Document& b)
{
    SyncState a_state, b_state;
    return exchange(a, b, a_state, b_state);
}

void type(Document& doc, ObjId text, std::string const& word)
{
    for (char c : word) {
        ASSERT_TRUE(doc.splice_text(text, doc.length(text).value(), 0, std::string(1, c)));
        doc.commit();
    }
}

TEST(Sync, DivergedReplicasEndInStep)
{
    Document a, b;
    ObjId text = a.put_object(ROOT, "sql", ObjKind::Text).value();
    a.commit();
    ASSERT_TRUE(b.merge(a));
    // type commits one change per character, so a makes four changes and b five, all after the
    // shared text object.
    type(a, text, "left");
    type(b, text, "right");

    SyncState a_state, b_state;
    // Four messages at most are enough for the two diverged sides to settle.
    EXPECT_LE(exchange(a, b, a_state, b_state), 4);
    EXPECT_EQ(a.heads(), b.heads());
    EXPECT_EQ(testing::dump(a), testing::dump(b));

    // On the same connection only what is new travels: one change, then the acknowledging heads.
    type(a, text, "!");
    // a_state remembers what b has acknowledged, so this message carries only the change for "!".
    auto message = generate_sync_message(a, a_state);
    ASSERT_TRUE(message);
    EXPECT_EQ(decode_sync_message(*message).value().changes.size(), 1u);
    ASSERT_TRUE(receive_sync_message(b, b_state, *message));
    // b answers once, acknowledging the new heads, and then neither side has anything more to
    // send.
    EXPECT_EQ(exchange(a, b, a_state, b_state), 1);
    EXPECT_EQ(b.text(text).value(), a.text(text).value());
}

TEST(Sync, AnEmptyReplicaGetsEverything)
{
    Document full, empty;
    ObjId text = full.put_object(ROOT, "sql", ObjKind::Text).value();
    type(full, text, "SELECT 1;");
    // The empty replica speaks first, so its message tells the full one what it lacks.
    exchange(empty, full);
    EXPECT_EQ(empty.heads(), full.heads());
    EXPECT_EQ(empty.text(text).value(), "SELECT 1;");
}

TEST(Sync, MessagesRoundTripAndGarbageIsRefused)
{
    Document doc;
    ASSERT_TRUE(doc.put(ROOT, "a", true));
    doc.commit();
    // heads and need get the same value here only so there is something to round-trip.
    SyncMessage message { doc.heads(), doc.heads(), { doc.encoded_change(0) } };
    auto bytes = encode_sync_message(message);
    auto decoded = decode_sync_message(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->heads, message.heads);
    EXPECT_EQ(decoded->need, message.need);
    EXPECT_EQ(decoded->changes, message.changes);

    // Every strict prefix of a valid message, down to the empty one, must fail to decode.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(decode_sync_message(std::span(bytes).first(length))) << "cut at " << length;
    SyncState state;
    Document other;
    auto refused = receive_sync_message(other, state, std::span(bytes).first(bytes.size() - 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Malformed);
    // A malformed message leaves both the state and the document untouched.
    EXPECT_FALSE(state.their_heads);
    EXPECT_EQ(other.change_count(), 0u);
}

} // namespace
} // namespace vesk_doc
