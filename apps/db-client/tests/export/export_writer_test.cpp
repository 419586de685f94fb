/*
 * Checks the export writer. It covers CSV fields and typed rows, and the file written by
 * write_export_file: its rules for an existing file, its error texts and mode, and what happens on
 * a disk that fills up. It also covers how values cut at TEXT_VALUE_LIMIT are found and named.
 * Field quoting matches the other CSV code, but rows here write numbers, blobs and NULL bare
 * rather than as display text. After each write the folder is listed to prove nothing but the
 * target file remains.
 */
#include "export_writer.hpp"
#include "csv_format.hpp"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mounted_tmpfs.hpp"
#include "temp_folder.hpp"

namespace db_client {
namespace {

using testing::MountedTmpfs;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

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

// One CsvValue parameter: the cell, the kind its column carries, and the exact field expected
// before the line feed.
struct ValueCase {
    std::string_view name;
    CellValue cell;
    ValueKind kind;
    std::string field;
};

class CsvValue : public ::testing::TestWithParam<ValueCase> { };

TEST_P(CsvValue, IsWrittenExactly)
{
    Row const row { GetParam().cell };
    std::vector<ValueKind> const kinds { GetParam().kind };
    std::string out;
    // NullAs::Empty is the mode in which a NULL cell becomes an empty field.
    append_csv_row(out, row, kinds, NullAs::Empty);
    EXPECT_EQ(out, GetParam().field + "\n");
}

// Numbers are written bare and unguarded, leading minus included, while a text that looks like a
// number is still quoted and guarded. A Decimal goes out as sent unless it is no number, and then
// it is treated as text. Blobs become unquoted hex, which is empty for an empty blob.
INSTANTIATE_TEST_SUITE_P(Values, CsvValue,
    ::testing::Values(ValueCase { "negative_integer_unguarded", std::int64_t { -3 }, ValueKind::Cell, "-3" },
        ValueCase { "smallest_integer", std::numeric_limits<std::int64_t>::min(), ValueKind::Cell, "-9223372036854775808" },
        ValueCase { "tiny_float", 1e-7, ValueKind::Cell, "1e-7" },
        ValueCase { "float_all_digits", 0.1234567891, ValueKind::Cell, "0.1234567891" },
        ValueCase { "negative_float", -1.5, ValueKind::Cell, "-1.5" },
        ValueCase { "decimal_as_sent", std::string("-12345678901234567890.000001"), ValueKind::Decimal,
            "-12345678901234567890.000001" },
        ValueCase { "decimal_column_text_that_is_no_number", std::string("=1,2"), ValueKind::Decimal, "\"'=1,2\"" },
        ValueCase { "text_that_looks_negative_keeps_its_guard", std::string("-3"), ValueKind::Cell, "\"'-3\"" },
        ValueCase { "null_is_an_empty_field", NullCell {}, ValueKind::Cell, "" },
        ValueCase { "empty_text_is_quoted", std::string(), ValueKind::Cell, "\"\"" },
        ValueCase { "text_null_is_a_text", std::string("NULL"), ValueKind::Cell, "\"NULL\"" },
        ValueCase { "binary_as_hex", BinaryCell { 3, std::string("\0\xff" "A", 3) }, ValueKind::Cell, "00ff41" },
        ValueCase { "empty_binary", BinaryCell {}, ValueKind::Cell, "" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(CsvRow, NullAsTheWordAndColumnsBeyondTheKinds)
{
    Row const row { NullCell {}, std::string("NULL"), std::string("7.50") };
    std::string out;
    // NullAs::Word writes NULL unquoted so it differs from the quoted text NULL. The second and
    // third columns have no kind and are treated as Cell, which is why 7.50 is quoted as text.
    append_csv_row(out, row, std::vector { ValueKind::Cell }, NullAs::Word);
    EXPECT_EQ(out, "NULL,\"NULL\",\"7.50\"\n");
}

// Wraps columns and rows in a QueryResult marked as returning rows, the shape that
// write_export_file and cut_value_refusal read.
QueryResult result_of(std::vector<std::string> columns, std::vector<Row> rows)
{
    QueryResult result;
    result.returns_rows = true;
    result.columns = std::move(columns);
    result.rows = std::move(rows);
    return result;
}

// Sorted names of every entry in the folder, used to prove that a write leaves no temporary or
// partial file beside its target.
std::vector<std::string> entries(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

class CsvFile : public ::testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(CsvFile, WritesHeaderAndRowsWithLineFeeds)
{
    std::string const path = m_folder.file("out.csv");
    auto const result = result_of({ "id", "note \"n\"" },
        { { std::int64_t { 1 }, std::string("a,b\nc") }, { NullCell {}, std::string("=HYPERLINK(\"x\")") } });
    // The third argument is left default-constructed; Existing::Keep refuses a path that already
    // exists.
    ASSERT_TRUE(write_export_file(path, result, {}, Existing::Keep));
    EXPECT_EQ(read_file(path),
        "\"id\",\"note \"\"n\"\"\"\n"
        "1,\"a,b\nc\"\n"
        ",\"'=HYPERLINK(\"\"x\"\")\"\n");
    EXPECT_EQ(entries(m_folder.path()), std::vector<std::string> { "out.csv" });
}

TEST_F(CsvFile, AnExistingFileIsTouchedOnlyWhenReplaced)
{
    std::string const path = m_folder.file("taken.csv");
    std::string const original = "keep me\r\nas I am";
    write_file(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    auto const result = result_of({ "a" }, { { std::int64_t { 1 } } });

    // Keep refuses with File exists and leaves content, mode and folder untouched. Replace then
    // puts the new content under the same name with nothing else left in the folder.
    auto const kept = write_export_file(path, result, {}, Existing::Keep);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), "File exists");
    EXPECT_EQ(read_file(path), original);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(m_folder.path()), std::vector<std::string> { "taken.csv" });

    ASSERT_TRUE(write_export_file(path, result, {}, Existing::Replace));
    EXPECT_EQ(read_file(path), "\"a\"\n1\n");
    EXPECT_EQ(entries(m_folder.path()), std::vector<std::string> { "taken.csv" });
}

TEST_F(CsvFile, FailuresCarryTheSystemsTextAndLeaveNothing)
{
    auto const result = result_of({ "a" }, {});
    auto const missing_folder = write_export_file(m_folder.file("no/such/folder.csv"), result, {}, Existing::Keep);
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error(), "No such file or directory");

    ASSERT_TRUE(std::filesystem::create_directory(m_folder.file("folder")));
    for (Existing const existing : { Existing::Keep, Existing::Replace }) {
        // A folder in place of the file is refused either way, with File exists under Keep and Is
        // a directory under Replace, and nothing is created inside or beside it.
        auto const folder = write_export_file(m_folder.file("folder"), result, {}, existing);
        ASSERT_FALSE(folder);
        EXPECT_EQ(folder.error(), existing == Existing::Keep ? "File exists" : "Is a directory");
    }
    EXPECT_EQ(entries(m_folder.path()), std::vector<std::string> { "folder" });
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.file("folder")));
}

/// A 64 KiB disk that fills up.
class FullDisk : public ::testing::Test {
protected:
    // A fatal assertion in SetUp skips the test body, so without root each FullDisk test fails
    // here with the errno text instead of running on an ordinary disk.
    void SetUp() override { ASSERT_TRUE(m_disk.mounted()) << "mounting a small tmpfs needs root: " << std::strerror(errno); }

    TempFolder m_folder;
    // Declared after m_folder, so the tmpfs is mounted once the folder exists and unmounted before
    // the folder is removed.
    MountedTmpfs m_disk { m_folder.path(), "64k" };
};

TEST_F(FullDisk, AFailedWriteLeavesNoFileAndTheOldOneWhole)
{
    std::string const path = m_folder.file("rows.csv");
    // 5000 records of 43 bytes, about 215000 bytes, cannot fit on the 64 KiB disk, so the first
    // write fails partway.
    auto const result = result_of({ "x" }, std::vector<Row>(5000, Row { std::string(40, 'x') }));
    auto const first = write_export_file(path, result, {}, Existing::Keep);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "No space left on device");
    // Unlike the file-size-limit case in the older writer, the partial file is removed, so the
    // folder is empty again.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path()));

    // Retrying under the same name is not blocked, and a replaced file survives a failed write.
    std::string const original = "id\n1\n";
    write_file(path, original);
    auto const replacing = write_export_file(path, result, {}, Existing::Replace);
    ASSERT_FALSE(replacing);
    EXPECT_EQ(replacing.error(), "No space left on device");
    EXPECT_EQ(read_file(path), original);
    EXPECT_EQ(entries(m_folder.path()), std::vector<std::string> { "rows.csv" });

    auto const small = result_of({ "x" }, { { std::int64_t { 7 } } });
    // With the failed attempts gone there is room again, and a small result replaces the file
    // normally.
    ASSERT_TRUE(write_export_file(path, small, {}, Existing::Replace));
    EXPECT_EQ(read_file(path), "\"x\"\n7\n");
}

TEST_F(CsvFile, NewFileTakesTheUmask)
{
    mode_t const previous = ::umask(027);
    std::string const path = m_folder.file("mode.csv");
    auto const written = write_export_file(path, result_of({ "a" }, {}), {}, Existing::Keep);
    ::umask(previous);
    ASSERT_TRUE(written);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(CutValues, AreNamedByRowAndColumn)
{
    std::string cut(TEXT_VALUE_LIMIT + 10, 'x');
    // cut_long_text shortens a value past TEXT_VALUE_LIMIT. A text exactly at the limit counts as
    // whole and gives no refusal, and neither does a short blob.
    cut_long_text(cut);
    EXPECT_EQ(cut_value_refusal(result_of({ "a", "b" }, { { std::string(TEXT_VALUE_LIMIT, 'x'), BinaryCell { 1, "x" } } })),
        std::nullopt);
    // The first row of NULLs passes. The cut text in the second row is named as row 2, so rows
    // count from 1, and the column is named by its name.
    EXPECT_EQ(cut_value_refusal(result_of({ "a", "b" }, { { NullCell {}, NullCell {} }, { NullCell {}, cut } })),
        "row 2, column \"b\" holds only the first 16384 bytes of its value");
    // A blob made from TEXT_VALUE_LIMIT + 1 bytes is reported as cut too, so make_binary_cell
    // keeps no more than the limit of its bytes.
    EXPECT_EQ(cut_value_refusal(result_of({ "blob" }, { { make_binary_cell(std::string(TEXT_VALUE_LIMIT + 1, 'b')) } })),
        "row 1, column \"blob\" holds only the first 16384 bytes of its value");
}

} // namespace
} // namespace db_client
