#pragma once

#include <chrono>
#include <optional>

#include "vesk_ui/event.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

/// Tells single, double and triple clicks apart. The platform reports double-clicks itself; a
/// press soon after one and close to it is the third click.
class ClickCounter {
public:
    static constexpr std::chrono::milliseconds TRIPLE_INTERVAL { 400 };
    static constexpr double TRIPLE_DISTANCE = 4;

    /// 1, 2 or 3 for a press at time `now`.
    int count(TimePoint now, PointerPress const& press);

private:
    struct Click {
        TimePoint at;
        Point position;
    };
    std::optional<Click> m_double;
};

} // namespace vesk_ui
