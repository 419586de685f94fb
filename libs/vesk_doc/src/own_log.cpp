#include "own_log.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "records.hpp"
#include "vesk_doc/sha256.hpp"

namespace vesk_doc {

namespace {

/// Numbered logs a writer may hold at once: one per replica it runs on this machine at a time.
constexpr int SLOTS = 16;

std::filesystem::path slot_path(std::filesystem::path const& folder, std::string const& writer, int slot)
{
    std::string const name = "vesk_doc.log\n" + writer + "\n" + std::to_string(slot);
    auto digest = sha256({ reinterpret_cast<std::uint8_t const*>(name.data()), name.size() });
    std::array<std::uint8_t, 16> id {};
    std::copy_n(digest.begin(), id.size(), id.begin());
    return folder / (to_hex(id) + ".log");
}

enum class Claim { Taken, Busy, CannotLock };

/// Locks an open log; Busy when another replica holds it.
Claim lock(FileHandle const& file)
{
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0)
        return Claim::Taken;
    return errno == EWOULDBLOCK ? Claim::Busy : Claim::CannotLock;
}

/// A new log named after the actor, as replicas wrote them before logs were kept.
std::expected<AppendFile, Error> actor_log(std::filesystem::path const& folder, ActorId const& actor)
{
    auto path = folder / (to_hex(actor.bytes) + ".log");
    auto header = records::file_header();
    auto created = create_whole_file(path, header);
    if (!created)
        return std::unexpected(created.error());
    if (!*created)
        return std::unexpected(Error { ErrorKind::InUse, path.string() + " exists: another replica writes as this actor" });
    auto file = open_file(path, O_WRONLY | O_APPEND);
    if (!file)
        return std::unexpected(file.error());
    return AppendFile(std::move(*file), path, header.size());
}

/// Reads a locked log of this writer's; its intact length, or nothing when it is not a log or
/// damaged inside (it stays for readers, who get its intact records, and is not appended to).
std::expected<std::optional<std::uint64_t>, Error> intact_length(
    FileHandle const& file, std::filesystem::path const& path, TakeRecords const& take)
{
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return std::unexpected(io_error("read", path));
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    auto const size = static_cast<std::uint64_t>(status.st_size);
    std::vector<std::uint8_t> header(records::HEADER_SIZE);
    if (size < header.size() || ::pread(file.fd(), header.data(), header.size(), 0) != ssize_t(header.size())
        || !records::has_header(header))
        return std::nullopt;
    auto read = read_log_records(file, path, records::HEADER_SIZE, size, take);
    if (!read)
        return std::unexpected(read.error());
    if (!read->damaged.empty())
        return std::nullopt;
    return read->end;
}

} // namespace

std::string local_writer()
{
    std::string user = std::to_string(::getuid());
    // The reentrant form: copies join folders from several threads at once.
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        user = found->pw_name;
    std::string machine;
    std::getline(std::ifstream("/etc/machine-id"), machine);
    if (machine.empty()) {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0)
            machine = host;
    }
    return user + "@" + machine;
}

std::expected<AppendFile, Error> claim_own_log(
    std::filesystem::path const& folder, std::string const& writer, ActorId const& actor, TakeRecords const& take)
{
    auto const header = records::file_header();
    for (int slot = 0; slot < SLOTS; ++slot) {
        auto const path = slot_path(folder, writer, slot);
        auto created = create_whole_file(path, header);
        if (!created)
            return std::unexpected(created.error());
        auto file = open_file(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
        if (!file)
            continue; // taken over by something that is not a log
        switch (lock(*file)) {
        case Claim::Busy:
            continue;
        case Claim::CannotLock:
            return actor_log(folder, actor);
        case Claim::Taken:
            break;
        }
        auto length = intact_length(*file, path, take);
        if (!length)
            return std::unexpected(length.error());
        if (!*length)
            continue;
        // A write cut short by a crash is cut off, so that what follows is readable.
        if (::ftruncate(file->fd(), static_cast<off_t>(**length)) != 0)
            return std::unexpected(io_error("truncate", path));
        return AppendFile(std::move(*file), path, **length);
    }
    return actor_log(folder, actor);
}

} // namespace vesk_doc
