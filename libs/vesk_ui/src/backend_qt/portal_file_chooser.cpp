/*
 * Asks the freedesktop FileChooser portal on the session D-Bus for a save destination, then blocks
 * the calling thread in a local event loop until the portal's Response signal arrives or the
 * receiver of the pick goes away. Pattern and Filter, with their streaming operators, marshal the
 * filter list as `a(sa(us))`, and they are registered once with Qt's D-Bus type system. ask_portal
 * makes a random handle token, subscribes to the request path the portal derives from it and only
 * then calls SaveFile. If the reply names a different path, the subscription moves there.
 * ResponseWaiter turns the signal into a PickAnswer and ends the loop.
 */
#include "portal_file_chooser.hpp"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QUrl>
#include <mutex>

#include "qt_convert.hpp"

namespace vesk_ui::portal::dbus {

/// One pattern of a portal filter: kind 0 is a glob, 1 a MIME type.
struct Pattern {
    // Sent as D-Bus `u`; to_portal only ever sets it to 0.
    uint kind = 0;
    QString text;
};
/// A portal filter, `(sa(us))` on the bus.
struct Filter {
    QString name;
    QList<Pattern> patterns;
};

// Each writer and its reader use the same field order inside one structure; changing one side
// alone breaks the `(us)` and `(sa(us))` signatures.
QDBusArgument& operator<<(QDBusArgument& argument, Pattern const& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.text;
    argument.endStructure();
    return argument;
}

QDBusArgument const& operator>>(QDBusArgument const& argument, Pattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.text;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, Filter const& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

QDBusArgument const& operator>>(QDBusArgument const& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

} // namespace vesk_ui::portal::dbus

// Lets QVariant::fromValue wrap these types in the options map.
Q_DECLARE_METATYPE(vesk_ui::portal::dbus::Pattern)
Q_DECLARE_METATYPE(vesk_ui::portal::dbus::Filter)

namespace vesk_ui::portal {

namespace {

QString const PORTAL_SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
QString const PORTAL_PATH = QStringLiteral("/org/freedesktop/portal/desktop");
QString const FILE_CHOOSER = QStringLiteral("org.freedesktop.portal.FileChooser");
QString const REQUEST = QStringLiteral("org.freedesktop.portal.Request");
/// The SaveFile call itself only registers the request; the dialog answers by a signal.
constexpr int CALL_TIMEOUT_MS = 10000;

// Registration must come before any QVariant holding these types is marshalled; call_once makes
// repeated calls, from any thread, register only once.
void register_types()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<dbus::Pattern>();
        qDBusRegisterMetaType<QList<dbus::Pattern>>();
        qDBusRegisterMetaType<dbus::Filter>();
        qDBusRegisterMetaType<QList<dbus::Filter>>();
    });
}

// Only globs are sent, so every pattern gets kind 0.
dbus::Filter to_portal(FileFilter const& filter)
{
    dbus::Filter converted { backend::to_qstring(filter.name()), {} };
    for (auto const& glob : filter.globs())
        converted.patterns.push_back({ 0, backend::to_qstring(glob) });
    return converted;
}

// The first filter is also sent as current_filter so the dialog starts on it; with no filters,
// neither key is sent.
QVariantMap save_options(PickRequest const& request, QString const& token)
{
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("accept_label"), backend::to_qstring(request.accept_label()));
    options.insert(QStringLiteral("current_name"), backend::to_qstring(request.suggested_name()));
    if (!request.filters().empty()) {
        QList<dbus::Filter> filters;
        for (auto const& filter : request.filters())
            filters.push_back(to_portal(filter));
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.front()));
    }
    return options;
}

/// The object path the portal gives a request made with this token (its documented rule), so
/// the answer can be listened for before the call that could already send it.
QString expected_request_path(QDBusConnection const& bus, QString const& token)
{
    // baseService is the connection's unique name, such as ":1.42". Dropping the colon and
    // replacing the dots gives "1_42", so the path ends in "/request/1_42/" followed by the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return PORTAL_PATH + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

PickAnswer answer_from_response(uint code, QVariantMap const& results)
{
    // 1 is the Cancel button; 2, "ended some other way", is what Escape or closing the
    // dialog's window gives: either way the user left without choosing.
    if (code != 0)
        return Cancelled {};
    // Only the first URI is used; any others are ignored.
    QStringList const uris = results.value(QStringLiteral("uris")).toStringList();
    if (uris.isEmpty())
        return Failed { "the desktop's file chooser answered without a destination" };
    QUrl const url(uris.front());
    // A non-file URI cannot be turned into a local path, so it fails instead of counting as a
    // pick.
    if (!url.isLocalFile())
        return Failed { "the chosen destination is not a local file: " + backend::to_utf8(uris.front()) };
    return Picked { backend::to_utf8(url.toLocalFile()) };
}

/// Receives the portal's Response signal on the request's thread.
class ResponseWaiter final : public QObject {
    Q_OBJECT

public:
    // answer stays empty until on_response runs; ask_portal reads an empty answer as the receiver
    // leaving before the portal replied.
    QEventLoop loop;
    std::optional<PickAnswer> answer;

public slots:
    void on_response(uint code, QVariantMap const& results)
    {
        answer = answer_from_response(code, results);
        loop.quit();
    }
};

// The match covers service, object path, interface and member, so only this request's Response
// reaches the waiter; stop_listening must pass the same arguments for the disconnect to find it.
bool listen(QDBusConnection& bus, QString const& path, ResponseWaiter& waiter)
{
    return bus.connect(
        PORTAL_SERVICE, path, REQUEST, QStringLiteral("Response"), &waiter, SLOT(on_response(uint, QVariantMap)));
}

void stop_listening(QDBusConnection& bus, QString const& path, ResponseWaiter& waiter)
{
    bus.disconnect(
        PORTAL_SERVICE, path, REQUEST, QStringLiteral("Response"), &waiter, SLOT(on_response(uint, QVariantMap)));
}

} // namespace

PortalAttempt ask_portal(PickRequest const& request, PickChannel& channel)
{
    // Without an application object there is no event loop to wait in, so the portal is not tried
    // and the caller falls back.
    if (QCoreApplication::instance() == nullptr)
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    register_types();

    // 64 random bits as 16 zero-padded hex digits after "vesk", so each request has its own
    // request path.
    QString const token
        = QStringLiteral("vesk%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString path = expected_request_path(bus, token);
    ResponseWaiter waiter;
    // Subscribing before SaveFile means a Response sent right after the reply cannot be missed.
    listen(bus, path, waiter);

    QDBusMessage call
        = QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH, FILE_CHOOSER, QStringLiteral("SaveFile"));
    call << QString() << backend::to_qstring(request.title()) << save_options(request, token);
    // The timeout covers only this reply, which carries the request's object path, not the user's
    // choice.
    QDBusMessage const reply = bus.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // No portal, or one without a file chooser: the caller falls back to Qt's dialog.
        stop_listening(bus, path, waiter);
        return std::nullopt;
    }
    // Portals older than the token rule choose their own path.
    QString const given = qdbus_cast<QDBusObjectPath>(reply.arguments().front()).path();
    // When the paths differ, the subscription is moved to the given path before the loop starts,
    // so no signal there is lost.
    if (given != path) {
        stop_listening(bus, path, waiter);
        path = given;
        listen(bus, path, waiter);
    }

    // The hook queues a quit on the loop, so the quit is handled by this thread's running loop and
    // not inside whatever calls the hook.
    channel.on_receiver_gone([&waiter] { QMetaObject::invokeMethod(&waiter.loop, "quit", Qt::QueuedConnection); });
    // Checked after the hook is installed, so a receiver that left earlier does not leave exec
    // waiting for a quit that will never come.
    if (!channel.is_receiver_gone())
        waiter.loop.exec();
    // The hook holds waiter by reference, so it is cleared before waiter goes out of scope.
    channel.clear_hook();
    stop_listening(bus, path, waiter);
    // With no answer, the loop ended because the receiver left. The portal's request is closed
    // without waiting, and an empty inner optional is returned.
    if (!waiter.answer) {
        bus.call(
            QDBusMessage::createMethodCall(PORTAL_SERVICE, path, REQUEST, QStringLiteral("Close")), QDBus::NoBlock);
        return std::optional<PickAnswer>();
    }
    return std::optional<PickAnswer>(std::move(*waiter.answer));
}

} // namespace vesk_ui::portal

#include "portal_file_chooser.moc"
