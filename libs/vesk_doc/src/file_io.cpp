/*
 * POSIX file helpers that report failures as Io errors carrying errno's text. They provide a
 * move-only owner of a descriptor, full reads and writes that retry on EINTR and short transfers,
 * and syncing of data and folders. write_temp_beside writes and syncs bytes to a randomly named
 * sibling. create_whole_file then hard-links that sibling to the target, so the file appears only
 * when complete and an existing one is never overwritten.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "vesk_doc/ids.hpp"

namespace vesk_doc {

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Self-move is skipped so the descriptor is not closed and then kept.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Error io_error(std::string_view action, std::filesystem::path const& path)
{
    // Reads errno, so it must be called before anything else can change it.
    return { ErrorKind::Io,
        std::string("cannot ") + std::string(action) + " " + path.string() + ": " + std::strerror(errno) };
}

std::expected<FileHandle, Error> open_file(std::filesystem::path const& path, int flags, int mode)
{
    int fd;
    // Retried when a signal interrupts the call; O_CLOEXEC is added to every open.
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::unexpected(io_error("open", path));
    return FileHandle(fd);
}

std::expected<std::vector<std::uint8_t>, Error> read_from(
    FileHandle const& file, std::filesystem::path const& path, std::uint64_t offset)
{
    struct stat status { };
    if (::fstat(file.fd(), &status) != 0)
        return std::unexpected(io_error("read", path));
    std::vector<std::uint8_t> bytes;
    // The reserve is only a hint: reading goes on until pread gives 0, so a file that grew after
    // fstat is still read whole.
    if (static_cast<std::uint64_t>(status.st_size) > offset)
        bytes.reserve(static_cast<std::size_t>(static_cast<std::uint64_t>(status.st_size) - offset));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        // pread reads at an explicit offset and leaves the descriptor's position untouched.
        ssize_t got = ::pread(file.fd(), buffer, sizeof buffer, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(io_error("read", path));
        if (got == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
        offset += static_cast<std::uint64_t>(got);
    }
}

std::expected<void, Error> write_all(
    FileHandle const& file, std::filesystem::path const& path, std::span<std::uint8_t const> bytes)
{
    while (!bytes.empty()) {
        ssize_t wrote = ::write(file.fd(), bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return std::unexpected(io_error("write", path));
        // After a short write, the rest is sent on the next pass.
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return {};
}

std::expected<void, Error> flush_to_disk(FileHandle const& file, std::filesystem::path const& path)
{
    if (::fdatasync(file.fd()) != 0)
        return std::unexpected(io_error("flush", path));
    return {};
}

std::expected<void, Error> flush_folder(std::filesystem::path const& folder)
{
    // An empty parent, as for a bare file name, means the current folder.
    auto handle = open_file(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
    if (!handle)
        return std::unexpected(handle.error());
    if (::fsync(handle->fd()) != 0)
        return std::unexpected(io_error("flush", folder));
    return {};
}

std::expected<TempFile, Error> write_temp_beside(
    std::filesystem::path const& beside, std::span<std::uint8_t const> bytes)
{
    TempFile temp;
    temp.path = beside;
    // Twelve hex characters of a random id make a name clash unlikely, and O_EXCL fails rather
    // than reuse a clashing file.
    temp.path += ".tmp-" + to_hex(ActorId::random().bytes).substr(0, 12);
    auto file = open_file(temp.path, O_RDWR | O_CREAT | O_EXCL | O_APPEND, 0644);
    if (!file)
        return std::unexpected(file.error());
    temp.file = std::move(*file);
    auto written = write_all(temp.file, temp.path, bytes);
    if (written)
        written = flush_to_disk(temp.file, temp.path);
    // A partly written temporary file is removed; its handle closes with temp.
    if (!written) {
        ::unlink(temp.path.c_str());
        return std::unexpected(written.error());
    }
    return temp;
}

std::expected<bool, Error> create_whole_file(std::filesystem::path const& path, std::span<std::uint8_t const> bytes)
{
    auto temp = write_temp_beside(path, bytes);
    if (!temp)
        return std::unexpected(temp.error());
    int linked = ::link(temp->path.c_str(), path.c_str());
    // errno is saved because the unlink below may overwrite it.
    int link_errno = errno;
    ::unlink(temp->path.c_str());
    // EEXIST means the path already existed, reported as false rather than as an error.
    if (linked != 0 && link_errno == EEXIST)
        return false;
    if (linked != 0) {
        errno = link_errno;
        return std::unexpected(io_error("create", path));
    }
    // Makes the new name survive power loss.
    auto flushed = flush_folder(path.parent_path());
    if (!flushed)
        return std::unexpected(flushed.error());
    return true;
}

} // namespace vesk_doc
