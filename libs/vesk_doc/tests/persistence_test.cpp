/*
 * Checks that documents survive storage. save and load are compared on content, heads and actor.
 * DocumentFile is exercised by appending saves, compacting, reopening after a torn tail, failing a
 * save under a lowered file-size limit, refusing foreign files and holding the file exclusively.
 * Most tests build their content with sample_document and compare documents through testing::dump,
 * so equal dumps stand for equal content.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "doc_dump.hpp"
#include "temp_folder.hpp"
#include "vesk_doc/document_file.hpp"
#include "vesk_doc/save.hpp"

namespace vesk_doc {
namespace {

using testing::read_bytes;
using testing::write_bytes;

/// A document with a text, a list of maps and a few changes.
Document sample_document()
{
    Document doc;
    // A map "editor" under ROOT, with the text "sql" inside that map.
    ObjId sql = doc.put_object(doc.put_object(ROOT, "editor", ObjKind::Map).value(), "sql", ObjKind::Text).value();
    (void)doc.splice_text(sql, 0, 0, "SELECT 1;");
    doc.commit();
    ObjId list = doc.put_object(ROOT, "connections", ObjKind::List).value();
    ObjId entry = doc.insert_object(list, 0, ObjKind::Map).value();
    (void)doc.put(entry, "port", std::int64_t(5432));
    // The second of three commits, so the sample holds three changes.
    doc.commit();
    (void)doc.splice_text(sql, 7, 1, "2 — ✓");
    doc.commit();
    return doc;
}

TEST(SaveLoad, RoundTripKeepsContentAndHeads)
{
    Document doc = sample_document();
    auto loaded = load(save(doc));
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(testing::dump(*loaded), testing::dump(doc));
    EXPECT_EQ(loaded->heads(), doc.heads());
    // A fresh actor keeps the loaded copy from reusing the original's actor and sequence numbers
    // for its own changes.
    EXPECT_NE(loaded->actor(), doc.actor()) << "a loaded document writes as a fresh actor";

    // Both go on editing and still merge.
    ASSERT_TRUE(loaded->put(ROOT, "title", std::string("loaded")));
    loaded->commit();
    ASSERT_TRUE(doc.put(ROOT, "title2", std::string("original")));
    doc.commit();
    ASSERT_TRUE(doc.merge(*loaded));
    ASSERT_TRUE(loaded->merge(doc));
    EXPECT_EQ(testing::dump(*loaded), testing::dump(doc));
}

class DocumentFileTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    // Each test gets its own temporary folder, and no file exists at this path at first.
    std::filesystem::path path = folder / "workspace.doc";
};

TEST_F(DocumentFileTest, SavesAppendAndCompactionReplaces)
{
    std::string expected;
    std::vector<ChangeHash> heads;
    {
        // Opening a path with no file yet succeeds with an empty document.
        auto opened = DocumentFile::open(path);
        ASSERT_TRUE(opened) << opened.error().message;
        Document sample = sample_document();
        ASSERT_TRUE(opened->document.merge(sample));
        ASSERT_TRUE(opened->file.save(opened->document));
        ASSERT_TRUE(opened->document.put(ROOT, "after", true));
        opened->document.commit();
        ASSERT_TRUE(opened->file.save(opened->document));
        expected = testing::dump(opened->document);
        heads = opened->document.heads();
        // The file is tied to the document it was opened with, so saving a different Document
        // through it is refused.
        EXPECT_EQ(opened->file.save(sample).error().kind, ErrorKind::InvalidArgument);
    }
    auto log_size = std::filesystem::file_size(path);
    {
        auto reopened = DocumentFile::open(path);
        ASSERT_TRUE(reopened) << reopened.error().message;
        EXPECT_EQ(testing::dump(reopened->document), expected);
        EXPECT_EQ(reopened->document.heads(), heads);
        ASSERT_TRUE(reopened->file.compact(reopened->document));
    }
    // The rewrite is smaller than the log built up from appended saves.
    EXPECT_LT(std::filesystem::file_size(path), log_size);
    auto compacted = DocumentFile::open(path);
    ASSERT_TRUE(compacted);
    EXPECT_EQ(testing::dump(compacted->document), expected);
    EXPECT_EQ(compacted->document.heads(), heads);
    // Only workspace.doc remains in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";
}

TEST_F(DocumentFileTest, ATornLastRecordLoadsTheChangesBeforeIt)
{
    std::uintmax_t before_last = 0;
    std::string expected_before_last;
    {
        auto opened = DocumentFile::open(path).value();
        ASSERT_TRUE(opened.document.merge(sample_document()));
        ASSERT_TRUE(opened.file.save(opened.document));
        before_last = std::filesystem::file_size(path);
        expected_before_last = testing::dump(opened.document);
        ASSERT_TRUE(opened.document.put(ROOT, "last", std::string("change")));
        opened.document.commit();
        ASSERT_TRUE(opened.file.save(opened.document));
    }
    auto const whole = read_bytes(path);
    // Every length from the end of the first save up to one byte short of the whole file, so each
    // cut falls inside the last save's bytes or exactly at its start.
    for (auto cut = before_last; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        write_bytes(path, { whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut) });
        auto opened = DocumentFile::open(path);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(testing::dump(opened->document), expected_before_last);
        // Opening trims the file back to its last whole record, which is why each pass rewrites
        // the prefix.
        EXPECT_EQ(std::filesystem::file_size(path), before_last) << "the torn tail is cut off";
    }
    // What is saved after a cut tail is read back.
    {
        auto opened = DocumentFile::open(path).value();
        ASSERT_TRUE(opened.document.put(ROOT, "again", true));
        opened.document.commit();
        // An append after the trim lands on a clean record boundary.
        ASSERT_TRUE(opened.file.save(opened.document));
    }
    EXPECT_EQ(DocumentFile::open(path).value().document.get(ROOT, "again").value(), Value(Scalar(true)));
}

/// Lets this process write files no longer than `limit` bytes while it lives (a full disk, as
/// far as the writer can tell).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit is kept so the destructor may raise it
        // again.
        rlimit lowered { limit, m_before.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_old_handler);
    }

private:
    rlimit m_before {};
    void (*m_old_handler)(int) = nullptr;
};

TEST_F(DocumentFileTest, AFailedSaveLeavesNoHalfRecordBehind)
{
    {
        auto opened = DocumentFile::open(path).value();
        ASSERT_TRUE(opened.document.merge(sample_document()));
        ASSERT_TRUE(opened.file.save(opened.document));
        ObjId text = opened.document.put_object(ROOT, "big", ObjKind::Text).value();
        ASSERT_TRUE(opened.document.splice_text(text, 0, 0, std::string(4000, 'x')));
        opened.document.commit();
        {
            // 1000 bytes of room is less than the change carrying the 4000-character text needs.
            FileSizeLimit full(std::filesystem::file_size(path) + 1000);
            auto failed = opened.file.save(opened.document);
            ASSERT_FALSE(failed);
            EXPECT_EQ(failed.error().kind, ErrorKind::Io);
        }
        // The disk has room again: the same changes go out whole.
        ASSERT_TRUE(opened.file.save(opened.document));
    }
    auto reopened = DocumentFile::open(path);
    ASSERT_TRUE(reopened) << reopened.error().message;
    // All 4000 characters read back, so the retried record is whole.
    EXPECT_EQ(reopened->document.length(std::get<ObjectRef>(reopened->document.get(ROOT, "big").value().value()).id).value(), 4000u);
}

struct ForeignFile {
    char const* name;
    ErrorKind refusal;
    // Builds the file's content from a real document file's bytes.
    std::vector<std::uint8_t> (*bytes)(std::vector<std::uint8_t> const& document_file);
};

class ForeignFileTest : public DocumentFileTest, public ::testing::WithParamInterface<ForeignFile> { };

TEST_P(ForeignFileTest, IsRefusedAndLeftUnchanged)
{
    std::vector<std::uint8_t> document_file;
    {
        // A real file under another name in the same folder provides genuine bytes to alter.
        auto opened = DocumentFile::open(folder / "real.doc").value();
        ASSERT_TRUE(opened.document.merge(sample_document()));
        ASSERT_TRUE(opened.file.save(opened.document));
        document_file = read_bytes(folder / "real.doc");
    }
    auto const content = GetParam().bytes(document_file);
    write_bytes(path, content);
    auto opened = DocumentFile::open(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, GetParam().refusal) << opened.error().message;
    // A refused file is left as it was, unlike a torn tail, which is cut.
    EXPECT_EQ(read_bytes(path), content);
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
    ::testing::Values(
        ForeignFile { "Empty", ErrorKind::NotADocument, [](auto const&) { return std::vector<std::uint8_t> {}; } },
        ForeignFile { "Text", ErrorKind::NotADocument,
            [](auto const&) {
                std::string text = "CREATE TABLE albums (id INTEGER);\n";
                return std::vector<std::uint8_t>(text.begin(), text.end());
            } },
        ForeignFile { "OtherFormat", ErrorKind::NotADocument,
            [](auto const& real) {
                auto bytes = real;
                // Byte 8 is the last byte of the 9-byte file header; another value there is not
                // taken as this format.
                bytes[8] = 9;
                return bytes;
            } },
        ForeignFile { "DamagedInTheMiddle", ErrorKind::Damaged,
            [](auto const& real) {
                auto bytes = real;
                // Offset 23 is the 9-byte file header plus the 9-byte record header plus 5 bytes.
                // Damage with data after it is no torn tail, so the file is refused as Damaged.
                bytes[9 + 9 + 5] ^= 0xFF; // inside the first record's payload
                return bytes;
            } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(DocumentFileTest, IsHeldByOneProcessAtATime)
{
    // first stays open until the end of the test, so it still holds the file when the second open
    // runs.
    auto first = DocumentFile::open(path);
    ASSERT_TRUE(first);
    // A second open description of the file conflicts just as another process's would.
    auto second = DocumentFile::open(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, ErrorKind::InUse);
}

} // namespace
} // namespace vesk_doc
