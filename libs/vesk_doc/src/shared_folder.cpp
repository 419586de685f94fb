#include "vesk_doc/shared_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "append_file.hpp"
#include "file_io.hpp"
#include "load.hpp"
#include "records.hpp"

namespace vesk_doc {

namespace {

constexpr std::string_view LOG_SUFFIX = ".log";

/// How far this replica has read another replica's log.
struct LogCursor {
    std::uint64_t offset = 0;
    bool passed_over = false;
};

bool is_log_name(std::string const& name)
{
    std::size_t stem = name.size() - LOG_SUFFIX.size();
    return name.size() == 32 + LOG_SUFFIX.size() && name.ends_with(LOG_SUFFIX)
        && std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(stem),
            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

struct SharedFolder::State {
    std::filesystem::path folder;
    AppendFile own_log;
    ActorId actor;
    std::map<std::string, LogCursor> logs;
    /// Hashes of the changes some log in the folder holds.
    std::unordered_set<ChangeHash, ChangeHashHash> in_folder;
    /// Changes [0, considered) of the document were published or found in the folder.
    std::size_t considered = 0;
    /// A log that could not be read while joining, reported by the next `receive`.
    std::optional<Error> unreported;

    /// Reads one other replica's log from where the last read stopped.
    std::expected<void, Error> read_log(Document& doc, std::string const& name, LogCursor& cursor);
};

std::expected<SharedFolder, Error> SharedFolder::join(std::filesystem::path folder, Document& doc)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return std::unexpected(Error { ErrorKind::Io, "cannot create " + folder.string() + ": " + failure.message() });
    auto state = std::make_unique<State>();
    state->folder = std::move(folder);
    state->actor = doc.actor();
    auto own_path = state->folder / (to_hex(state->actor.bytes) + std::string(LOG_SUFFIX));
    auto header = records::file_header();
    auto created = create_whole_file(own_path, header);
    if (!created)
        return std::unexpected(created.error());
    if (!*created)
        return std::unexpected(
            Error { ErrorKind::InUse, own_path.string() + " exists: another replica writes as this actor" });
    auto own = open_file(own_path, O_WRONLY | O_APPEND);
    if (!own)
        return std::unexpected(own.error());
    state->own_log = AppendFile(std::move(*own), own_path, header.size());
    SharedFolder shared(std::move(state));
    if (auto received = shared.receive(doc); !received)
        shared.m_state->unreported = std::move(received.error());
    return shared;
}

SharedFolder::SharedFolder(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

SharedFolder::SharedFolder(SharedFolder&&) noexcept = default;
SharedFolder& SharedFolder::operator=(SharedFolder&&) noexcept = default;
SharedFolder::~SharedFolder() = default;

std::filesystem::path const& SharedFolder::folder() const
{
    return m_state->folder;
}

std::filesystem::path const& SharedFolder::own_log() const
{
    return m_state->own_log.path();
}

std::expected<void, Error> SharedFolder::publish(Document const& doc)
{
    if (doc.actor() != m_state->actor)
        return std::unexpected(
            Error { ErrorKind::InvalidArgument, "the document did not join " + m_state->folder.string() });
    std::vector<std::uint8_t> bytes;
    std::vector<ChangeHash> written;
    for (std::size_t index = m_state->considered; index < doc.change_count(); ++index) {
        ChangeHash hash = doc.hash_at(index);
        if (m_state->in_folder.contains(hash))
            continue;
        records::append_record(bytes, records::RecordType::Change, doc.encoded_change(index));
        written.push_back(hash);
    }
    auto appended = m_state->own_log.append(bytes);
    if (!appended)
        return appended;
    m_state->in_folder.insert(written.begin(), written.end());
    m_state->considered = doc.change_count();
    return {};
}

std::expected<std::size_t, Error> SharedFolder::receive(Document& doc)
{
    std::error_code failure;
    std::filesystem::directory_iterator entries(m_state->folder, failure);
    if (failure)
        return std::unexpected(
            Error { ErrorKind::Io, "cannot list " + m_state->folder.string() + ": " + failure.message() });
    std::size_t before = doc.change_count();
    std::expected<std::size_t, Error> result;
    if (m_state->unreported)
        result = std::unexpected(*std::exchange(m_state->unreported, std::nullopt));
    for (auto const& entry : entries) {
        std::string name = entry.path().filename().string();
        if (!is_log_name(name) || entry.path() == m_state->own_log.path())
            continue;
        LogCursor& cursor = m_state->logs[name];
        if (cursor.passed_over)
            continue;
        auto read = m_state->read_log(doc, name, cursor);
        if (!read) {
            cursor.passed_over = true;
            if (result)
                result = std::unexpected(read.error());
        }
    }
    if (!result)
        return result;
    return doc.change_count() - before;
}

std::expected<void, Error> SharedFolder::State::read_log(Document& doc, std::string const& name, LogCursor& cursor)
{
    std::filesystem::path path = folder / name;
    // Another replica's files are not to be trusted with a link or a pipe that would make this
    // replica read someone else's file or wait forever.
    auto file = open_file(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!file)
        return std::unexpected(file.error());
    struct stat status {};
    if (::fstat(file->fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::unexpected(Error { ErrorKind::NotADocument, path.string() + " is not a document log" });
    auto bytes = read_from(*file, path, cursor.offset);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::span<std::uint8_t const> unread(*bytes);
    if (cursor.offset == 0) {
        if (unread.size() < records::HEADER_SIZE)
            return {}; // logs are created whole, but a copy may still be on its way
        if (!records::has_header(unread))
            return std::unexpected(
                Error { ErrorKind::NotADocument, path.string() + ": " + records::header_error(unread).message });
        unread = unread.subspan(records::HEADER_SIZE);
        cursor.offset = records::HEADER_SIZE;
    }
    // An incomplete last record is a write in progress: it is read next time.
    auto scan = records::scan_records(unread);
    if (!scan)
        return std::unexpected(Error { scan.error().kind, path.string() + ": " + scan.error().message });
    for (auto const& record : scan->records)
        if (record.type == records::RecordType::Change)
            in_folder.insert(ChangeHash { record.digest });
    cursor.offset += scan->valid_length;
    auto applied = apply_records(doc, scan->records);
    if (!applied)
        return std::unexpected(Error { applied.error().kind, path.string() + ": " + applied.error().message });
    return {};
}

} // namespace vesk_doc
