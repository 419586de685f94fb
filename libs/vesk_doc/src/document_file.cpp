/*
 * Ties a document to its file on disk. open takes an exclusive, non-blocking lock on the file,
 * creating it with only a header if it is absent. It then loads the changes, cuts off a torn tail
 * and records how many changes are already stored. save appends only the changes after that count.
 * compact writes the whole document to a locked temporary file and renames it over the path. Both
 * refuse a document whose actor differs from the one it was opened with.
 */
#include "vesk_doc/document_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "append_file.hpp"
#include "file_io.hpp"
#include "load.hpp"
#include "records.hpp"
#include "vesk_doc/save.hpp"

namespace vesk_doc {

struct DocumentFile::State {
    AppendFile file;
    ActorId actor;
    /// Changes [0, saved) of the document are in the file.
    std::size_t saved = 0;
};

namespace {

std::expected<void, Error> lock(FileHandle const& file, std::filesystem::path const& path)
{
    // LOCK_NB makes a second process fail at once rather than wait; the lock is held while the
    // descriptor stays open.
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0)
        return {};
    if (errno == EWOULDBLOCK)
        return std::unexpected(Error { ErrorKind::InUse, path.string() + " is open in another process" });
    return std::unexpected(io_error("lock", path));
}

/// Whether the open file is still the one the path names (a compaction may have replaced it
/// between opening and locking).
bool still_named(FileHandle const& file, std::filesystem::path const& path)
{
    struct stat opened {
    }, named {};
    // Equal inode and device mean the same file; if either stat fails, the file counts as replaced
    // and the caller tries again.
    return ::fstat(file.fd(), &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino
        && opened.st_dev == named.st_dev;
}

std::expected<FileHandle, Error> open_locked(std::filesystem::path const& path)
{
    // Loops until the locked file is still the one at the path. A missing file is created, and a
    // file replaced after opening is dropped before the path is opened again.
    for (;;) {
        FileHandle file(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
        if (!file && errno == ENOENT) {
            // False here means another process created the file first, which is not an error: the
            // next pass opens that file.
            auto created = create_whole_file(path, records::file_header());
            if (!created)
                return std::unexpected(created.error());
            continue;
        }
        if (!file)
            return std::unexpected(io_error("open", path));
        auto locked = lock(file, path);
        if (!locked)
            return std::unexpected(locked.error());
        if (still_named(file, path))
            return file;
    }
}

} // namespace

std::expected<OpenedDocument, Error> DocumentFile::open(std::filesystem::path path)
{
    auto file = open_locked(path);
    if (!file)
        return std::unexpected(file.error());
    auto bytes = read_from(*file, path);
    if (!bytes)
        return std::unexpected(bytes.error());
    Document doc;
    auto intact = load_file(doc, *bytes);
    if (!intact)
        return std::unexpected(Error { intact.error().kind, path.string() + ": " + intact.error().message });
    // load_file gives the length of the intact prefix. For example, 1000 bytes read with 960
    // intact cuts the file to 960, so later appends follow whole records.
    if (*intact < bytes->size()) {
        // Only the torn tail of a crash is cut; everything intact stays.
        if (::ftruncate(file->fd(), static_cast<off_t>(*intact)) != 0)
            return std::unexpected(io_error("truncate", path));
        auto flushed = flush_to_disk(*file, path);
        if (!flushed)
            return std::unexpected(flushed.error());
    }
    // saved starts at change_count, so the first save writes nothing already on disk.
    auto state = std::make_unique<State>(State { AppendFile(std::move(*file), std::move(path), *intact), doc.actor(), doc.change_count() });
    return OpenedDocument { std::move(doc), DocumentFile(std::move(state)) };
}

DocumentFile::DocumentFile(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

DocumentFile::DocumentFile(DocumentFile&&) noexcept = default;
DocumentFile& DocumentFile::operator=(DocumentFile&&) noexcept = default;
DocumentFile::~DocumentFile() = default;

std::filesystem::path const& DocumentFile::path() const
{
    return m_state->file.path();
}

std::expected<void, Error> DocumentFile::save(Document const& doc)
{
    auto mine = opened_with(doc);
    if (!mine)
        return mine;
    // With 7 changes saved and 10 in the document, only changes 7, 8 and 9 are appended. saved
    // moves only after the write succeeds, so a failed save is written again in full.
    auto written = m_state->file.append(change_records(doc, m_state->saved));
    if (!written)
        return written;
    m_state->saved = doc.change_count();
    return {};
}

std::expected<void, Error> DocumentFile::compact(Document const& doc)
{
    auto mine = opened_with(doc);
    if (!mine)
        return mine;
    std::filesystem::path path = m_state->file.path();
    auto bytes = vesk_doc::save(doc);
    auto temp = write_temp_beside(path, bytes);
    if (!temp)
        return std::unexpected(temp.error());
    // Locked before it takes the name, so no other process can slip in.
    auto locked = lock(temp->file, temp->path);
    // The rename replaces the old name in one step; processes that opened the old file see it is
    // no longer named and retry.
    if (locked && ::rename(temp->path.c_str(), path.c_str()) != 0)
        locked = std::unexpected(io_error("replace", path));
    if (!locked) {
        ::unlink(temp->path.c_str());
        return locked;
    }
    // The new file's length is the size just written, so later appends continue after the
    // compacted contents.
    m_state->file = AppendFile(std::move(temp->file), path, bytes.size());
    m_state->saved = doc.change_count();
    // Makes the rename itself survive power loss.
    return flush_folder(path.parent_path());
}

std::expected<void, Error> DocumentFile::opened_with(Document const& doc) const
{
    if (doc.actor() != m_state->actor)
        return std::unexpected(Error { ErrorKind::InvalidArgument, "the document was not opened from " + path().string() });
    return {};
}

} // namespace vesk_doc
