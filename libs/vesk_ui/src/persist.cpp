#include "vesk_ui/persist.hpp"

#include <cstdlib>
#include <system_error>

namespace vesk_ui::persist {

namespace {

constexpr std::string_view WORKSPACE_FILE = "workspace.vdoc";

std::filesystem::path home_data()
{
    char const* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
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

std::expected<vesk_doc::OpenedDocument, vesk_doc::Error> open(std::string_view application_id)
{
    std::filesystem::path const folder = data_directory(application_id);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(vesk_doc::Error { vesk_doc::ErrorKind::Io, "create " + folder.string() + ": " + error.message() });
    return vesk_doc::DocumentFile::open(folder / WORKSPACE_FILE);
}

} // namespace vesk_ui::persist
