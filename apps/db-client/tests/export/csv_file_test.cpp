/*
 * Checks the CSV text builders and the file writer. The field tests cover quoting and the formula
 * guard, and the record test covers how a row of cells becomes a record. The file tests cover
 * write_csv_file: it creates a new file, leaves an existing one untouched, and reports the
 * system's error text when creation or a write fails. Each file lives in a TempFolder.
 */
#include "csv_file.hpp"
#include "csv_format.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "temp_folder.hpp"

namespace db_client {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// One CsvField parameter: name titles the generated test, text is the input and field the exact
// expected output.
struct FieldCase {
    std::string_view name;
    std::string text;
    std::string field;
};

class CsvField : public ::testing::TestWithParam<FieldCase> { };

TEST_P(CsvField, IsQuotedAndGuarded)
{
    std::string out;
    append_csv_field(out, GetParam().text);
    EXPECT_EQ(out, GetParam().field);
}

// Every field is quoted with inner quotes doubled. A leading =, +, - or @ gets an apostrophe in
// front, even after spaces, tabs, line feeds, other control bytes or DEL, but not after the UTF-8
// bytes of a no-break space.
INSTANTIATE_TEST_SUITE_P(Texts, CsvField,
    ::testing::Values(FieldCase { "plain", "Holloway", "\"Holloway\"" }, FieldCase { "empty", "", "\"\"" },
        FieldCase { "formula", "=SUM(A1)", "\"'=SUM(A1)\"" }, FieldCase { "space_then_minus", " -5", "\"' -5\"" },
        FieldCase { "plus", "+1", "\"'+1\"" }, FieldCase { "at", "@cmd", "\"'@cmd\"" },
        FieldCase { "tab_and_control_before_equals", "\t\x01\x7f=1", "\"'\t\x01\x7f=1\"" },
        FieldCase { "line_feed_before_minus", "\n-2", "\"'\n-2\"" }, FieldCase { "sign_inside", "a=b-c", "\"a=b-c\"" },
        FieldCase { "quotes_doubled", "say \"hi\"", "\"say \"\"hi\"\"\"" },
        FieldCase { "only_quotes", "\"\"", "\"\"\"\"\"\"" },
        FieldCase { "guard_and_quotes", "=\"x\"", "\"'=\"\"x\"\"\"" },
        FieldCase { "comma_and_line_break_kept", "a,b\r\nc", "\"a,b\r\nc\"" },
        FieldCase { "high_bytes_are_not_control_characters", "\xC2\xA0-1", "\"\xC2\xA0-1\"" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(CsvRecord, CellsAreWrittenAsTheirDisplayText)
{
    // Cells are turned into display text before quoting. So numbers get the guard (-3 and -1.5),
    // NULL becomes the word NULL just like the text NULL, and a blob shows only its size.
    Row const row { std::int64_t { -3 }, std::int64_t { 7 }, -1.5, NullCell {}, BinaryCell { 4, "abcd" }, std::string("NULL") };
    std::string out;
    append_csv_record(out, std::span<CellValue const>(row));
    EXPECT_EQ(out, "\"'-3\",\"7\",\"'-1.5\",\"NULL\",\"«4 bytes»\",\"NULL\"\n");
}

class CsvFile : public ::testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(CsvFile, WritesHeaderAndRowsWithLineFeeds)
{
    std::string const path = m_folder.file("out.csv");
    std::vector<Row> const rows {
        { std::int64_t { 1 }, std::string("a,b\nc") },
        { NullCell {}, std::string("=HYPERLINK(\"x\")") },
    };
    ASSERT_TRUE(write_csv_file(path, { "id", "note \"n\"" }, rows));
    EXPECT_EQ(read_file(path),
        "\"id\",\"note \"\"n\"\"\"\n"
        "\"1\",\"a,b\nc\"\n"
        "\"NULL\",\"'=HYPERLINK(\"\"x\"\")\"\n");
}

TEST_F(CsvFile, ColumnsWithoutRowsGiveTheHeaderOnly)
{
    std::string const path = m_folder.file("empty.csv");
    ASSERT_TRUE(write_csv_file(path, { "a", "b" }, {}));
    EXPECT_EQ(read_file(path), "\"a\",\"b\"\n");
}

TEST_F(CsvFile, ManyRowsSpanSeveralWrites)
{
    std::string const path = m_folder.file("big.csv");
    // The 4 header bytes plus 5000 records of 43 bytes make 215004 bytes, enough to span several
    // writes.
    std::vector<Row> rows(5000, Row { std::string(40, 'x') });
    ASSERT_TRUE(write_csv_file(path, { "x" }, rows));
    std::string const record = "\"" + std::string(40, 'x') + "\"\n";
    EXPECT_EQ(read_file(path).size(), 4 + rows.size() * record.size());
}

TEST_F(CsvFile, AnExistingFileIsLeftByteForByteUnchanged)
{
    std::string const path = m_folder.file("taken.csv");
    std::string const original = "keep me\r\nas I am";
    write_file(path, original);
    // A distinct mode lets the check below show that the refused write neither recreated nor
    // changed the file.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    auto const written = write_csv_file(path, { "a" }, { { std::int64_t { 1 } } });
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "File exists");
    EXPECT_EQ(read_file(path), original);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CsvFile, FailuresCarryTheSystemsText)
{
    auto const missing_folder = write_csv_file(m_folder.file("no/such/folder.csv"), { "a" }, {});
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error(), "No such file or directory");

    // An existing folder is refused like an existing file, with the same File exists text.
    auto const folder = write_csv_file(m_folder.path().string(), { "a" }, {});
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "File exists");
}

TEST_F(CsvFile, WriteFailureMidwayIsReportedAndKeepsWhatWasWritten)
{
    // A file size limit makes the kernel refuse writes past it, as a full disk would.
    std::string const path = m_folder.file("cut.csv");
    std::vector<Row> const rows(5000, Row { std::string(40, 'x') });
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG, File too large, instead of
    // killing the test process. The limit and handler are restored before any assertion can return
    // early.
    auto const previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit const small { 1000, previous.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto const written = write_csv_file(path, { "x" }, rows);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "File too large");
    std::string const content = read_file(path);
    // The file keeps exactly the 1000 bytes the limit allowed; the first 47 are the header and the
    // first record.
    EXPECT_EQ(content.size(), 1000u);
    EXPECT_EQ(content.substr(0, 4 + 43), "\"x\"\n\"" + std::string(40, 'x') + "\"\n");
}

TEST_F(CsvFile, NewFileTakesTheUmask)
{
    // The umask is set to 027 for this one creation and restored before asserting; the expected
    // 0640 shows that the umask is applied to the new file.
    mode_t const previous = ::umask(027);
    std::string const path = m_folder.file("mode.csv");
    auto const written = write_csv_file(path, { "a" }, {});
    ::umask(previous);
    ASSERT_TRUE(written);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace
} // namespace db_client
