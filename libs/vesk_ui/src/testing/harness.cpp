/*
 * Drives a real Qt window on the offscreen platform so tests can run the UI. The constructor
 * builds the Host around the root widget with a clock that moves only through advance, then shows
 * a UiWindow and paints until idle. Input methods build Qt mouse, wheel, key and input-method
 * events and deliver them synchronously to the window. Frame methods repaint and wait on the
 * window's painted-frame counter. Bridge methods find nodes by accessible name through Qt's
 * accessibility interfaces, and scene, write_png and pixel read back what was drawn.
 */
#include "vesk_ui/testing/harness.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cctype>
#include <cstdlib>

#include "../backend_qt/platform.hpp"
#include "../backend_qt/qt_convert.hpp"
#include "../backend_qt/ui_window.hpp"

namespace vesk_ui::testing {

namespace {

// Upper bound for wait_until, so a frame that never comes fails instead of hanging the test.
constexpr int WAIT_LIMIT_MS = 5000;

Qt::KeyboardModifiers to_qt(Modifiers modifiers)
{
    Qt::KeyboardModifiers flags;
    flags.setFlag(Qt::ShiftModifier, modifiers.shift);
    flags.setFlag(Qt::ControlModifier, modifiers.control);
    flags.setFlag(Qt::AltModifier, modifiers.alt);
    // The super modifier maps to Qt's Meta.
    flags.setFlag(Qt::MetaModifier, modifiers.super);
    return flags;
}

Qt::MouseButton to_qt(PointerButton button)
{
    switch (button) {
    case PointerButton::Left: return Qt::LeftButton;
    case PointerButton::Right: return Qt::RightButton;
    case PointerButton::Middle: return Qt::MiddleButton;
    case PointerButton::None: break;
    }
    return Qt::NoButton;
}

int to_qt_key(Key key)
{
    switch (key) {
    case Key::Escape: return Qt::Key_Escape;
    case Key::Tab: return Qt::Key_Tab;
    case Key::Backtab: return Qt::Key_Backtab;
    case Key::Backspace: return Qt::Key_Backspace;
    case Key::Enter: return Qt::Key_Return;
    case Key::Insert: return Qt::Key_Insert;
    case Key::Delete: return Qt::Key_Delete;
    case Key::Home: return Qt::Key_Home;
    case Key::End: return Qt::Key_End;
    case Key::Left: return Qt::Key_Left;
    case Key::Right: return Qt::Key_Right;
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
    case Key::PageUp: return Qt::Key_PageUp;
    case Key::PageDown: return Qt::Key_PageDown;
    case Key::Space: return Qt::Key_Space;
    case Key::Menu: return Qt::Key_Menu;
    case Key::F6: return Qt::Key_F6;
    // Character and Unknown have no named Qt key and map to Key_unknown, like any value not
    // listed.
    case Key::Character:
    case Key::Unknown: break;
    }
    return Qt::Key_unknown;
}

template<typename Done> bool wait_until(Done done)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed in slices of at most 5 ms, and the result is false once the limit has
    // passed.
    while (!done()) {
        if (timer.elapsed() > WAIT_LIMIT_MS)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void outline(QAccessibleInterface* node, int depth, std::string& out)
{
    if (node == nullptr)
        return;
    // Each level indents two more spaces, so a node at depth 2 is prefixed by four.
    out += std::string(std::size_t(depth) * 2, ' ') + backend::to_utf8(node->text(QAccessible::Name)) + "\n";
    for (int index = 0; index < node->childCount(); ++index)
        outline(node->child(index), depth + 1, out);
}

QAccessibleInterface* find_labelled(QAccessibleInterface* node, QString const& label)
{
    if (node == nullptr)
        return nullptr;
    // The search is depth-first in child order and returns the first match, so with repeated
    // labels the earliest node in that order wins.
    if (node->text(QAccessible::Name) == label)
        return node;
    for (int index = 0; index < node->childCount(); ++index) {
        if (auto* found = find_labelled(node->child(index), label))
            return found;
    }
    return nullptr;
}

} // namespace

struct Harness::State {
    // Test clock handed to the Host: it starts at the real time and moves only through advance.
    TimePoint now = Clock::now();
    std::unique_ptr<Host> host;
    std::unique_ptr<backend::UiWindow> window;

    // sendEvent delivers at once, without queueing, so an event's effects are in place when the
    // call returns.
    void send(QEvent& event) { QCoreApplication::sendEvent(window.get(), &event); }
};

Harness::Harness(std::unique_ptr<Widget> root, Size window, settings::UserSettings user)
    : m_state(std::make_unique<State>())
{
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    backend::ensure_application();
    State& state = *m_state;
    // The clock lambda refers to the State the unique_ptr owns, whose address stays fixed for the
    // harness's lifetime.
    state.host = std::make_unique<Host>(std::move(root), TextRenderer(), Theme::light(), [&state] { return state.now; });
    state.host->set_platform(backend::platform_hooks());
    state.host->set_user_settings(std::move(user));
    state.window = std::make_unique<backend::UiWindow>(*state.host);
    state.window->resize(int(window.width), int(window.height));
    state.window->show();
    // Waiting for exposure first lets the initial frames actually paint.
    wait_until([&] { return state.window->isExposed(); });
    run_until_idle();
}

Harness::~Harness() = default;

Host& Harness::host() { return *m_state->host; }

void Harness::run_frame()
{
    auto& window = *m_state->window;
    // update only schedules a paint; the frame counter moving past its earlier value shows that
    // the paint happened.
    std::uint64_t const before = window.frames_painted();
    window.update();
    wait_until([&] { return window.frames_painted() > before; });
}

int Harness::run_until_idle(int limit)
{
    int painted = 0;
    // The limit stops a host that always wants frames, such as an endless animation, from looping
    // forever; the number of frames painted is returned.
    while (painted < limit && (m_state->window->is_frame_scheduled() || m_state->host->wants_frame())) {
        run_frame();
        ++painted;
    }
    return painted;
}

int Harness::idle_for(std::chrono::milliseconds duration)
{
    // The real event loop, sleeping until something happens, as an idle application does.
    std::uint64_t const before = m_state->window->frames_painted();
    // Real time passes here while the test clock stays put; the return value is the number of
    // frames painted meanwhile.
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
    return int(m_state->window->frames_painted() - before);
}

bool Harness::frame_scheduled() const { return m_state->window->is_frame_scheduled(); }

std::uint64_t Harness::frames_painted() const { return m_state->window->frames_painted(); }

// Nothing repaints until a frame runs, so run_frame or run_until_idle must follow to see the
// effect.
void Harness::advance(std::chrono::milliseconds duration) { m_state->now += duration; }

TimePoint Harness::now() const { return m_state->now; }

void Harness::resize(Size window)
{
    m_state->window->resize(int(window.width), int(window.height));
    // Processing events first lets the resize arrive before painting.
    QCoreApplication::processEvents();
    run_until_idle();
}

void Harness::move_pointer(Point position, Modifiers modifiers)
{
    QPointF const at(position.x, position.y);
    QMouseEvent event(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, to_qt(modifiers));
    m_state->send(event);
}

void Harness::press(Point position, PointerButton button, Modifiers modifiers)
{
    QPointF const at(position.x, position.y);
    QMouseEvent event(QEvent::MouseButtonPress, at, at, to_qt(button), to_qt(button), to_qt(modifiers));
    m_state->send(event);
}

void Harness::release(Point position, PointerButton button, Modifiers modifiers)
{
    QPointF const at(position.x, position.y);
    // After release no buttons remain held, so the buttons state is NoButton.
    QMouseEvent event(QEvent::MouseButtonRelease, at, at, to_qt(button), Qt::NoButton, to_qt(modifiers));
    m_state->send(event);
}

void Harness::click(Point position, PointerButton button, Modifiers modifiers)
{
    press(position, button, modifiers);
    release(position, button, modifiers);
}

void Harness::double_click(Point position, Modifiers modifiers)
{
    click(position, PointerButton::Left, modifiers);
    // Follows Qt's double-click order: press, release, double-click press, release.
    QPointF const at(position.x, position.y);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, to_qt(modifiers));
    m_state->send(event);
    release(position, PointerButton::Left, modifiers);
}

void Harness::wheel(Point position, double notches_x, double notches_y, Modifiers modifiers)
{
    QPointF const at(position.x, position.y);
    // Qt counts 120 eighths of a degree per notch; 0.5 notches gives 60, and fractions truncate
    // toward zero.
    QPoint const angle(int(notches_x * 120), int(notches_y * 120));
    QWheelEvent event(at, at, QPoint(), angle, Qt::NoButton, to_qt(modifiers), Qt::NoScrollPhase, false);
    m_state->send(event);
}

void Harness::key(Key key, Modifiers modifiers)
{
    // Enter carries a carriage return and Space a blank as text; other named keys carry none.
    QString const text = key == Key::Enter ? QStringLiteral("\r") : key == Key::Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, to_qt_key(key), to_qt(modifiers), text);
    m_state->send(press);
    QKeyEvent release(QEvent::KeyRelease, to_qt_key(key), to_qt(modifiers), text);
    m_state->send(release);
}

void Harness::key(char character, Modifiers modifiers)
{
    bool const letter = std::isalpha(static_cast<unsigned char>(character)) != 0;
    // Letters map to Key_A onwards whatever their case, so 'c' gives Key_C; other characters use
    // their own code, so '1' gives Key_1.
    int const code = letter ? Qt::Key_A + (std::toupper(static_cast<unsigned char>(character)) - 'A') : character;
    // With Control a letter types its control character, as X11 reports it.
    QString text = QString(QChar(character));
    // For instance, Control with 'c' sends text code 3.
    if (modifiers.control && letter)
        text = QString(QChar(std::toupper(static_cast<unsigned char>(character)) - 'A' + 1));
    else if (modifiers.shift && letter)
        text = text.toUpper();
    QKeyEvent press(QEvent::KeyPress, code, to_qt(modifiers), text);
    m_state->send(press);
    QKeyEvent release(QEvent::KeyRelease, code, to_qt(modifiers), text);
    m_state->send(release);
}

void Harness::type(std::string_view text)
{
    // Each UTF-16 unit becomes one press and release without modifiers, and uppercase letters keep
    // their case in the text.
    for (QChar const c : backend::to_qstring(text)) {
        int const code = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        m_state->send(press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        m_state->send(release);
    }
}

void Harness::commit_text(std::string const& text)
{
    QInputMethodEvent event;
    event.setCommitString(backend::to_qstring(text));
    m_state->send(event);
}

void Harness::preedit(std::string const& text, std::optional<std::size_t> cursor)
{
    QList<QInputMethodEvent::Attribute> attributes;
    if (cursor) {
        // Input methods count in UTF-16 units.
        int const units = int(backend::to_qstring(std::string_view(text).substr(0, *cursor)).size());
        attributes.append({ QInputMethodEvent::Cursor, units, 1, {} });
    }
    QInputMethodEvent event(backend::to_qstring(text), attributes);
    m_state->send(event);
}

bool Harness::invoke(std::string_view control_id, ActionValue const& value)
{
    bool const handled = m_state->host->invoke(control_id, value);
    // invoke bypasses input events, so a frame is scheduled to show its result.
    m_state->window->schedule_frame();
    return handled;
}

AccessNode Harness::access_tree() const { return m_state->host->access_tree(); }

std::string Harness::bridge_outline() const
{
    std::string out;
    outline(QAccessible::queryAccessibleInterface(m_state->window.get()), 0, out);
    return out;
}

std::string Harness::bridge_value(std::string_view label) const
{
    auto* root = QAccessible::queryAccessibleInterface(m_state->window.get());
    auto* node = find_labelled(root, backend::to_qstring(label));
    // A missing node gives an empty string, just like an empty value.
    return node ? backend::to_utf8(node->text(QAccessible::Value)) : std::string();
}

std::optional<std::string> Harness::bridge_text(std::string_view label) const
{
    auto* root = QAccessible::queryAccessibleInterface(m_state->window.get());
    auto* node = find_labelled(root, backend::to_qstring(label));
    auto* text = node ? node->textInterface() : nullptr;
    if (text == nullptr)
        return std::nullopt;
    return backend::to_utf8(text->text(0, text->characterCount()));
}

bool Harness::bridge_press(std::string_view label)
{
    auto* root = QAccessible::queryAccessibleInterface(m_state->window.get());
    auto* node = find_labelled(root, backend::to_qstring(label));
    auto* actions = node ? node->actionInterface() : nullptr;
    // Pressing happens only when the node offers the press action; otherwise false is returned.
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

Scene const& Harness::scene() const { return m_state->host->last_scene(); }

TextRenderer const& Harness::text() const { return m_state->host->text(); }

std::expected<void, std::string> Harness::write_png(std::string const& path) const
{
    return backend::save_png(m_state->window->render_image(), path);
}

Color Harness::pixel(Point logical) const
{
    QImage const image = m_state->window->render_image();
    double const scale = image.devicePixelRatio();
    // Logical points scale to device pixels and truncate: with ratio 2, (10.4, 5) reads pixel (20,
    // 10).
    QColor const color = image.pixelColor(int(logical.x * scale), int(logical.y * scale));
    return { std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()),
        std::uint8_t(color.alpha()) };
}

} // namespace vesk_ui::testing
