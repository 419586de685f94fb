#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace db_client {

/// What publishing does when the destination's name is taken.
enum class Existing : unsigned char {
    /// Fail with the system's "File exists"; the file under that name is never touched.
    Keep,
    /// Take the name over in one step: readers see the old file or the new one, never a mix.
    Replace,
};

/// A file written under no name (or a hidden temporary one) in its destination's folder, which
/// appears under the destination's name only when `publish` succeeds. Until then, and whenever
/// anything fails, nothing is left behind. UI or worker thread, one at a time.
///
/// How it works:
///   1. `create` opens an unnamed file in the folder (O_TMPFILE), or where the file system has
///      none, a new hidden name beside the destination;
///   2. `write` hands bytes to the kernel; a short disk shows here or at `publish`;
///   3. `publish` flushes the file to the disk and links it in under the destination's name
///      (linkat, which never replaces) or, to replace, under a temporary name then renamed over
///      the old file; a hidden name is renamed with RENAME_NOREPLACE (link and unlink where the
///      file system has no such rename).
class ExportFile {
public:
    /// Opens the file that will become `destination`; the system's text when the folder
    /// refuses.
    [[nodiscard]] static std::expected<ExportFile, std::string> create(std::string const& destination);

    ExportFile(ExportFile&& other) noexcept;
    ExportFile& operator=(ExportFile&&) = delete;
    ExportFile(ExportFile const&) = delete;
    ~ExportFile();

    [[nodiscard]] std::expected<void, std::string> write(std::string_view bytes);
    /// Gives the file its name; afterwards the object holds nothing.
    [[nodiscard]] std::expected<void, std::string> publish(Existing existing);

private:
    ExportFile(int folder, int file, std::string name, std::string hidden_name);

    void discard();

    int m_folder = -1;
    int m_file = -1;
    /// The destination's name inside the folder.
    std::string m_name;
    /// The temporary name the file is written under; empty for an unnamed file.
    std::string m_hidden_name;
};

} // namespace db_client
