/*
 * Reads the desktop's light or dark preference once at construction and then follows its changes.
 * The constructor connects to the portal's SettingChanged signal. It then reads the setting
 * through the portal's Read method with a short blocking limit, falls back to running gsettings,
 * and stores NoPreference when neither answers. The read and the signal both go through
 * scheme_from, which unwraps nested D-Bus variants before mapping the number. setting_changed
 * stores a new scheme and calls the callback only when the value differs from the one held.
 */
#include "desktop_appearance.hpp"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <cstdio>
#include <optional>

namespace vesk_ui::backend {
namespace {

QString const PORTAL_SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
QString const PORTAL_PATH = QStringLiteral("/org/freedesktop/portal/desktop");
QString const SETTINGS = QStringLiteral("org.freedesktop.portal.Settings");
QString const APPEARANCE = QStringLiteral("org.freedesktop.appearance");
QString const COLOR_SCHEME = QStringLiteral("color-scheme");
// A running portal answers in a few milliseconds; one that must be started first is not
// waited for (its later changes still arrive through the signal).
constexpr int PORTAL_LIMIT_MS = 150;
constexpr int GSETTINGS_LIMIT_MS = 300;

// Any number of QDBusVariant layers are stripped. A value that does not convert to an unsigned
// number gives nullopt, so callers keep the preference they had.
std::optional<appearance::ColorScheme> scheme_from(QVariant value)
{
    // Read answers a variant inside a variant; the signal and ReadOne one level less.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool is_number = false;
    uint const number = value.toUInt(&is_number);
    if (!is_number)
        return std::nullopt;
    return appearance::color_scheme_from_portal(number);
}

std::optional<appearance::ColorScheme> ask_portal(QDBusConnection& bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH, SETTINGS, QStringLiteral("Read"));
    call << APPEARANCE << COLOR_SCHEME;
    // This blocks for at most PORTAL_LIMIT_MS. An error reply, a timeout or a reply without
    // arguments gives nullopt, and the constructor then tries gsettings.
    QDBusMessage const reply = bus.call(call, QDBus::Block, PORTAL_LIMIT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return scheme_from(reply.arguments().front());
}

std::optional<appearance::ColorScheme> ask_gnome()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
        { QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), COLOR_SCHEME });
    // A process that fails to start, runs past the limit or exits non-zero is killed and waited
    // for once more before the QProcess goes out of scope; its output is not read.
    if (!gsettings.waitForFinished(GSETTINGS_LIMIT_MS) || gsettings.exitCode() != 0) {
        gsettings.kill();
        gsettings.waitForFinished(GSETTINGS_LIMIT_MS);
        return std::nullopt;
    }
    return appearance::color_scheme_from_gnome(gsettings.readAllStandardOutput().toStdString());
}

} // namespace

DesktopAppearance::DesktopAppearance()
{
    // Without a session bus there is no desktop session to follow (a snapshot, a test).
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A failed connection is only reported: the starting preference is still read, but later
    // changes will not arrive.
    if (!bus.connect(PORTAL_SERVICE, PORTAL_PATH, SETTINGS, QStringLiteral("SettingChanged"), this,
            SLOT(setting_changed(QDBusMessage))))
        std::fprintf(stderr, "the desktop's light or dark preference is not followed: %s\n",
            qPrintable(bus.lastError().message()));
    auto found = ask_portal(bus);
    if (!found)
        found = ask_gnome();
    // With no answer from either source the host is told there is no preference.
    m_scheme = found.value_or(appearance::ColorScheme::NoPreference);
}

void DesktopAppearance::setting_changed(QDBusMessage const& message)
{
    auto const arguments = message.arguments();
    // SettingChanged carries namespace, key and value, and it arrives for every portal setting;
    // anything other than the colour scheme is ignored here.
    if (arguments.size() != 3 || arguments[0].toString() != APPEARANCE || arguments[1].toString() != COLOR_SCHEME)
        return;
    auto const scheme = scheme_from(arguments[2]);
    // An unreadable value, or a repeat of the scheme already held, changes nothing and calls no
    // callback.
    if (!scheme || *scheme == m_scheme)
        return;
    m_scheme = *scheme;
    if (m_on_change)
        m_on_change(m_scheme);
}

} // namespace vesk_ui::backend
