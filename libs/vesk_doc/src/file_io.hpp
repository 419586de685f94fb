#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// An open file descriptor, closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// An Io error naming the action, the path and the system's reason (from errno).
Error io_error(std::string_view action, std::filesystem::path const& path);

[[nodiscard]] std::expected<FileHandle, Error> open_file(std::filesystem::path const& path, int flags, int mode = 0644);
/// Everything from offset to the end of the file.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, Error> read_from(
    FileHandle const& file, std::filesystem::path const& path, std::uint64_t offset = 0);
[[nodiscard]] std::expected<void, Error> write_all(
    FileHandle const& file, std::filesystem::path const& path, std::span<std::uint8_t const> bytes);
/// Writes to the disk what was written to the file.
[[nodiscard]] std::expected<void, Error> flush_to_disk(FileHandle const& file, std::filesystem::path const& path);
/// Makes a rename or a new name in a folder survive power loss.
[[nodiscard]] std::expected<void, Error> flush_folder(std::filesystem::path const& folder);

/// A new file in the same folder as `beside`, holding bytes already on disk, open for appending.
struct TempFile {
    std::filesystem::path path;
    FileHandle file;
};
[[nodiscard]] std::expected<TempFile, Error> write_temp_beside(
    std::filesystem::path const& beside, std::span<std::uint8_t const> bytes);

/// Creates a file holding bytes without ever exposing a partial one: they are written to a
/// temporary file that is then linked in place, which fails rather than replaces an existing
/// file. Gives false when the path existed already.
[[nodiscard]] std::expected<bool, Error> create_whole_file(
    std::filesystem::path const& path, std::span<std::uint8_t const> bytes);

} // namespace vesk_doc
