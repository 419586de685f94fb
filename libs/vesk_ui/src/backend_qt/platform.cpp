/*
 * Creates a process-wide QApplication on demand, exposes the clipboard to the toolkit as string
 * callbacks, and writes images as PNG files. The clipboard hooks look up QGuiApplication's
 * clipboard on each call, not when they are built.
 */
#include "platform.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include "qt_convert.hpp"
#include "vesk_ui/host.hpp"

namespace vesk_ui::backend {

void ensure_application()
{
    // An application made earlier by the host program is reused, because a second QApplication
    // cannot be made while one exists.
    if (QCoreApplication::instance() != nullptr)
        return;
    // QApplication keeps references to argc and argv for its whole lifetime, so they are statics
    // rather than locals.
    static int argc = 1;
    static char name[] = "vesk_ui";
    static char* argv[] = { name, nullptr };
    // Never destroyed: at exit Qt's own globals go before ours, and the application object's
    // destructor would touch them.
    static QApplication const* application = new QApplication(argc, argv);
    (void)application;
}

PlatformHooks platform_hooks()
{
    // The primary-selection hooks start empty and are filled only when the platform reports that
    // it has such a selection.
    PlatformHooks hooks {
        [] { return to_utf8(QGuiApplication::clipboard()->text()); },
        [](std::string const& text) { QGuiApplication::clipboard()->setText(to_qstring(text)); },
        {},
        {},
    };
    if (QGuiApplication::clipboard()->supportsSelection()) {
        hooks.read_primary_selection = [] { return to_utf8(QGuiApplication::clipboard()->text(QClipboard::Selection)); };
        hooks.write_primary_selection = [](std::string const& text) {
            QGuiApplication::clipboard()->setText(to_qstring(text), QClipboard::Selection);
        };
    }
    return hooks;
}

std::expected<void, std::string> save_png(QImage const& image, std::string const& path)
{
    QImageWriter writer(to_qstring(path), "png");
    // On failure the path and Qt's reason are joined, giving a message such as "cannot write
    // out.png: " followed by the writer's error text.
    if (!writer.write(image))
        return std::unexpected("cannot write " + path + ": " + to_utf8(writer.errorString()));
    return {};
}

} // namespace vesk_ui::backend
