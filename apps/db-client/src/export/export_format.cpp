/*
 * Maps the extension of a path's file name, in any case, to one of the four export formats, or to
 * nothing.
 */
#include "export_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace db_client {

std::optional<ExportFormat> format_for_path(std::string_view path)
{
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    std::string_view const name = path.substr(path.rfind('/') + 1);
    std::size_t const dot = name.rfind('.');
    // A name such as ".csv" has its dot first, which marks a hidden name rather than an extension.
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::array<std::pair<std::string_view, ExportFormat>, 4> EXTENSIONS { {
        { "csv", ExportFormat::Csv },
        { "tsv", ExportFormat::Tsv },
        { "json", ExportFormat::Json },
        { "sql", ExportFormat::SqlInsert },
    } };
    for (auto const& [known, format] : EXTENSIONS) {
        if (extension == known)
            return format;
    }
    return std::nullopt;
}

} // namespace db_client
