#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vesk_ui/geometry.hpp"

namespace vesk_ui::settings {

/// This user's preferences for one program on this machine, never part of a shared document:
/// `key=value` lines in one small file. Only preferences live here, so a missing or damaged
/// file gives the defaults instead of an error. UI thread only.
class UserSettings {
public:
    /// Reads `file`; lines that are not `key=value` are passed over.
    static UserSettings load(std::filesystem::path file);

    std::optional<std::string_view> get(std::string_view key) const;
    std::optional<std::int64_t> get_int(std::string_view key) const;
    /// Keys and values are single lines; a line break in either is replaced by a space.
    void set(std::string_view key, std::string_view value);
    /// Writes the whole file under a temporary name and moves it into place.
    [[nodiscard]] std::expected<void, std::string> save() const;
    std::filesystem::path const& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::map<std::string, std::string, std::less<>> m_values;
};

/// `$XDG_CONFIG_HOME/<application id>/settings`, else `~/.config/<application id>/settings`;
/// nothing when neither variable names an absolute folder.
std::optional<std::filesystem::path> user_settings_file(
    std::string_view application_id, std::optional<std::string> const& config_home, std::optional<std::string> const& home);

/// Where and how big the window was, in the desktop's logical pixels.
struct WindowPlacement {
    Rect rect;
    bool maximized = false;
};

std::optional<WindowPlacement> read_window_placement(UserSettings const& settings);
void write_window_placement(UserSettings& settings, WindowPlacement const& placement);

/// The stored rectangle moved and shrunk onto the screens present: onto the screen it overlaps
/// most, else centred on the first. Nothing without screens.
std::optional<Rect> place_on_screens(Rect stored, std::span<Rect const> screens);

} // namespace vesk_ui::settings
