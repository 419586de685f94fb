#include "vesk_ui/persist.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "vesk_doc/save.hpp"

namespace vesk_ui::persist {

namespace {

/// The whole workspace in one locked file, as copies kept it before folders were shared.
constexpr std::string_view EARLIER_WORKSPACE_FILE = "workspace.vdoc";
constexpr std::uintmax_t EARLIER_FILE_LIMIT = std::uintmax_t(1) << 30;

std::filesystem::path home_data()
{
    char const* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
}

/// Merges the earlier single-file workspace, if the folder has one; the file is only read, so
/// a copy of an earlier version may still hold it open.
std::optional<std::string> merge_earlier_file(std::filesystem::path const& folder, vesk_doc::Document& doc)
{
    std::filesystem::path const path = folder / EARLIER_WORKSPACE_FILE;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // Read whole into memory, so a file claiming more than any workspace holds (a sparse one)
    // is left alone rather than allowed to exhaust memory.
    if (std::filesystem::file_size(path, error) > EARLIER_FILE_LIMIT || error)
        return path.string() + " is larger than any workspace; it was left as it is";
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> const bytes { std::istreambuf_iterator<char>(in), {} };
    if (!in.eof() && in.fail())
        return path.string() + " could not be read; it was left as it is";
    auto earlier = vesk_doc::load(bytes);
    if (!earlier)
        return path.string() + " was not merged: " + earlier.error().message + "; it was left as it is";
    if (auto merged = doc.merge(*earlier); !merged)
        return path.string() + " was not merged: " + merged.error().message + "; it was left as it is";
    return std::nullopt;
}

} // namespace

std::filesystem::path data_directory(std::string_view application_id)
{
    char const* data_home = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute; a relative one is ignored.
    std::filesystem::path const base = data_home && *data_home && std::filesystem::path(data_home).is_absolute()
        ? std::filesystem::path(data_home)
        : home_data();
    return base / application_id;
}

std::filesystem::path workspace_directory(std::string_view application_id,
    std::optional<std::filesystem::path> const& from_command_line, std::optional<std::string> const& from_environment)
{
    std::filesystem::path chosen;
    if (from_command_line && !from_command_line->empty())
        chosen = *from_command_line;
    else if (from_environment && !from_environment->empty())
        chosen = *from_environment;
    else
        return data_directory(application_id);
    std::error_code error;
    auto absolute = std::filesystem::absolute(chosen, error);
    return error ? chosen : absolute;
}

std::expected<OpenedWorkspace, vesk_doc::Error> open(std::filesystem::path const& folder)
{
    vesk_doc::Document doc;
    auto joined = vesk_doc::SharedFolder::join(folder, doc);
    if (!joined)
        return std::unexpected(std::move(joined.error()));
    auto watch = std::make_shared<FolderWatch>(folder, joined->own_log());
    OpenedWorkspace opened { std::move(doc), std::move(*joined), std::move(watch), {} };
    if (auto problem = merge_earlier_file(folder, opened.document))
        opened.problems.push_back(std::move(*problem));
    // The earlier file's changes go to this copy's log now, so every collaborator gets them. A
    // folder this copy cannot write is opened all the same, to be read: the owner's first save
    // says why nothing is saved.
    (void)opened.folder.publish(opened.document);
    return opened;
}

} // namespace vesk_ui::persist
