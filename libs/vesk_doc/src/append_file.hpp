#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "file_io.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// A file that only grows by whole records, each append flushed to disk. A failed append (a
/// full disk) is cut off again, so that no later append lands behind half a record, which would
/// make everything after it unreadable.
class AppendFile {
public:
    AppendFile() = default;
    /// `size` is the length of the file's intact content.
    AppendFile(FileHandle file, std::filesystem::path path, std::uint64_t size);

    [[nodiscard]] std::expected<void, Error> append(std::span<std::uint8_t const> bytes);

    FileHandle const& handle() const { return m_file; }
    std::filesystem::path const& path() const { return m_path; }
    /// The length of the intact content.
    std::uint64_t size() const { return m_size; }

private:
    FileHandle m_file;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    /// A failed append could not be cut off: appending more would bury it.
    bool m_damaged = false;
};

} // namespace vesk_doc
