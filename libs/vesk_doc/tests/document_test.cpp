/*
 * Checks Document's local editing and its merging between replicas. The single-replica tests cover
 * typed scalars and objects in maps, index-based list inserts, text positions counted in
 * characters, error kinds for wrong or unknown objects, how commit turns pending writes into an
 * encoded change, and what moves revision(). The Pair helper gives two replicas with different
 * actors that start from one state and converge through exchange(). The merge tests check that
 * conflict winners are the same everywhere, that typed runs are not interleaved, that deletes keep
 * concurrent inserts, that changes wait for missing dependencies, and that refused changes leave
 * no trace.
 */
#include "vesk_doc/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "doc_dump.hpp"
#include "test_ids.hpp"
#include "vesk_doc/change.hpp"
#include "vesk_doc/save.hpp"

namespace vesk_doc {
namespace {

using testing::actor;

// Wraps a Scalar in a Value so that expectations can be compared directly with what get and get_at
// return.
Value scalar(Scalar value)
{
    return value;
}

TEST(Document, MapsHoldTypedScalarsAndObjects)
{
    Document doc;
    ASSERT_TRUE(doc.put(ROOT, "name", std::string("Sales")));
    ASSERT_TRUE(doc.put(ROOT, "port", std::int64_t(70000)));
    ASSERT_TRUE(doc.put(ROOT, "size", std::uint64_t(7)));
    ASSERT_TRUE(doc.put(ROOT, "removed", false));
    EXPECT_EQ(doc.get(ROOT, "name").value(), scalar(std::string("Sales")));
    EXPECT_EQ(doc.get(ROOT, "port").value(), scalar(std::int64_t(70000)));
    EXPECT_EQ(doc.get(ROOT, "size").value(), scalar(std::uint64_t(7)));
    EXPECT_EQ(doc.get(ROOT, "removed").value(), scalar(false));
    // A missing key is a successful read holding nullopt, not an error.
    EXPECT_EQ(doc.get(ROOT, "absent").value(), std::nullopt);

    // An object replaces the scalar under its key.
    ObjId list = doc.put_object(ROOT, "port", ObjKind::List).value();
    EXPECT_EQ(doc.get(ROOT, "port").value(), Value(ObjectRef { list, ObjKind::List }));
    EXPECT_EQ(doc.kind(list).value(), ObjKind::List);
    // The keys come back sorted rather than in insertion order, and "port" still appears once
    // after its scalar was replaced by an object.
    EXPECT_EQ(doc.keys(ROOT).value(), (std::vector<std::string> { "name", "port", "removed", "size" }));
}

TEST(Document, ListsInsertAtIndices)
{
    Document doc;
    ObjId list = doc.put_object(ROOT, "connections", ObjKind::List).value();
    ASSERT_TRUE(doc.insert(list, 0, std::string("b")));
    // Inserting "a" at index 0 pushes "b" to index 1, which gives [a, b].
    ASSERT_TRUE(doc.insert(list, 0, std::string("a")));
    // Index 2 equals the current length, so the map is appended at the end.
    ObjId entry = doc.insert_object(list, 2, ObjKind::Map).value();
    ASSERT_TRUE(doc.put(entry, "id", std::string("x")));
    EXPECT_EQ(doc.length(list).value(), 3u);
    EXPECT_EQ(doc.get_at(list, 0).value(), scalar(std::string("a")));
    EXPECT_EQ(doc.get_at(list, 2).value(), Value(ObjectRef { entry, ObjKind::Map }));
    EXPECT_EQ(doc.get_at(list, 3).error().kind, ErrorKind::OutOfRange);
    // Insert accepts any index up to the length (3 here), while get_at accepts only indices below
    // it; 4 is past both.
    EXPECT_EQ(doc.insert(list, 4, true).error().kind, ErrorKind::OutOfRange);
}

TEST(Document, TextPositionsCountCharacters)
{
    Document doc;
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    // The string is four characters even though its UTF-8 bytes are 1+4+3+1; every position and
    // count below is in characters.
    ASSERT_TRUE(doc.splice_text(text, 0, 0, "a😀€b"));
    // Position 2 is "€": deleting one character there and inserting "é" gives "a😀éb".
    ASSERT_TRUE(doc.splice_text(text, 2, 1, "é"));
    EXPECT_EQ(doc.text(text).value(), "a😀éb");
    EXPECT_EQ(doc.length(text).value(), 4u);
    // Position 4 equals the length, so this appends.
    ASSERT_TRUE(doc.splice_text(text, 4, 0, "!"));
    EXPECT_EQ(doc.text(text).value(), "a😀éb!");
    // Deleting 2 characters from position 4 would run past the 5-character text.
    EXPECT_EQ(doc.splice_text(text, 4, 2, "").error().kind, ErrorKind::OutOfRange);
    // A lone 0xFF byte is never valid UTF-8, so it is rejected before anything is written.
    EXPECT_EQ(doc.splice_text(text, 0, 0, "\xFF").error().kind, ErrorKind::InvalidText);
}

TEST(Document, LongTextsKeepTheirOrderThroughEdits)
{
    // A long paste fills one piece of storage that is then split; edits land in every piece.
    Document doc;
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    std::string expected;
    for (int index = 0; index < 1000; ++index)
        expected.push_back(static_cast<char>('a' + index % 26));
    ASSERT_TRUE(doc.splice_text(text, 0, 0, expected));
    doc.commit();
    std::uint32_t state = 1;
    for (int edit = 0; edit < 600; ++edit) {
        // A fixed-seed linear congruential step that wraps modulo 2^32, so every run makes the
        // same 600 edits.
        state = state * 1103515245 + 12345;
        // The range 0..size includes size itself, so some inserts land at the very end of the
        // text.
        std::size_t position = (state >> 8) % (expected.size() + 1);
        // Every third edit deletes up to 2 characters, clamped to what lies after the position; at
        // the end of the text it deletes nothing.
        std::size_t deleted = edit % 3 == 0 ? std::min<std::size_t>(2, expected.size() - position) : 0;
        std::string inserted(1 + edit % 4, static_cast<char>('A' + edit % 26));
        ASSERT_TRUE(doc.splice_text(text, position, deleted, inserted));
        expected.replace(position, deleted, inserted);
        // Committing every 50 edits mixes edits on committed storage with edits still in an open
        // transaction.
        if (edit % 50 == 0)
            doc.commit();
    }
    doc.commit();
    EXPECT_EQ(doc.text(text).value(), expected);
    EXPECT_EQ(doc.length(text).value(), expected.size());
    // The reloaded document finds the text under the same ObjId.
    auto loaded = load(save(doc)).value();
    EXPECT_EQ(loaded.text(text).value(), expected);
}

TEST(Document, WrongObjectsAreErrors)
{
    Document doc;
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    doc.commit();
    EXPECT_EQ(doc.get(text, "x").error().kind, ErrorKind::WrongKind);
    EXPECT_EQ(doc.put(text, "x", true).error().kind, ErrorKind::WrongKind);
    EXPECT_EQ(doc.text(ROOT).error().kind, ErrorKind::WrongKind);
    EXPECT_EQ(doc.insert(text, 0, true).error().kind, ErrorKind::WrongKind);
    // No object with this id was ever created in this document.
    ObjId stranger { 99, actor(7) };
    EXPECT_EQ(doc.get(stranger, "x").error().kind, ErrorKind::NoSuchObject);
    EXPECT_EQ(doc.length(stranger).error().kind, ErrorKind::NoSuchObject);
    // The commit above closed the earlier transaction, so any open one here could only come from
    // the refused writes.
    EXPECT_FALSE(doc.has_open_transaction()) << "failed writes open no transaction";
}

TEST(Document, CommitTurnsTheTransactionIntoAChange)
{
    Document doc(actor(1));
    // With nothing pending, commit makes no empty change.
    EXPECT_EQ(doc.commit(), std::nullopt);
    ASSERT_TRUE(doc.put(ROOT, "a", true));
    EXPECT_TRUE(doc.has_open_transaction());
    ASSERT_TRUE(doc.put(ROOT, "b", false));
    auto first = doc.commit();
    ASSERT_TRUE(first);
    EXPECT_FALSE(doc.has_open_transaction());
    ASSERT_TRUE(doc.put(ROOT, "a", false));
    auto second = doc.commit();
    ASSERT_TRUE(second);

    // The second change depends on the first, so only the second is a head.
    EXPECT_EQ(doc.heads(), std::vector<ChangeHash> { *second });
    ASSERT_EQ(doc.change_count(), 2u);
    auto change = decode_change(doc.encoded_change(1)).value();
    EXPECT_EQ(change.actor, actor(1));
    EXPECT_EQ(change.seq, 2u);
    // The first change used ops 1 and 2 for its two puts, so the second change starts at op 3.
    EXPECT_EQ(change.start_op, 3u);
    EXPECT_EQ(change.deps, std::vector<ChangeHash> { *first });
    EXPECT_EQ(change_hash(doc.encoded_change(1)), *second);
    // The pred is the op of the first change's put under "a".
    EXPECT_EQ(std::get<Put>(change.ops[0]).pred, (std::vector<OpId> { { 1, 0 } })) << "overwrites what it saw";
}

TEST(Document, RevisionCountsWhatChangesTheContentAndNothingElse)
{
    Document doc(actor(1));
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    ASSERT_TRUE(doc.splice_text(text, 0, 0, "SELECT 1"));
    std::uint64_t const written = doc.revision();
    doc.commit();
    ASSERT_TRUE(doc.text(text));
    // Position 9 lies past the 8-character "SELECT 1", so the write is refused.
    ASSERT_FALSE(doc.splice_text(text, 9, 0, "x"));
    EXPECT_EQ(doc.revision(), written) << "commits, reads and refused writes leave it";

    Document other(actor(2));
    ASSERT_TRUE(other.merge(doc));
    // A fresh replica that merges the same changes reaches the same revision number.
    EXPECT_EQ(other.revision(), written);
    // Replaces the "1" at position 7 with "2".
    ASSERT_TRUE(other.splice_text(text, 7, 1, "2"));
    other.commit();
    ASSERT_TRUE(doc.merge(other));
    std::uint64_t const received = doc.revision();
    EXPECT_GT(received, written);
    ASSERT_TRUE(doc.merge(other));
    EXPECT_EQ(doc.revision(), received) << "nothing new";
}

/// Two replicas of one starting document.
struct Pair {
    // Actor 1 and actor 2: when counters are equal the greater actor wins, which makes right the
    // winner of ties.
    Document left { actor(1) };
    Document right { actor(2) };

    Pair()
    {
        (void)left.commit();
        (void)right.merge(left);
    }

    /// A text both replicas hold with this content.
    ObjId shared_text(std::string_view content)
    {
        // Created on left, committed and merged into right, so both replicas edit from the same
        // base.
        ObjId text = left.put_object(ROOT, "sql", ObjKind::Text).value();
        EXPECT_TRUE(left.splice_text(text, 0, 0, content));
        left.commit();
        EXPECT_TRUE(right.merge(left));
        return text;
    }

    // Merges in both directions and then checks convergence. A failed ASSERT returns only from
    // exchange, but it still fails the test.
    void exchange()
    {
        ASSERT_TRUE(left.merge(right));
        ASSERT_TRUE(right.merge(left));
        ASSERT_EQ(left.heads(), right.heads());
        ASSERT_EQ(testing::dump(left), testing::dump(right));
    }
};

TEST(DocumentMerge, ConcurrentWritesToAKeyPickOneWinnerEverywhere)
{
    Pair pair;
    ASSERT_TRUE(pair.left.put(ROOT, "name", std::string("left")));
    ASSERT_TRUE(pair.right.put(ROOT, "name", std::string("right")));
    pair.left.commit();
    pair.right.commit();
    pair.exchange();
    // Equal counters: the greater actor wins.
    EXPECT_EQ(pair.left.get(ROOT, "name").value(), scalar(std::string("right")));
    std::vector<Value> const both { scalar(std::string("left")), scalar(std::string("right")) };
    // get_all lists every concurrent value with the loser first and the winner last.
    EXPECT_EQ(pair.left.get_all(ROOT, "name").value(), both) << "the loser stays readable, the winner last";
    EXPECT_EQ(pair.right.get_all(ROOT, "name").value(), both);
    // A later write, seeing both, replaces both.
    ASSERT_TRUE(pair.left.put(ROOT, "name", std::string("final")));
    pair.left.commit();
    pair.exchange();
    EXPECT_EQ(pair.right.get(ROOT, "name").value(), scalar(std::string("final")));
    EXPECT_EQ(pair.right.get_all(ROOT, "name").value().size(), 1u);
    // A key that was never set gives an empty list, not an error.
    EXPECT_TRUE(pair.right.get_all(ROOT, "unset").value().empty());
}

TEST(DocumentMerge, RunsTypedAtOnePlaceDoNotInterleave)
{
    Pair pair;
    ObjId text = pair.shared_text("SELECT ;");
    // Both type a word at position 7, one character per change.
    for (char c : std::string("abc")) {
        // Positions 7, 8 and 9, so each character is typed right after the previous one.
        ASSERT_TRUE(pair.left.splice_text(text, 7 + static_cast<std::size_t>(c - 'a'), 0, std::string(1, c)));
        pair.left.commit();
    }
    for (char c : std::string("xyz")) {
        ASSERT_TRUE(pair.right.splice_text(text, 7 + static_cast<std::size_t>(c - 'x'), 0, std::string(1, c)));
        pair.right.commit();
    }
    pair.exchange();
    auto merged = pair.left.text(text).value();
    // Either order is accepted; the test forbids mixes such as "SELECT axbycz;".
    EXPECT_TRUE(merged == "SELECT abcxyz;" || merged == "SELECT xyzabc;") << merged;
}

TEST(DocumentMerge, DeletesAreTombstonesThatKeepConcurrentInserts)
{
    Pair pair;
    ObjId text = pair.shared_text("abc");
    // Left: "abc" becomes "ac".
    ASSERT_TRUE(pair.left.splice_text(text, 1, 1, "")); // deletes b
    ASSERT_TRUE(pair.right.splice_text(text, 2, 0, "X")); // types after b
    // Right: "abXc" after the insert, then "aXc"; after the merge, "b" deleted twice is still one
    // delete and X stays.
    ASSERT_TRUE(pair.right.splice_text(text, 1, 1, "")); // and deletes b too
    pair.left.commit();
    pair.right.commit();
    pair.exchange();
    EXPECT_EQ(pair.left.text(text).value(), "aXc");
}

TEST(DocumentMerge, ChangesWaitForTheirDependencies)
{
    Document source(actor(1));
    ObjId list = source.put_object(ROOT, "connections", ObjKind::List).value();
    source.commit();
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(source.insert(list, 0, std::int64_t(index)));
        source.commit();
    }
    Document target(actor(2));
    // index-- > 1 tests first and then decrements, so this applies changes 3, 2 and 1 in reverse
    // and skips change 0.
    for (std::size_t index = source.change_count(); index-- > 1;)
        ASSERT_TRUE(target.apply_change(source.encoded_change(index)));
    // Each change depends on the one before it, so all three are held back and none counts yet.
    EXPECT_EQ(target.change_count(), 0u);
    // Only change 0 is reported missing, because changes 1 and 2 are already held.
    EXPECT_EQ(target.missing_deps(), std::vector<ChangeHash> { source.hash_at(0) });
    // Change 0 releases the held changes in order, which gives 4 changes in all.
    ASSERT_TRUE(target.apply_change(source.encoded_change(0)));
    ASSERT_TRUE(target.apply_change(source.encoded_change(0))) << "a known change is ignored";
    EXPECT_EQ(target.change_count(), 4u);
    EXPECT_EQ(target.heads(), source.heads());
    EXPECT_EQ(testing::dump(target), testing::dump(source));
}

TEST(DocumentMerge, RefusedChangesLeaveNoTrace)
{
    Document source(actor(1));
    ASSERT_TRUE(source.put(ROOT, "a", true));
    source.commit();
    Document target(actor(2));
    ASSERT_TRUE(target.merge(source));
    auto const before = testing::dump(target);
    std::uint64_t const revision = target.revision();

    // Same actor and sequence number, other content: a second process with the same actor.
    Document clone(actor(1));
    ASSERT_TRUE(clone.put(ROOT, "a", false));
    clone.commit();
    // Actor 1 with sequence 1 is already known with other content, so the change is refused as
    // Forked.
    auto forked = target.apply_change(clone.encoded_change(0));
    ASSERT_FALSE(forked);
    EXPECT_EQ(forked.error().kind, ErrorKind::Forked);

    // Well formed, but writes into an object that does not exist; its first op would fit.
    Change change { actor(3), 1, 1, source.heads(), { actor(1) },
        { Put { {}, "b", {}, Scalar(true) }, Put { { 1, 1 }, "c", {}, Scalar(true) } } };
    // The first op alone would apply, but the whole change is refused and its valid op is not kept
    // either.
    auto unknown = target.apply_change(encode_change(change));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, ErrorKind::Malformed);

    // Neither refused change shows in content, heads or revision.
    EXPECT_EQ(testing::dump(target), before);
    EXPECT_EQ(target.heads(), source.heads());
    EXPECT_EQ(target.revision(), revision);
}

} // namespace
} // namespace vesk_doc
