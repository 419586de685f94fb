/*
 * Keeps user settings as a flat key=value text file. load reads the file into a map, get and
 * get_int read values, and set cleans each key and value so that every entry stays on one line.
 * save writes the whole map to a temporary file beside the target and renames it over the target.
 * user_settings_file picks where the file lives, and the window-placement helpers store a window
 * rectangle under window.* keys and fit it back onto the current screens. set only changes the
 * map; nothing reaches disk until save runs.
 */
#include "vesk_ui/user_settings.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace vesk_ui::settings {
namespace {

// Line breaks become spaces so an entry cannot spill onto extra lines of the file; for example
// "a\nb" is stored as "a b".
std::string one_line(std::string_view text)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

double overlap_area(Rect a, Rect b)
{
    Rect const both = a.intersected(b);
    // Zero when the rectangles don't meet, so non-overlapping screens never count as a match.
    return both.is_empty() ? 0 : both.width() * both.height();
}

} // namespace

// A missing or unreadable file leaves the map empty but keeps the path, so a later save creates
// the file.
UserSettings UserSettings::load(std::filesystem::path file)
{
    UserSettings settings;
    settings.m_file = std::move(file);
    std::ifstream in(settings.m_file);
    std::string line;
    while (std::getline(in, line)) {
        auto const equals = line.find('=');
        // Lines with no '=' or an empty key are skipped. The split is at the first '=', so a value
        // may itself contain '='. Nothing is trimmed, so "x = 1" gives the key "x " and the value
        // " 1".
        if (equals == std::string::npos || equals == 0)
            continue;
        // When a key appears twice, its later line wins.
        settings.m_values.insert_or_assign(line.substr(0, equals), line.substr(equals + 1));
    }
    return settings;
}

std::optional<std::string_view> UserSettings::get(std::string_view key) const
{
    auto const found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    // The view points into the stored string, so it stays valid only until set replaces that key
    // or the settings object is destroyed.
    return std::string_view(found->second);
}

std::optional<std::int64_t> UserSettings::get_int(std::string_view key) const
{
    auto const text = get(key);
    if (!text)
        return std::nullopt;
    std::int64_t value = 0;
    // Reads base-10 digits with an optional '-'. The whole value must be consumed: "12" gives 12,
    // while "12px", " 12", "" and out-of-range numbers all give nullopt.
    auto const [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

void UserSettings::set(std::string_view key, std::string_view value)
{
    std::string clean_key = one_line(key);
    // load splits at the first '=', so an '=' left in a key would move the split; "a=b" is
    // therefore stored as "a_b". Values keep their '=' because everything after the first one is
    // the value.
    std::replace(clean_key.begin(), clean_key.end(), '=', '_');
    m_values.insert_or_assign(std::move(clean_key), one_line(value));
}

std::expected<void, std::string> UserSettings::save() const
{
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error)
        return std::unexpected("can't create " + m_file.parent_path().string() + ": " + error.message());
    // The temporary file sits in the same folder so the rename stays on one filesystem, and the
    // process id in its name keeps two running instances from writing the same temporary.
    auto const temporary = m_file.parent_path() / (m_file.filename().string() + "." + std::to_string(::getpid()) + ".new");
    {
        // The inner scope closes the stream before the rename. The file lists entries in the map's
        // iteration order.
        std::ofstream out(temporary, std::ios::trunc);
        for (auto const& [key, value] : m_values)
            out << key << '=' << value << '\n';
        out.flush();
        if (!out)
            return std::unexpected("can't write " + temporary.string());
    }
    // The rename replaces the target in one step, so a reader sees either the old file or the
    // complete new one. If it fails, the temporary is removed and the old file is left untouched.
    std::filesystem::rename(temporary, m_file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return std::unexpected("can't replace " + m_file.string());
    }
    return {};
}

std::optional<std::filesystem::path> user_settings_file(
    std::string_view application_id, std::optional<std::string> const& config_home, std::optional<std::string> const& home)
{
    // A relative folder in these variables is not a folder to trust: it depends on where we started.
    if (config_home && std::filesystem::path(*config_home).is_absolute())
        return std::filesystem::path(*config_home) / application_id / "settings";
    // Example: with application_id "app", config_home "/c" gives "/c/app/settings". A relative
    // config_home together with home "/h" gives "/h/.config/app/settings".
    if (home && std::filesystem::path(*home).is_absolute())
        return std::filesystem::path(*home) / ".config" / application_id / "settings";
    return std::nullopt;
}

std::optional<WindowPlacement> read_window_placement(UserSettings const& settings)
{
    auto const x = settings.get_int("window.x");
    auto const y = settings.get_int("window.y");
    auto const width = settings.get_int("window.width");
    auto const height = settings.get_int("window.height");
    // All four numbers must be present and parse, and the size must be positive; otherwise no
    // placement is restored at all.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.rect = Rect::from_size({ double(*x), double(*y) }, { double(*width), double(*height) });
    // Only the exact value "true" means maximized; a missing key or any other text means not
    // maximized.
    placement.maximized = settings.get("window.maximized") == std::optional<std::string_view>("true");
    return placement;
}

void write_window_placement(UserSettings& settings, WindowPlacement const& placement)
{
    // The casts truncate toward zero, so a left edge of 10.7 is saved as "10".
    settings.set("window.x", std::to_string(std::int64_t(placement.rect.left)));
    settings.set("window.y", std::to_string(std::int64_t(placement.rect.top)));
    settings.set("window.width", std::to_string(std::int64_t(placement.rect.width())));
    settings.set("window.height", std::to_string(std::int64_t(placement.rect.height())));
    settings.set("window.maximized", placement.maximized ? "true" : "false");
}

// Picks the screen with the largest overlap. Ties keep the earlier screen, and the first screen is
// used when none overlaps. The rectangle is then shrunk to fit that screen and either clamped
// inside it or, with no overlap, centred on it. Example: stored left 1900, top 100, size 400x300
// on a 1920x1080 screen at the origin overlaps by 20x300. The left edge clamps to 1920-400=1520,
// giving 1520,100 at size 400x300.
std::optional<Rect> place_on_screens(Rect stored, std::span<Rect const> screens)
{
    if (screens.empty())
        return std::nullopt;
    Rect const* target = &screens.front();
    double best = 0;
    for (auto const& screen : screens) {
        if (double const area = overlap_area(stored, screen); area > best) {
            best = area;
            target = &screen;
        }
    }
    double const width = std::min(stored.width(), target->width());
    double const height = std::min(stored.height(), target->height());
    if (best == 0) {
        Point const center = target->center();
        return Rect::from_size({ center.x - width / 2, center.y - height / 2 }, { width, height });
    }
    // Width and height never exceed the target's, so the upper bound is never below the lower one,
    // as std::clamp requires.
    double const left = std::clamp(stored.left, target->left, target->right - width);
    double const top = std::clamp(stored.top, target->top, target->bottom - height);
    return Rect::from_size({ left, top }, { width, height });
}

} // namespace vesk_ui::settings
