/*
 * Translates Qt's mouse, wheel, key and input-method events into the toolkit's Event values, and
 * the toolkit's cursor shapes into Qt's. translate_input switches on the event type and hands each
 * kind to a helper. A key event pairs a named Key from to_key with a character from key_character,
 * and a press also carries its printable text and repeat flag. Event types it does not handle give
 * an empty list.
 */
#include "qt_input.hpp"

#include <QInputMethodEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "qt_convert.hpp"

namespace vesk_ui::backend {

namespace {

// One notch of a common mouse wheel: 120 eighths of a degree; a touchpad's pixels count as
// this many pixels per notch.
constexpr double ANGLE_PER_NOTCH = 120;
// Example: a wheel notch with angleDelta 120 gives 1.0, and a touchpad pixelDelta of 20 gives 0.5.
constexpr double PIXELS_PER_NOTCH = 40;

Modifiers to_modifiers(Qt::KeyboardModifiers modifiers)
{
    return { modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier) };
}

// Any other button, such as a side button, becomes None.
PointerButton to_button(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return PointerButton::Left;
    case Qt::RightButton:
        return PointerButton::Right;
    case Qt::MiddleButton:
        return PointerButton::Middle;
    default:
        return PointerButton::None;
    }
}

// Return and the keypad's Enter both map to Enter. Keys not listed become Unknown, which
// translate_key may turn into Character.
Key to_key(int key)
{
    switch (key) {
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Tab: return Key::Tab;
    case Qt::Key_Backtab: return Key::Backtab;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Delete;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_End: return Key::End;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Menu: return Key::Menu;
    case Qt::Key_F6: return Key::F6;
    default: return Key::Unknown;
    }
}

// Letters come from the key code, so Control+N still reads as 'n' although it types nothing.
char32_t key_character(QKeyEvent const& event)
{
    int const key = event.key();
    // Qt's letter codes are consecutive, so Key_C gives 'a' + 2 = 'c', whatever the modifiers.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char32_t(U'a' + (key - Qt::Key_A));
    QString const text = event.text();
    // 0 stands for "no character" when there is no text or its first character is not printable.
    if (text.isEmpty() || !text.at(0).isPrint())
        return 0;
    // Lower-cased so that a shifted character reads the same as the unshifted one. Only the first
    // code point is kept, and value(0) gives 0 when there is none.
    return char32_t(text.toLower().toUcs4().value(0));
}

// Only printable text is typed: Control+A's "\x01" or Return's "\r" are not text.
std::string typed_text(QKeyEvent const& event)
{
    QString const text = event.text();
    for (QChar const c : text) {
        // Surrogate halves are let through so that a printable character outside the BMP, stored
        // as a pair, still counts as text.
        if (!c.isPrint() && !c.isSurrogate())
            return {};
    }
    return to_utf8(text);
}

std::vector<Event> translate_key(QKeyEvent const& event)
{
    Key key = to_key(event.key());
    char32_t const character = key_character(event);
    // Only keys without a name become Character, so Space keeps Key::Space while still carrying '
    // '.
    if (key == Key::Unknown && character != 0)
        key = Key::Character;
    Modifiers const modifiers = to_modifiers(event.modifiers());
    if (event.type() == QEvent::KeyRelease)
        return { KeyRelease { key, character, modifiers } };
    // Only presses carry typed text and the auto-repeat flag.
    return { KeyPress { key, character, typed_text(event), modifiers, event.isAutoRepeat() } };
}

std::vector<Event> translate_input_method(QInputMethodEvent const& event)
{
    std::vector<Event> events;
    if (!event.commitString().isEmpty())
        events.push_back(TextCommit { to_utf8(event.commitString()) });
    // Qt counts the cursor in UTF-16 units; the toolkit's offsets are UTF-8 bytes.
    QString const preedit = event.preeditString();
    // When no Cursor attribute is given, the cursor defaults to the end of the preedit, in bytes.
    std::size_t cursor = std::size_t(preedit.toUtf8().size());
    for (auto const& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor = std::size_t(preedit.left(std::clamp(attribute.start, 0, int(preedit.size()))).toUtf8().size());
    }
    // A Preedit is pushed for every input method event, an empty one included, and always after
    // any commit.
    events.push_back(Preedit { to_utf8(preedit), cursor });
    return events;
}

Point position_of(QSinglePointEvent const& event) { return { event.position().x(), event.position().y() }; }

std::vector<Event> translate_wheel(QWheelEvent const& event)
{
    QPoint const angle = event.angleDelta();
    QPoint const pixels = event.pixelDelta();
    // Angle deltas are used when present; pixel deltas are used only when the angle delta is zero.
    bool const by_angle = !angle.isNull();
    double const dx = by_angle ? angle.x() / ANGLE_PER_NOTCH : pixels.x() / PIXELS_PER_NOTCH;
    double const dy = by_angle ? angle.y() / ANGLE_PER_NOTCH : pixels.y() / PIXELS_PER_NOTCH;
    return { Wheel { position_of(event), dx, dy, to_modifiers(event.modifiers()) } };
}

} // namespace

std::vector<Event> translate_input(QEvent const& event)
{
    switch (event.type()) {
    case QEvent::MouseMove: {
        auto const& mouse = static_cast<QMouseEvent const&>(event);
        return { PointerMove { position_of(mouse), to_modifiers(mouse.modifiers()) } };
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto const& mouse = static_cast<QMouseEvent const&>(event);
        // Qt reports a double click as its own event type in place of the second press, so it
        // becomes a press with clicks set to 2.
        int const clicks = event.type() == QEvent::MouseButtonDblClick ? 2 : 1;
        return { PointerPress { position_of(mouse), to_button(mouse.button()), to_modifiers(mouse.modifiers()), clicks } };
    }
    case QEvent::MouseButtonRelease: {
        auto const& mouse = static_cast<QMouseEvent const&>(event);
        return { PointerRelease { position_of(mouse), to_button(mouse.button()), to_modifiers(mouse.modifiers()) } };
    }
    case QEvent::Wheel:
        return translate_wheel(static_cast<QWheelEvent const&>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return translate_key(static_cast<QKeyEvent const&>(event));
    case QEvent::InputMethod:
        return translate_input_method(static_cast<QInputMethodEvent const&>(event));
    default:
        return {};
    }
}

// The switch returns for each listed shape; the line after it is reached only by a value outside
// them.
Qt::CursorShape to_qt_cursor(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Default: return Qt::ArrowCursor;
    case CursorShape::Pointer: return Qt::PointingHandCursor;
    case CursorShape::Text: return Qt::IBeamCursor;
    case CursorShape::ResizeVertical: return Qt::SizeVerCursor;
    case CursorShape::ResizeHorizontal: return Qt::SizeHorCursor;
    case CursorShape::Move: return Qt::SizeAllCursor;
    case CursorShape::NotAllowed: return Qt::ForbiddenCursor;
    case CursorShape::Wait: return Qt::WaitCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace vesk_ui::backend
