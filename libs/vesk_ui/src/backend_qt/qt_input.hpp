#pragma once

#include <optional>
#include <vector>

#include <Qt>

#include "vesk_ui/event.hpp"
#include "vesk_ui/widget.hpp"

class QEvent;

namespace vesk_ui::backend {

/// The toolkit events a Qt input event stands for (an input method event may carry a commit
/// and a preedit); empty for events the toolkit does not take.
std::vector<Event> translate_input(QEvent const& event);

Qt::CursorShape to_qt_cursor(CursorShape shape);

} // namespace vesk_ui::backend
