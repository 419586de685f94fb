/*
 * Tests replicas that share a folder of per-replica log files. Joining reads every log into the
 * document, publish appends the document's new changes to the replica's own log, and receive reads
 * what the other logs gained. The cases cover how a later run reuses a log, how a torn tail is cut
 * off, and how a partly copied record waits. They also cover how lost or rolled-back logs are
 * written again, and how files that are not logs are reported once and then skipped.
 */
#include "vesk_doc/shared_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "doc_dump.hpp"
#include "temp_folder.hpp"

namespace vesk_doc {
namespace {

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
    // receive counts what it took in from the others: here the other replica's single commit.
    EXPECT_EQ(a_folder.receive(a).value(), 1u);
    EXPECT_EQ(b_folder.receive(b).value(), 1u);
    // Nothing has been published since, so a second receive finds nothing.
    EXPECT_EQ(a_folder.receive(a).value(), 0u);
    EXPECT_EQ(a.heads(), b.heads());
    EXPECT_EQ(testing::dump(a), testing::dump(b));

    // A late replica gets everything on joining, and passes on what it brings from elsewhere.
    Document c;
    ASSERT_TRUE(c.put(ROOT, "from_c", true));
    c.commit();
    // Joining already reads every log in the folder, so c holds all three keys before it publishes
    // anything.
    auto c_folder = SharedFolder::join(folder.path(), c).value();
    EXPECT_EQ(testing::dump(c), "{from_a:true,from_b:true,from_c:true,}");
    ASSERT_TRUE(c_folder.publish(c));
    // a gets only c's own change; it already had the other two.
    EXPECT_EQ(a_folder.receive(a).value(), 1u);
    EXPECT_EQ(testing::dump(a), testing::dump(c));
}

TEST(SharedFolder, ALogIsTakenOverByTheNextRunNotByOneRunningAtOnce)
{
    testing::TempFolder folder;
    std::filesystem::path first_log;
    {
        Document first;
        auto shared = SharedFolder::join(folder.path(), first).value();
        first_log = shared.own_log();
        Document beside;
        // first is still alive here, so its log cannot be handed to this replica.
        auto running = SharedFolder::join(folder.path(), beside).value();
        EXPECT_NE(running.own_log(), first_log) << "two replicas running at once write two logs";
        ASSERT_TRUE(first.put(ROOT, "kept", true));
        first.commit();
        ASSERT_TRUE(shared.publish(first));
    }
    auto size = std::filesystem::file_size(first_log);
    for (int start = 0; start < 20; ++start) {
        Document next;
        auto shared = SharedFolder::join(folder.path(), next).value();
        EXPECT_EQ(shared.own_log(), first_log);
        EXPECT_EQ(next.get(ROOT, "kept").value(), Value(Scalar(true))) << "its own earlier changes are read";
        ASSERT_TRUE(shared.publish(next));
        EXPECT_EQ(std::filesystem::file_size(first_log), size) << "and not written again";
    }
    std::size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.path().extension() == ".log";
    // One log belongs to first, taken over by each of the 20 later runs, and one to beside.
    EXPECT_EQ(files, 2u);
}

TEST(SharedFolder, ATornLastWriteIsCutOffWhenTheLogIsTakenOver)
{
    testing::TempFolder folder;
    std::filesystem::path log;
    {
        Document first;
        auto shared = SharedFolder::join(folder.path(), first).value();
        log = shared.own_log();
        ASSERT_TRUE(first.put(ROOT, "kept", true));
        first.commit();
        ASSERT_TRUE(shared.publish(first));
    }
    auto bytes = testing::read_bytes(log);
    auto intact = bytes.size();
    bytes.insert(bytes.end(), { 40, 0, 0, 0, 1, 9, 9 }); // a record header cut short by a crash
    testing::write_bytes(log, bytes);
    Document next;
    auto shared = SharedFolder::join(folder.path(), next).value();
    ASSERT_EQ(shared.own_log(), log);
    // Taking over the log truncates it back to the end of its last whole record.
    EXPECT_EQ(std::filesystem::file_size(log), intact);
    ASSERT_TRUE(next.put(ROOT, "later", true));
    next.commit();
    ASSERT_TRUE(shared.publish(next));
    Document reader;
    auto reading = SharedFolder::join(folder.path(), reader).value();
    // A fresh joiner must be able to read the record published after the truncation.
    EXPECT_EQ(reader.get(ROOT, "later").value(), Value(Scalar(true))) << "what follows the cut is readable";
}

TEST(SharedFolder, ARecordStillBeingWrittenIsReadOnceComplete)
{
    testing::TempFolder folder;
    testing::TempFolder elsewhere("elsewhere");
    Document writer, reader;
    // The writer's folder is elsewhere, so its log reaches the shared folder only through the copy
    // below.
    auto writer_folder = SharedFolder::join(elsewhere.path(), writer).value();
    auto reader_folder = SharedFolder::join(folder.path(), reader).value();
    ASSERT_TRUE(writer.put(ROOT, "a", true));
    writer.commit();
    ASSERT_TRUE(writer_folder.publish(writer));

    // Copy the writer's log into the shared folder in two halves, as a slow copy would.
    auto log = testing::read_bytes(writer_folder.own_log());
    // All but the last 10 bytes are copied, so the record is present but incomplete.
    auto half = log.size() - 10;
    auto copy = folder / (std::string(32, 'd') + ".log");
    testing::write_bytes(copy, { log.begin(), log.begin() + static_cast<std::ptrdiff_t>(half) });
    // The incomplete record is left for later instead of being reported as an error.
    EXPECT_EQ(reader_folder.receive(reader).value(), 0u);
    testing::write_bytes(copy, log);
    EXPECT_EQ(reader_folder.receive(reader).value(), 1u);
    EXPECT_EQ(reader.get(ROOT, "a").value(), Value(Scalar(true)));
}

/// A folder with a writer and a reader that has read all the writer wrote.
struct Team {
    explicit Team(testing::TempFolder& shared)
        : folder(shared)
    {
    }

    // Declared first because the members below use folder.path() in their initializers, and
    // members are initialized in declaration order.
    testing::TempFolder& folder;
    std::optional<Document> writer = Document();
    // Held in optionals so that close_writer can destroy the folder and the document partway
    // through a test.
    std::optional<SharedFolder> writer_folder = SharedFolder::join(folder.path(), *writer).value();
    Document reader;
    SharedFolder reader_folder = SharedFolder::join(folder.path(), reader).value();

    void write(Document& doc, SharedFolder& shared, std::string const& key)
    {
        ASSERT_TRUE(doc.put(ROOT, key, true));
        doc.commit();
        ASSERT_TRUE(shared.publish(doc));
    }
    /// The writer stops; its log is left as it is.
    std::filesystem::path close_writer()
    {
        auto log = writer_log;
        writer_folder.reset();
        writer.reset();
        return log;
    }
    // Declared after writer_folder, so it is initialized once writer_folder exists, and the path
    // stays available after close_writer resets it.
    std::filesystem::path writer_log = writer_folder->own_log();
};

struct Loss {
    // Also names each test case, through the name generator at the end of the instantiation.
    char const* name;
    /// Loses a file, or part of one, after writer and reader wrote w1..w3 and r1..r2.
    void (*lose)(Team&, std::vector<std::uint8_t> const& writer_log_after_w1,
        std::vector<std::uint8_t> const& reader_log_after_r1);
};

class LostLog : public ::testing::TestWithParam<Loss> { };

TEST_P(LostLog, IsWrittenAgainByAReplicaThatHoldsItsChanges)
{
    testing::TempFolder folder;
    Team team { folder };
    team.write(*team.writer, *team.writer_folder, "w1");
    auto writer_log_after_w1 = testing::read_bytes(team.writer_folder->own_log());
    team.write(team.reader, team.reader_folder, "r1");
    auto reader_log_after_r1 = testing::read_bytes(team.reader_folder.own_log());
    team.write(*team.writer, *team.writer_folder, "w2");
    team.write(*team.writer, *team.writer_folder, "w3");
    team.write(team.reader, team.reader_folder, "r2");
    // After this the reader holds all five changes, which everything records.
    ASSERT_TRUE(team.reader_folder.receive(team.reader));
    auto const everything = testing::dump(team.reader);

    // Whatever is lost, the later joiner must still see everything, so a replica that holds the
    // lost changes has to write them back.
    GetParam().lose(team, writer_log_after_w1, reader_log_after_r1);
    (void)team.reader_folder.receive(team.reader);
    // In the writer cases this is a second close; resetting an empty optional does nothing.
    team.close_writer();

    Document later;
    auto later_folder = SharedFolder::join(folder.path(), later).value();
    EXPECT_EQ(testing::dump(later), everything);
}

void replace_with(std::filesystem::path const& path, std::vector<std::uint8_t> const& bytes)
{
    // The temporary sits in the same folder and is not named .log, so receive does not read it,
    // and the rename swaps the file in one step.
    auto temporary = path.parent_path() / "incoming.tmp";
    testing::write_bytes(temporary, bytes);
    std::filesystem::rename(temporary, path);
}

INSTANTIATE_TEST_SUITE_P(Losses, LostLog,
    ::testing::Values(
        Loss { "WritersLogDeleted",
            [](Team& team, auto const&, auto const&) { std::filesystem::remove(team.close_writer()); } },
        Loss { "WritersLogRolledBack",
            [](Team& team, auto const& writer_log_after_w1, auto const&) {
                replace_with(team.close_writer(), writer_log_after_w1);
            } },
        Loss { "ReadersOwnLogDeletedWhileItRuns",
            [](Team& team, auto const&, auto const&) { std::filesystem::remove(team.reader_folder.own_log()); } },
        Loss { "ReadersOwnLogReplacedByAnOlderCopy",
            [](Team& team, auto const&, auto const& reader_log_after_r1) {
                replace_with(team.reader_folder.own_log(), reader_log_after_r1);
            } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(SharedFolder, AForeignLogIsReportedOnceAndPassedOver)
{
    testing::TempFolder folder;
    Document doc;
    auto shared = SharedFolder::join(folder.path(), doc).value();
    testing::write_bytes(
        folder / (std::string(32, 'a') + ".log"), { 'n', 'o', 't', ' ', 'a', ' ', 'l', 'o', 'g', '!' });
    testing::write_bytes(folder / "notes.txt", { 'h', 'i' });
    auto first = shared.receive(doc);
    // A file with a log's name but not a log's contents fails the first receive with NotADocument.
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, ErrorKind::NotADocument);
    // The same file is not reported again. notes.txt does not end in .log and is never read.
    EXPECT_TRUE(shared.receive(doc));

    // A pipe named like a log would block a reader for good; a link could point anywhere.
    ASSERT_EQ(::mkfifo((folder / (std::string(32, 'b') + ".log")).c_str(), 0600), 0);
    std::filesystem::create_symlink("/etc/hostname", folder / (std::string(32, 'c') + ".log"));
    // The pipe and the link fail one receive, and are then skipped like the foreign log.
    EXPECT_FALSE(shared.receive(doc));
    EXPECT_TRUE(shared.receive(doc));
}

} // namespace
} // namespace vesk_doc
