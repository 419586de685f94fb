#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>

#include "vesk_ui/appearance.hpp"

namespace vesk_ui::backend {

/// The desktop's light or dark preference, and its changes while the program runs.
///
/// How it works:
///   1. at start the settings portal is asked for "org.freedesktop.appearance color-scheme",
///      with a short limit so a slow bus cannot hold up the first frame;
///   2. without a portal answer, GNOME's own setting is read (`gsettings`);
///   3. the portal's SettingChanged signal reports every later change to the callback.
/// UI thread only.
class DesktopAppearance final : public QObject {
    Q_OBJECT

public:
    DesktopAppearance();

    appearance::ColorScheme scheme() const { return m_scheme; }
    /// Called with the new preference whenever the desktop changes it.
    void on_change(std::function<void(appearance::ColorScheme)> callback) { m_on_change = std::move(callback); }

private slots:
    void setting_changed(QDBusMessage const& message);

private:
    appearance::ColorScheme m_scheme = appearance::ColorScheme::NoPreference;
    std::function<void(appearance::ColorScheme)> m_on_change;
};

} // namespace vesk_ui::backend
