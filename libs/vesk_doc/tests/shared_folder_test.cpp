#include "vesk_doc/shared_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doc_dump.hpp"
#include "temp_folder.hpp"

namespace vesk_doc {
namespace {

std::filesystem::path log_of(std::filesystem::path const& folder, Document const& doc)
{
    return folder / (to_hex(doc.actor().bytes) + ".log");
}

TEST(SharedFolder, ReplicasSeeEachOthersChanges)
{
    testing::TempFolder folder;
    Document a, b;
    auto a_folder = SharedFolder::join(folder.path(), a).value();
    auto b_folder = SharedFolder::join(folder.path(), b).value();
    ASSERT_TRUE(a.put(ROOT, "from_a", true));
    a.commit();
    ASSERT_TRUE(b.put(ROOT, "from_b", true));
    b.commit();
    ASSERT_TRUE(a_folder.publish(a));
    ASSERT_TRUE(b_folder.publish(b));
    EXPECT_EQ(a_folder.receive(a).value(), 1u);
    EXPECT_EQ(b_folder.receive(b).value(), 1u);
    EXPECT_EQ(a_folder.receive(a).value(), 0u);
    EXPECT_EQ(a.heads(), b.heads());
    EXPECT_EQ(testing::dump(a), testing::dump(b));

    // A late replica gets everything on joining, and passes on what it brings from elsewhere.
    Document c;
    ASSERT_TRUE(c.put(ROOT, "from_c", true));
    c.commit();
    auto c_folder = SharedFolder::join(folder.path(), c).value();
    EXPECT_EQ(testing::dump(c), "{from_a:true,from_b:true,from_c:true,}");
    ASSERT_TRUE(c_folder.publish(c));
    EXPECT_EQ(a_folder.receive(a).value(), 1u);
    EXPECT_EQ(testing::dump(a), testing::dump(c));

    auto again = SharedFolder::join(folder.path(), c);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, ErrorKind::InUse) << "one log per actor";
}

TEST(SharedFolder, ARecordStillBeingWrittenIsReadOnceComplete)
{
    testing::TempFolder folder;
    testing::TempFolder elsewhere;
    Document writer, reader;
    auto writer_folder = SharedFolder::join(elsewhere.path(), writer).value();
    auto reader_folder = SharedFolder::join(folder.path(), reader).value();
    ASSERT_TRUE(writer.put(ROOT, "a", true));
    writer.commit();
    ASSERT_TRUE(writer_folder.publish(writer));

    // Copy the writer's log into the shared folder in two halves, as a slow copy would.
    auto log = testing::read_bytes(log_of(elsewhere.path(), writer));
    auto half = log.size() - 10;
    testing::write_bytes(
        log_of(folder.path(), writer), { log.begin(), log.begin() + static_cast<std::ptrdiff_t>(half) });
    EXPECT_EQ(reader_folder.receive(reader).value(), 0u);
    testing::write_bytes(log_of(folder.path(), writer), log);
    EXPECT_EQ(reader_folder.receive(reader).value(), 1u);
    EXPECT_EQ(reader.get(ROOT, "a").value(), Value(Scalar(true)));
}

TEST(SharedFolder, AForeignLogIsReportedOnceAndPassedOver)
{
    testing::TempFolder folder;
    Document doc;
    auto shared = SharedFolder::join(folder.path(), doc).value();
    testing::write_bytes(
        folder / (std::string(32, 'a') + ".log"), { 'n', 'o', 't', ' ', 'a', ' ', 'l', 'o', 'g', '!' });
    testing::write_bytes(folder / "notes.txt", { 'h', 'i' });
    auto first = shared.receive(doc);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, ErrorKind::NotADocument);
    EXPECT_TRUE(shared.receive(doc));

    // A pipe named like a log would block a reader for good; a link could point anywhere.
    ASSERT_EQ(::mkfifo((folder / (std::string(32, 'b') + ".log")).c_str(), 0600), 0);
    std::filesystem::create_symlink("/etc/hostname", folder / (std::string(32, 'c') + ".log"));
    EXPECT_FALSE(shared.receive(doc));
    EXPECT_TRUE(shared.receive(doc));
}

} // namespace
} // namespace vesk_doc
