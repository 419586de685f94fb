#include "csv_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "csv_format.hpp"

namespace db_client {

namespace {

/// Records are gathered and handed to the kernel in blocks of about this size.
constexpr std::size_t WRITE_BLOCK = 64 * 1024;

std::string system_error_text(int error)
{
    return std::strerror(error);
}

/// A file opened for writing; closed with its owner unless `close` already did.
class OutputFile {
public:
    explicit OutputFile(int fd)
        : m_fd(fd)
    {
    }
    OutputFile(OutputFile const&) = delete;
    OutputFile& operator=(OutputFile const&) = delete;
    ~OutputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] std::expected<void, std::string> write_all(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t const written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return std::unexpected(system_error_text(errno));
            }
            bytes.remove_prefix(std::size_t(written));
        }
        return {};
    }

    /// A failed close can be the first report of a failed write (network file systems).
    [[nodiscard]] std::expected<void, std::string> close()
    {
        int const fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            return std::unexpected(system_error_text(errno));
        return {};
    }

private:
    int m_fd;
};

} // namespace

std::expected<void, std::string> write_csv_file(
    std::string const& path, std::vector<std::string> const& columns, std::vector<Row> const& rows)
{
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(system_error_text(errno));
    OutputFile file(fd);
    std::string block;
    block.reserve(WRITE_BLOCK * 2);
    append_csv_record(block, std::span<std::string const>(columns));
    for (auto const& row : rows) {
        append_csv_record(block, std::span<CellValue const>(row));
        if (block.size() >= WRITE_BLOCK) {
            if (auto written = file.write_all(block); !written)
                return written;
            block.clear();
        }
    }
    if (auto written = file.write_all(block); !written)
        return written;
    return file.close();
}

} // namespace db_client
