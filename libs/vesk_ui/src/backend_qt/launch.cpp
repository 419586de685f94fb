/*
 * Starts a vesk_ui program on Qt. run makes sure there is a display and creates the application,
 * then parses arguments and opens the workspace document when the descriptor can. It then builds
 * the root widget, host, app and window and runs the event loop. Around the window it wires the
 * desktop's colour scheme, a folder watch that wakes the window when the workspace changes, and an
 * optional snapshot that writes the settled frame to a PNG and quits. Window placement is restored
 * from user settings before showing and saved after the loop, except for snapshots and windows
 * sized by argument.
 */
#include "vesk_ui/launch.hpp"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "desktop_appearance.hpp"
#include "platform.hpp"
#include "qt_convert.hpp"
#include "ui_window.hpp"
#include "vesk_ui/app.hpp"
#include "vesk_ui/folder_watch.hpp"
#include "vesk_ui/host.hpp"
#include "vesk_ui/user_settings.hpp"

namespace vesk_ui::launch {

namespace {

constexpr int SNAPSHOT_POLL_MS = 10;
constexpr int SNAPSHOT_LIMIT_MS = 5000;

// Used before any window exists; it exits at once with status 1.
void fail(std::string const& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

// root_with_args wins when both are set. Neither gives null, which run reports as a failure.
std::unique_ptr<Widget> make_root(Descriptor const& descriptor, LaunchArgs const& args)
{
    if (descriptor.root_with_args)
        return descriptor.root_with_args(args);
    if (descriptor.root)
        return descriptor.root();
    return nullptr;
}

// Waits until the window painted and nothing asks for another frame (or the limit passed),
// then writes that frame and quits with 0, or 1 when it cannot be written.
class SnapshotOnSettle {
public:
    SnapshotOnSettle(backend::UiWindow& window, std::string path)
        : m_window(window)
        , m_path(std::move(path))
        , m_started(Clock::now())
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { check(); });
        m_poll.start(SNAPSHOT_POLL_MS);
    }

private:
    void check()
    {
        // Settled means at least one frame is painted and none is scheduled. After 5000 ms
        // whatever frame is there is written, so a window that keeps asking for frames still ends.
        bool const settled = m_window.frames_painted() > 0 && !m_window.is_frame_scheduled();
        bool const overdue = Clock::now() - m_started > std::chrono::milliseconds(SNAPSHOT_LIMIT_MS);
        if (!settled && !overdue)
            return;
        m_poll.stop();
        auto const written = backend::save_png(m_window.render_image(), m_path);
        if (!written)
            std::fprintf(stderr, "%s\n", written.error().c_str());
        // Exits with 1 when the PNG could not be written, so a script can tell.
        QCoreApplication::exit(written ? 0 : 1);
    }

    backend::UiWindow& m_window;
    std::string m_path;
    TimePoint m_started;
    QTimer m_poll;
};

bool is_set(char const* name)
{
    char const* value = std::getenv(name);
    // An empty value counts as unset.
    return value && *value;
}

std::optional<std::string> environment(std::string const& name)
{
    // An empty name or an unset or empty variable gives nullopt.
    if (name.empty() || !is_set(name.c_str()))
        return std::nullopt;
    return std::string(std::getenv(name.c_str()));
}

// Asks for a frame only when a collaborator wrote to the workspace folder: the root merges in
// that frame's sync. The kernel tells of changes where it can, so an idle window does no work;
// elsewhere the folder is looked at every SCAN_INTERVAL.
class WorkspaceWake {
public:
    WorkspaceWake(backend::UiWindow& window, std::shared_ptr<persist::FolderWatch> watch)
        : m_watch(std::move(watch))
    {
        // Captures the window by reference; in run the wake is declared after the window, so it is
        // destroyed first.
        auto look = [this, &window] {
            // A wake-up that finds no change does nothing.
            if (!m_watch->changed())
                return;
            window.host().request_frame();
            window.schedule_frame();
        };
        // A non-negative notifier is a descriptor the event loop watches for reads; otherwise a
        // timer scans every SCAN_INTERVAL.
        if (m_watch->notifier() >= 0) {
            m_notifier.emplace(m_watch->notifier(), QSocketNotifier::Read);
            QObject::connect(&*m_notifier, &QSocketNotifier::activated, look);
        } else {
            QObject::connect(&m_scan, &QTimer::timeout, look);
            m_scan.start(persist::SCAN_INTERVAL);
        }
    }

private:
    std::shared_ptr<persist::FolderWatch> m_watch;
    std::optional<QSocketNotifier> m_notifier;
    QTimer m_scan;
};

std::optional<settings::UserSettings> load_user_settings(Descriptor const& descriptor)
{
    // The file location comes from XDG_CONFIG_HOME and HOME; nullopt when none can be made, and
    // the program then runs without user settings.
    auto const file
        = settings::user_settings_file(descriptor.application_id, environment("XDG_CONFIG_HOME"), environment("HOME"));
    if (!file)
        return std::nullopt;
    return settings::UserSettings::load(*file);
}

appearance::ThemeChoice theme_choice(std::optional<settings::UserSettings> const& user)
{
    // No settings, no theme key, or text that does not parse all mean following the system.
    auto const text = user ? user->get("theme") : std::nullopt;
    return text ? appearance::theme_choice_from_text(*text).value_or(appearance::ThemeChoice::System)
                : appearance::ThemeChoice::System;
}

// Puts the window where this user left it, moved onto the screens present; false when nothing
// was kept.
bool restore_placement(backend::UiWindow& window, settings::UserSettings const& user)
{
    auto const kept = settings::read_window_placement(user);
    if (!kept)
        return false;
    std::vector<Rect> screens;
    // Available geometry is each screen's usable area, and the kept rectangle is fitted to these
    // areas.
    for (QScreen const* screen : QGuiApplication::screens()) {
        QRect const area = screen->availableGeometry();
        screens.push_back(Rect::from_size({ double(area.x()), double(area.y()) }, { double(area.width()), double(area.height()) }));
    }
    // Nothing fitting the screens makes the caller fall back to the default size.
    auto const placed = settings::place_on_screens(kept->rect, screens);
    if (!placed)
        return false;
    window.setGeometry(QRect(int(placed->left), int(placed->top), int(placed->width()), int(placed->height())));
    if (kept->maximized)
        window.setWindowStates(Qt::WindowMaximized);
    return true;
}

void keep_placement(backend::UiWindow const& window, settings::UserSettings& user)
{
    // Read before the rectangle is chosen: a maximized window keeps its earlier rectangle.
    bool const maximized = window.windowStates().testFlag(Qt::WindowMaximized);
    settings::WindowPlacement placement;
    // A maximized window keeps the size it had before, to return to when it is restored.
    if (auto const before = settings::read_window_placement(user); maximized && before)
        placement.rect = before->rect;
    else {
        QRect const area = window.geometry();
        placement.rect = Rect::from_size({ double(area.x()), double(area.y()) }, { double(area.width()), double(area.height()) });
    }
    placement.maximized = maximized;
    settings::write_window_placement(user, placement);
    // A failed save is reported but does not change the exit code.
    if (auto const saved = user.save(); !saved)
        std::fprintf(stderr, "the window's place is not kept: %s\n", saved.error().c_str());
}

// Without a display Qt stops with a message about its platform plugin that tells a person
// nothing about what to do. A snapshot needs no display: it renders offscreen.
void ensure_display()
{
    // Any of these gives Qt a platform to open, so nothing is changed.
    if (is_set("QT_QPA_PLATFORM") || is_set("DISPLAY") || is_set("WAYLAND_DISPLAY"))
        return;
    if (is_set("VESK_UI_SNAPSHOT")) {
        // Set before QApplication is created, which is where Qt picks its platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    fail("There is no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
         "  - From a desktop session, start it in a terminal of that session.\n"
         "  - Over SSH, connect with X forwarding (ssh -X) or run it on the desktop itself.\n"
         "  - Without any display, start a virtual one: Xvfb :62 & then DISPLAY=:62 and run again;\n"
         "    to look at it, take a screenshot (DISPLAY=:62 import -window root shot.png).\n"
         "  - To write the first frame to a PNG without a window: VESK_UI_SNAPSHOT=frame.png");
}

int run(Descriptor const& descriptor, int argc, char** argv)
{
    ensure_display();
    // A widgets application, so that Qt's own save dialog can be shown when the desktop has none.
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(backend::to_qstring(descriptor.application_id));
    QCoreApplication::setApplicationName(backend::to_qstring(descriptor.application_id));
    // argv[0] is skipped, and the max keeps an argc of 0 from making a negative length.
    auto args = LaunchArgs::parse(std::span<char const* const>(argv + 1, std::size_t(std::max(argc - 1, 0))));
    for (auto const& problem : args.problems())
        std::fprintf(stderr, "%s\n", problem.c_str());
    std::shared_ptr<persist::FolderWatch> watch;
    // Only programs that can open a document get a workspace folder and watch. A failure to open
    // reaches the root through args instead of stopping the program.
    if (descriptor.open_document) {
        auto const folder = persist::workspace_directory(
            descriptor.application_id, args.workspace(), environment(descriptor.workspace_variable));
        if (auto opened = descriptor.open_document(folder)) {
            for (auto const& problem : opened->problems)
                std::fprintf(stderr, "%s\n", problem.c_str());
            watch = opened->watch;
            args.set_document(std::make_shared<persist::OpenedWorkspace>(std::move(*opened)));
        } else {
            std::fprintf(stderr, "the workspace document is not saved this time: %s\n", opened.error().message.c_str());
            args.set_document_problem(opened.error().message);
        }
    }
    auto root = make_root(descriptor, args);
    if (!root)
        fail("the program supplied no root widget");
    auto user = load_user_settings(descriptor);
    backend::DesktopAppearance desktop;
    Host host(std::move(root), TextRenderer(), Theme::light());
    // The saved theme choice and the scheme read at startup decide the first appearance; later
    // desktop changes come through on_change.
    host.set_appearance(theme_choice(user), desktop.scheme());
    if (user)
        host.set_user_settings(std::move(*user));
    host.set_platform(backend::platform_hooks());
    app::App app(host);
    if (descriptor.configure)
        descriptor.configure(app);
    // A width argument overrides only the width.
    WindowSize size = descriptor.default_size ? descriptor.default_size() : WindowSize {};
    if (args.initial_width())
        size.width = std::int32_t(*args.initial_width());
    backend::UiWindow window(host);
    // A desktop change restyles the host and asks the window for a frame.
    desktop.on_change([&host, &window](appearance::ColorScheme scheme) {
        host.follow_desktop(scheme);
        window.schedule_frame();
    });
    // A snapshot or a window asked for by width is laid out as asked, never as last left.
    char const* snapshot_path = std::getenv("VESK_UI_SNAPSHOT");
    // Keeping the place needs a user settings file, and neither a snapshot nor a width argument
    // may be present.
    bool const keeps_place = !host.user_settings().file().empty() && !(snapshot_path && *snapshot_path) && !args.initial_width();
    if (!keeps_place || !restore_placement(window, host.user_settings()))
        window.resize(std::max(size.width, 1), std::max(size.height, 1));
    window.show();
    std::optional<WorkspaceWake> wake;
    if (watch)
        wake.emplace(window, std::move(watch));
    std::optional<SnapshotOnSettle> snapshot;
    if (snapshot_path && *snapshot_path)
        snapshot.emplace(window, snapshot_path);
    int const code = QApplication::exec();
    // The window's place and what the program set as it ran (panes, last selection).
    if (keeps_place)
        keep_placement(window, host.user_settings());
    return code;
}

// The process's own arguments, as the kernel recorded them.
std::vector<std::string> own_command_line()
{
    // The file holds the arguments, each ended by a NUL byte. "a\0b\0" gives a and b, and a last
    // argument without a NUL is still taken; an unreadable file gives none.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string const all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t const end = all.find('\0', start);
        arguments.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

} // namespace

void run_or_exit(Descriptor const& descriptor, int argc, char** argv)
{
    int const code = run(descriptor, argc, argv);
    // The process ends here with the event loop's code.
    std::exit(code);
}

void run_or_exit(Descriptor const& descriptor)
{
    // Static, so the strings and the pointer array outlive run as a real argv would.
    static std::vector<std::string> arguments = own_command_line();
    // Qt gets a program name even when the command line could not be read.
    if (arguments.empty())
        arguments.emplace_back("vesk_ui");
    static std::vector<char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    // argv ends with a null pointer, which argc does not count.
    pointers.push_back(nullptr);
    run_or_exit(descriptor, int(pointers.size() - 1), pointers.data());
}

} // namespace vesk_ui::launch
