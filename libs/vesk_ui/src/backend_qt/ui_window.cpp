/*
 * Connects a Host to a Qt raster window. Input is translated and dispatched; after_input then
 * syncs the title, cursor and input method, invalidates the accessibility bridge and asks for a
 * frame. m_frame_scheduled limits requests to one until paintEvent clears it. paintEvent sizes the
 * host, runs its frame and paints the scene over a surface-coloured fill. It restarts the
 * single-shot pacer only while the host still wants frames, and the pacer's timeout goes through
 * the same update path.
 */
#include "ui_window.hpp"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QPainter>
#include <QResizeEvent>

#include "access_bridge.hpp"
#include "qt_convert.hpp"
#include "qt_input.hpp"
#include "scene_painter.hpp"
#include "vesk_ui/host.hpp"

namespace vesk_ui::backend {

namespace {

// 16 ms paces animation at about 62 frames a second.
constexpr int FRAME_INTERVAL_MS = 16;

void paint_frame(QPainter& painter, Host const& host, double scale)
{
    // The whole window is filled with the surface colour first, so any area the scene leaves
    // uncovered shows it.
    painter.fillRect(QRectF(0, 0, host.window_size().width, host.window_size().height),
        to_qcolor(host.theme().colors.surface));
    paint_scene(painter, host.last_scene(), scale);
}

} // namespace

UiWindow::UiWindow(Host& host)
    : m_host(host)
    , m_bridge(std::make_unique<AccessBridge>(*this, host))
{
    m_pacer.setSingleShot(true);
    m_pacer.setInterval(FRAME_INTERVAL_MS);
    m_pacer.setTimerType(Qt::PreciseTimer);
    // Setting the flag on timeout keeps schedule_frame from calling update again while this paint
    // is pending.
    connect(&m_pacer, &QTimer::timeout, this, [this] {
        m_frame_scheduled = true;
        update();
    });
    setTitle(to_qstring(m_host.title()));
}

UiWindow::~UiWindow() = default;

void UiWindow::schedule_frame()
{
    if (m_frame_scheduled || !m_host.wants_frame())
        return;
    // A frame requested by input goes out at once instead of waiting for the pacer's tick.
    m_pacer.stop();
    m_frame_scheduled = true;
    update();
}

void UiWindow::deliver(Event const& event)
{
    m_host.dispatch(event);
    after_input();
}

void UiWindow::after_input()
{
    sync_window_state();
    m_bridge->invalidate();
    schedule_frame();
}

// Title, cursor and input method state follow the host after every event and frame.
void UiWindow::sync_window_state()
{
    if (m_host.close_requested()) {
        // After a close request, the rest of the sync is skipped.
        close();
        return;
    }
    QString const title = to_qstring(m_host.title());
    if (title != this->title())
        setTitle(title);
    int const cursor = int(to_qt_cursor(m_host.cursor_shape()));
    // m_cursor starts at -1, so the first sync always sets the cursor.
    if (cursor != m_cursor) {
        m_cursor = cursor;
        setCursor(QCursor(Qt::CursorShape(cursor)));
    }
    if (isActive())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

bool UiWindow::event(QEvent* event)
{
    if (event->type() == QEvent::InputMethodQuery) {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        query->setValue(Qt::ImEnabled, m_host.accepts_text_input());
        if (auto const rect = m_host.ime_cursor_rect())
            query->setValue(Qt::ImCursorRectangle, to_qrect(*rect).toAlignedRect());
        query->accept();
        return true;
    }
    // One Qt event can become several toolkit events; all of them are dispatched before a single
    // after_input.
    auto const events = translate_input(*event);
    if (events.empty())
        return QRasterWindow::event(event);
    for (auto const& translated : events)
        m_host.dispatch(translated);
    event->accept();
    after_input();
    return true;
}

void UiWindow::paintEvent(QPaintEvent*)
{
    // The flag is cleared first so that a request made after this paint schedules a new frame.
    m_frame_scheduled = false;
    m_pacer.stop();
    // The size is set before the frame so that layout uses the current window size.
    m_host.set_window({ double(width()), double(height()) }, devicePixelRatio());
    m_host.frame();
    ++m_frames_painted;
    QPainter painter(this);
    paint_frame(painter, m_host, devicePixelRatio());
    painter.end();
    sync_window_state();
    m_bridge->invalidate();
    if (m_host.wants_frame())
        m_pacer.start();
}

void UiWindow::resizeEvent(QResizeEvent* event)
{
    m_host.set_window({ double(event->size().width()), double(event->size().height()) }, devicePixelRatio());
    schedule_frame();
}

QImage UiWindow::render_image() const
{
    double const scale = devicePixelRatio();
    Size const size = m_host.window_size();
    // The device size rounds up: 801 by 600 at ratio 1.5 gives 1202 by 900. The host's last scene
    // is painted without running a new frame.
    QImage image(QSize(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    paint_frame(painter, m_host, scale);
    return image;
}

QAccessibleInterface* UiWindow::accessibleRoot() const { return m_bridge->root(); }

} // namespace vesk_ui::backend
