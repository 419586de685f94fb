#include "vesk_doc/shared_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "append_file.hpp"
#include "file_io.hpp"
#include "load.hpp"
#include "log_reader.hpp"
#include "own_log.hpp"
#include "records.hpp"

namespace vesk_doc {

namespace {

constexpr std::string_view LOG_SUFFIX = ".log";

/// Which file a name held, and how it looked, when it was read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;

    bool operator==(FileStamp const&) const = default;
};

FileStamp stamp_of(struct stat const& status)
{
    return { status.st_dev, status.st_ino, static_cast<std::uint64_t>(status.st_size),
        std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
}

/// How far this replica has read another replica's log.
struct LogCursor {
    std::uint64_t offset = 0;
    FileStamp read;
    /// The file as it was when reading stopped at something it cannot pass (damage, a file
    /// that is not a log): it is read again once it changes.
    std::optional<FileStamp> stuck;
    /// Damaged records passed over, looked at again when the file changes (a sync tool may
    /// bring the intact file).
    std::set<std::uint64_t> passed;
    /// Damage already reported, by offset, so that it is reported once.
    std::set<std::uint64_t> reported;
    bool refusal_reported = false;
    /// The changes read from the file.
    std::vector<ChangeHash> holds;
    /// The name could not be opened (a link, a vanished file): reported once.
    bool unopenable = false;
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
    std::string writer;
    AppendFile own_log;
    /// The changes the own log holds.
    std::vector<ChangeHash> own_holds;
    ActorId actor;
    std::map<std::string, LogCursor> logs;
    /// Hashes of the changes some log in the folder holds.
    std::unordered_set<ChangeHash, ChangeHashHash> in_folder;
    /// Changes [0, considered) of the document were published or found in the folder.
    std::size_t considered = 0;
    /// A log was deleted or cut back: changes it held may now be nowhere in the folder.
    bool lost_changes = false;
    /// Problems found while joining, reported by the first `receive`.
    std::vector<Error> unreported;

    /// Applies intact records of a log, noting the changes in `holds`; the first refusal is
    /// kept in `refused`.
    void take(Document& doc, std::vector<records::Record> const& piece, std::vector<ChangeHash>& holds,
        std::optional<Error>& refused)
    {
        for (auto const& record : piece)
            if (record.type == records::RecordType::Change) {
                in_folder.insert(ChangeHash { record.digest });
                holds.push_back(ChangeHash { record.digest });
            }
        if (auto applied = apply_records(doc, piece); !applied && !refused)
            refused = std::move(applied.error());
    }

    /// Takes over (or creates) this replica's log; its intact records go to `take`.
    std::expected<void, Error> claim(TakeRecords const& take)
    {
        own_holds.clear();
        auto own = claim_own_log(folder, writer, actor, take);
        if (!own)
            return std::unexpected(own.error());
        own_log = std::move(*own);
        return {};
    }

    /// Whether this replica holds a log of its own, which it has not when it could not write one.
    bool claimed() const { return own_log.handle().fd() >= 0; }

    /// Whether the own log is still the file its name holds, as long as this replica wrote it.
    bool own_log_in_place() const
    {
        struct stat opened {}, named {};
        return ::fstat(own_log.handle().fd(), &opened) == 0 && ::stat(own_log.path().c_str(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && static_cast<std::uint64_t>(named.st_size) >= own_log.size();
    }

    /// Forgets which changes the folder holds beyond what the logs read now hold, so that the
    /// next publish writes every change found nowhere.
    void recount_folder()
    {
        in_folder.clear();
        in_folder.insert(own_holds.begin(), own_holds.end());
        for (auto const& [name, cursor] : logs)
            in_folder.insert(cursor.holds.begin(), cursor.holds.end());
        considered = 0;
        lost_changes = false;
    }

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
    // The folder's own path in the name too: two folders of one machine that a sync tool
    // merges must not hold logs of one name.
    std::error_code unresolved;
    auto const absolute = std::filesystem::weakly_canonical(state->folder, unresolved);
    state->writer = local_writer() + "\n" + (unresolved ? state->folder : absolute).string();
    state->actor = doc.actor();
    // What this person wrote here in earlier runs on this machine is read from the log taken
    // over like any other replica's.
    std::optional<Error> refused;
    State& taking = *state;
    // A folder this replica cannot write (read-only, full, not its own) is still read: what it
    // holds is shown, and `publish` tries to claim a log again and says why it cannot.
    (void)state->claim(
        [&](std::vector<records::Record> const& piece) { taking.take(doc, piece, taking.own_holds, refused); });
    if (refused)
        state->unreported.push_back(Error { refused->kind, state->own_log.path().string() + ": " + refused->message });
    SharedFolder shared(std::move(state));
    if (auto received = shared.receive(doc); !received)
        shared.m_state->unreported.push_back(std::move(received.error()));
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
    // The own log deleted, or replaced by an older copy of it (a sync tool, a restore): a new
    // one gets everything the folder lacks, from memory.
    // (What a file put in its place holds was written by this person on this machine: only
    // noted.)
    if (!m_state->own_log_in_place()) {
        auto claimed = m_state->claim([&](std::vector<records::Record> const& piece) {
            for (auto const& record : piece)
                if (record.type == records::RecordType::Change)
                    m_state->own_holds.push_back(ChangeHash { record.digest });
        });
        if (!claimed)
            return claimed;
        m_state->recount_folder();
    }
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
    m_state->own_holds.insert(m_state->own_holds.end(), written.begin(), written.end());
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
    std::vector<Error> problems = std::exchange(m_state->unreported, {});
    std::set<std::string> listed;
    for (auto const& entry : entries) {
        std::string name = entry.path().filename().string();
        if (!is_log_name(name) || entry.path() == m_state->own_log.path())
            continue;
        listed.insert(name);
        if (auto read = m_state->read_log(doc, name, m_state->logs[name]); !read)
            problems.push_back(std::move(read.error()));
    }
    // A log deleted (or never synced here after all) leaves its changes nowhere in the folder
    // but in the replicas that read it: each writes them again into its own log.
    std::erase_if(m_state->logs, [&](auto const& log) {
        bool const gone = !listed.contains(log.first);
        m_state->lost_changes |= gone && !log.second.holds.empty();
        return gone;
    });
    // Without a log of its own this replica only reads; `publish` says why.
    if (m_state->claimed() && (m_state->lost_changes || !m_state->own_log_in_place())) {
        m_state->recount_folder();
        if (auto published = publish(doc); !published)
            problems.push_back(std::move(published.error()));
    }
    if (problems.empty())
        return doc.change_count() - before;
    // Every problem once, in one report.
    Error report = std::move(problems.front());
    for (std::size_t index = 1; index < problems.size(); ++index)
        report.message += "; " + problems[index].message;
    return std::unexpected(std::move(report));
}

std::expected<void, Error> SharedFolder::State::read_log(Document& doc, std::string const& name, LogCursor& cursor)
{
    std::filesystem::path path = folder / name;
    // Another replica's files are not to be trusted with a link or a pipe that would make this
    // replica read someone else's file or wait forever.
    auto file = open_file(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!file) {
        if (std::exchange(cursor.unopenable, true))
            return {};
        return std::unexpected(file.error());
    }
    cursor.unopenable = false;
    struct stat status {};
    if (::fstat(file->fd(), &status) != 0)
        return std::unexpected(io_error("read", path));
    FileStamp const stamp = stamp_of(status);
    if (cursor.stuck == stamp)
        return {};
    cursor.stuck.reset();
    auto stop = [&](Error error) -> std::expected<void, Error> {
        cursor.stuck = stamp;
        return std::unexpected(Error { error.kind, path.string() + ": " + error.message });
    };
    if (!S_ISREG(status.st_mode))
        return stop({ ErrorKind::NotADocument, "not a document log" });
    // Cut back (rolled back by a sync tool, rewritten): read from the start again; changes
    // read before are simply known already, and those it no longer holds may be nowhere now.
    // A file replaced by a longer one is taken as grown, as sync tools replace files they copy.
    if (stamp.size < cursor.offset) {
        cursor.offset = 0;
        cursor.passed.clear();
        lost_changes |= !cursor.holds.empty();
        cursor.holds.clear();
    }
    bool const changed = !(stamp == cursor.read);
    cursor.read = stamp;
    if (cursor.offset == 0) {
        if (stamp.size < records::HEADER_SIZE)
            return {}; // logs are created whole, but a copy may still be on its way
        std::vector<std::uint8_t> header(records::HEADER_SIZE);
        if (::pread(file->fd(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            return std::unexpected(io_error("read", path));
        if (!records::has_header(header))
            return stop(records::header_error(header));
        cursor.offset = records::HEADER_SIZE;
    }
    std::optional<Error> refused;
    auto take = [&](std::vector<records::Record> const& piece) { this->take(doc, piece, cursor.holds, refused); };
    for (auto it = cursor.passed.begin(); changed && it != cursor.passed.end();) {
        auto mended = read_record_at(*file, path, *it, stamp.size, take);
        if (!mended)
            return std::unexpected(mended.error());
        it = *mended ? cursor.passed.erase(it) : std::next(it);
    }
    auto read = read_log_records(*file, path, cursor.offset, stamp.size, take);
    if (!read)
        return std::unexpected(read.error());
    cursor.offset = read->end;
    if (read->stuck)
        cursor.stuck = stamp;
    std::optional<std::uint64_t> unreported;
    for (std::uint64_t damaged : read->damaged) {
        if (!read->stuck || damaged != read->end)
            cursor.passed.insert(damaged);
        if (cursor.reported.insert(damaged).second && !unreported)
            unreported = damaged;
    }
    if (unreported)
        return std::unexpected(Error { ErrorKind::Damaged,
            path.string() + ": damaged record at byte " + std::to_string(*unreported)
                + "; the intact records around it were read" });
    if (refused && !std::exchange(cursor.refusal_reported, true))
        return std::unexpected(Error { refused->kind, path.string() + ": " + refused->message });
    return {};
}

} // namespace vesk_doc
