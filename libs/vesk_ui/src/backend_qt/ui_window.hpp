#pragma once

#include <QImage>
#include <QRasterWindow>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "vesk_ui/event.hpp"

namespace vesk_ui {
class Host;
}

namespace vesk_ui::backend {

class AccessBridge;

/// The toolkit's window: turns Qt input into toolkit events and paints the host's frames.
///
/// How it works:
///   1. every input event is translated and dispatched to the host;
///   2. afterwards, when the host wants a frame, `update()` is called (a QRasterWindow repaints
///      only through update(), never through requestUpdate() alone);
///   3. paintEvent runs the host's frame and paints its scene; if the host still wants frames
///      (an animation), the next one is paced by a 16 ms timer.
/// Nothing is scheduled while nothing asks, so an idle window uses no CPU. UI thread only.
class UiWindow final : public QRasterWindow {
    Q_OBJECT

public:
    explicit UiWindow(Host& host);
    ~UiWindow() override;

    /// Schedules a frame if the host wants one and none is scheduled yet.
    void schedule_frame();
    bool is_frame_scheduled() const { return m_frame_scheduled || m_pacer.isActive(); }
    std::uint64_t frames_painted() const { return m_frames_painted; }
    /// The last frame painted into an image at the window's device pixel ratio.
    QImage render_image() const;
    /// Delivers one toolkit event as if it came from the platform.
    void deliver(Event const& event);
    Host& host() { return m_host; }
    AccessBridge& access_bridge() { return *m_bridge; }

    QAccessibleInterface* accessibleRoot() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void after_input();
    void sync_window_state();

    Host& m_host;
    std::unique_ptr<AccessBridge> m_bridge;
    QTimer m_pacer;
    std::uint64_t m_frames_painted = 0;
    bool m_frame_scheduled = false;
    int m_cursor = -1;
};

} // namespace vesk_ui::backend
