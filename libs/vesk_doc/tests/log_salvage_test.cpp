/*
 * Checks how a shared folder's reader handles a damaged log written by another replica. write_log
 * publishes CHANGES single-key changes and records where each record starts. Each parameterized
 * case spoils a copy of that log in one way and renames it into the reader's folder, the way a
 * sync tool would. The test then checks how many changes the reader shows, whether receive reports
 * Damaged with the damaged byte offset, that the report is given only once, and that a mended file
 * is read again. Two further tests check that records after a damage wait for the lost change from
 * another log, and that files claiming more bytes than they hold are reported without being read
 * whole.
 */
#include "vesk_doc/shared_folder.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "temp_folder.hpp"

namespace vesk_doc {
namespace {

constexpr std::size_t CHANGES = 30;
std::string const WRITER_LOG = std::string(32, 'e') + ".log";

/// A writer's log of CHANGES changes, each setting one key, and where each record starts.
struct WrittenLog {
    std::vector<std::uint8_t> bytes;
    // The byte offset at which each record starts, in log order.
    std::vector<std::size_t> records;
};

WrittenLog write_log()
{
    // Written in its own folder, so only the log's bytes reach the reader's folder.
    testing::TempFolder elsewhere("writer");
    Document writer;
    auto folder = SharedFolder::join(elsewhere.path(), writer).value();
    for (std::size_t index = 0; index < CHANGES; ++index) {
        // Keys k100 to k129, each holding its index.
        EXPECT_TRUE(writer.put(ROOT, "k" + std::to_string(100 + index), std::int64_t(index)));
        writer.commit();
        EXPECT_TRUE(folder.publish(writer));
    }
    WrittenLog log { testing::read_bytes(folder.own_log()), {} };
    // Records start after a 9-byte file header. Each record has a 9-byte header that begins with a
    // 4-byte little-endian payload length, so a record whose length is 40 is followed by the next
    // one 49 bytes later.
    for (std::size_t offset = 9; offset < log.bytes.size();) {
        log.records.push_back(offset);
        std::uint32_t length = 0;
        for (int byte = 0; byte < 4; ++byte)
            length |= std::uint32_t(log.bytes[offset + std::size_t(byte)]) << (8 * byte);
        offset += 9 + length;
    }
    // Each publish appended exactly one record.
    EXPECT_EQ(log.records.size(), CHANGES);
    return log;
}

/// How many of the writer's changes show, counted as the unbroken run from the first.
std::size_t shown(Document const& doc)
{
    std::size_t count = 0;
    // Stops at the first missing key, so changes after a gap are not counted.
    while (count < CHANGES && doc.get(ROOT, "k" + std::to_string(100 + count)).value())
        ++count;
    return count;
}

/// Puts bytes in place as a sync tool does: a new file renamed over the old one.
void replace(std::filesystem::path const& path, std::vector<std::uint8_t> const& bytes)
{
    // The temporary file sits in the same folder, so the rename replaces the log in one step.
    auto temporary = path.parent_path() / "incoming.tmp";
    testing::write_bytes(temporary, bytes);
    std::filesystem::rename(temporary, path);
}

struct Damage {
    char const* name;
    /// Spoils the log; gives the byte at which damage must be reported, if any.
    std::function<std::optional<std::size_t>(WrittenLog&)> spoil;
    // How many changes the reader must show, counted the way shown() counts them.
    std::size_t shown;
};

class LogSalvage : public ::testing::TestWithParam<Damage> { };

TEST_P(LogSalvage, ShowsTheIntactPartReportsDamageOnceAndRereadsTheMendedFile)
{
    WrittenLog const intact = write_log();
    WrittenLog spoilt = intact;
    // Only the copy is spoiled; intact is kept for mending the file later.
    std::optional<std::size_t> damage_at = GetParam().spoil(spoilt);

    testing::TempFolder folder;
    Document reader;
    auto shared = SharedFolder::join(folder.path(), reader).value();
    replace(folder / WRITER_LOG, spoilt.bytes);
    auto first = shared.receive(reader);
    EXPECT_EQ(shown(reader), GetParam().shown);
    if (damage_at) {
        ASSERT_FALSE(first);
        EXPECT_EQ(first.error().kind, ErrorKind::Damaged);
        // The trailing ";" keeps an offset of 10 from matching inside 100.
        EXPECT_NE(first.error().message.find("at byte " + std::to_string(*damage_at) + ";"), std::string::npos)
            << first.error().message;
    } else {
        EXPECT_TRUE(first) << first.error().message;
    }
    EXPECT_TRUE(shared.receive(reader)) << "reported once";

    replace(folder / WRITER_LOG, intact.bytes);
    EXPECT_TRUE(shared.receive(reader));
    // Replacing the file with the intact log makes the reader read it again and show all 30
    // changes.
    EXPECT_EQ(shown(reader), CHANGES) << "the mended file is read again";
}

// A log that simply ends, between records or inside one, is treated as a write still under way:
// nothing is reported and the whole records before the cut still show.
std::optional<std::size_t> cut(WrittenLog& log, std::size_t at)
{
    log.bytes.resize(at);
    return std::nullopt;
}

void flip(WrittenLog& log, std::size_t at, std::uint8_t bit) { log.bytes[at] ^= std::uint8_t(1u << bit); }

INSTANTIATE_TEST_SUITE_P(Damages, LogSalvage,
    ::testing::Values(
        Damage { "CutBetweenRecords", [](WrittenLog& log) { return cut(log, log.records[10]); }, 10 },
        Damage { "CutInARecordHeader", [](WrittenLog& log) { return cut(log, log.records[10] + 4); }, 10 },
        Damage { "CutInAPayload", [](WrittenLog& log) { return cut(log, log.records[10] + 12); }, 10 },
        Damage { "ZeroTailBetweenRecords",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // A zero tail after the last whole record is reported at the old end, but all
                // changes still show.
                std::size_t end = log.bytes.size();
                log.bytes.resize(end + 4096, 0);
                return end;
            },
            CHANGES },
        Damage { "ZeroTailFromInsideARecord",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // Zeroing from 12 bytes into record 20 to the end overwrites record 20 and every
                // record after it, so this is reported at record 20's start.
                std::fill(log.bytes.begin() + std::ptrdiff_t(log.records[20] + 12), log.bytes.end(), 0);
                return log.records[20];
            },
            20 },
        Damage { "ZeroTailInsideTheLastRecord",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                std::fill(log.bytes.begin() + std::ptrdiff_t(log.records.back() + 12), log.bytes.end(), 0);
                // Zeroes only the inside of the last record, which looks like an unfinished final
                // write.
                return std::nullopt; // a write never finished: nothing to tell
            },
            CHANGES - 1 },
        Damage { "GarbageTail",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                std::size_t end = log.bytes.size();
                for (std::size_t index = 0; index < 100; ++index)
                    log.bytes.push_back(std::uint8_t(0xA5 ^ (index * 37)));
                return end;
            },
            CHANGES },
        Damage { "BitFlipInAPayload",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // Byte 20 of record 10 lies in its payload, past the 9-byte record header. Record
                // 10 is rejected, so records 0 to 9 show.
                flip(log, log.records[10] + 20, 3);
                return log.records[10];
            },
            10 },
        Damage { "BitFlipInAChecksum",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // Byte 6 lies in the record header after its 4-byte length.
                flip(log, log.records[10] + 6, 0);
                return log.records[10];
            },
            10 },
        Damage { "BitFlipMakesALengthHuge",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // Byte 3 is the top byte of the little-endian length, and bit 6 there adds 2^30 =
                // 1073741824 bytes, far past the end of the file; this is reported rather than
                // taken as a cut.
                flip(log, log.records[10] + 3, 6);
                return log.records[10];
            },
            10 },
        Damage { "BitFlipInTheFirstRecord",
            [](WrittenLog& log) -> std::optional<std::size_t> {
                // Byte 15 lies in record 0's payload, so no change shows.
                flip(log, log.records[0] + 15, 1);
                return log.records[0];
            },
            0 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(LogSalvage, RecordsAfterAPassedDamageWaitForTheChangeFromAnotherLog)
{
    WrittenLog const intact = write_log();
    WrittenLog spoilt = intact;
    // The same spoiling as BitFlipInAPayload.
    flip(spoilt, spoilt.records[10] + 20, 3);
    testing::TempFolder folder;
    Document reader;
    auto shared = SharedFolder::join(folder.path(), reader).value();
    replace(folder / WRITER_LOG, spoilt.bytes);
    (void)shared.receive(reader);
    ASSERT_EQ(shown(reader), 10u);
    // Another copy's log holding the lost change, and only it, completes the chain.
    std::vector<std::uint8_t> other(intact.bytes.begin(), intact.bytes.begin() + 9);
    other.insert(other.end(), intact.bytes.begin() + std::ptrdiff_t(intact.records[10]),
        intact.bytes.begin() + std::ptrdiff_t(intact.records[11]));
    replace(folder / (std::string(32, 'f') + ".log"), other);
    // Records 11 to 29, already read from the spoiled log, apply once change 10 arrives.
    EXPECT_TRUE(shared.receive(reader));
    EXPECT_EQ(shown(reader), CHANGES);
}

TEST(LogSalvage, AFileClaimingMoreThanItHoldsIsReportedNeverReadWhole)
{
    testing::TempFolder folder;
    Document reader;
    auto shared = SharedFolder::join(folder.path(), reader).value();
    // The 9-byte file header that the log tests copy from a real log.
    std::vector<std::uint8_t> header = { 0x89, 'V', 'D', 'O', 'C', 0x0D, 0x0A, 0x1A, 1 };

    // A tebibyte of nothing behind a valid header, as a sparse file holds it.
    auto sparse = folder / (std::string(32, 'a') + ".log");
    testing::write_bytes(sparse, header);
    // Truncating to 2^40 bytes makes a 1 TiB file of zeros without writing them; reading it whole
    // would not fit in memory.
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(1) << 40), 0);
    // A record that claims four gibibytes.
    std::vector<std::uint8_t> claim = header;
    // A length field of 0xFFFFFFFF (4294967295 bytes) with only a few bytes after it.
    claim.insert(claim.end(), { 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 'x' });
    testing::write_bytes(folder / (std::string(32, 'b') + ".log"), claim);

    auto first = shared.receive(reader);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, ErrorKind::Damaged);
    for (char const* name : { "aaaaaaaa", "bbbbbbbb" })
        EXPECT_NE(first.error().message.find(name), std::string::npos) << "each file is reported";
    // Both files fail at their first record, right after the 9-byte header.
    EXPECT_NE(first.error().message.find("at byte 9;"), std::string::npos) << first.error().message;
    EXPECT_TRUE(shared.receive(reader)) << "once";
    // Neither file yields a change.
    EXPECT_EQ(reader.change_count(), 0u);
}

} // namespace
} // namespace vesk_doc
