/*
 * Appends a record and flushes it to disk, growing the intact size only once both succeed. A
 * failed write or flush is cut back to that size.
 */
#include "append_file.hpp"

#include <unistd.h>

namespace vesk_doc {

AppendFile::AppendFile(FileHandle file, std::filesystem::path path, std::uint64_t size)
    : m_file(std::move(file))
    , m_path(std::move(path))
    , m_size(size)
{
}

std::expected<void, Error> AppendFile::append(std::span<std::uint8_t const> bytes)
{
    if (m_damaged)
        return std::unexpected(Error { ErrorKind::Io, m_path.string() + " holds an unfinished write; reopen it" });
    if (bytes.empty())
        return {};
    auto written = write_all(m_file, m_path, bytes);
    if (written)
        written = flush_to_disk(m_file, m_path);
    if (!written) {
        // If cutting back fails, the damaged flag makes every later append refuse rather than land
        // behind the partial bytes.
        if (::ftruncate(m_file.fd(), static_cast<off_t>(m_size)) != 0)
            m_damaged = true;
        return written;
    }
    m_size += bytes.size();
    return {};
}

} // namespace vesk_doc
