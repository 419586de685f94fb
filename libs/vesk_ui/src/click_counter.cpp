/*
 * Turns pointer presses into click counts. A press the platform reports as a double click is
 * remembered and gives 2. The next plain press gives 3 if it comes soon enough and close enough to
 * that double click, and 1 otherwise.
 */
#include "vesk_ui/click_counter.hpp"

#include <cmath>

namespace vesk_ui {

int ClickCounter::count(TimePoint now, PointerPress const& press)
{
    if (press.click_count >= 2) {
        m_double = Click { now, press.position };
        return 2;
    }
    bool const triple = m_double && now - m_double->at <= TRIPLE_INTERVAL
        && std::hypot(press.position.x - m_double->position.x, press.position.y - m_double->position.y)
            <= TRIPLE_DISTANCE;
    // Any plain press clears the remembered double click, so a fourth press counts as 1.
    m_double.reset();
    return triple ? 3 : 1;
}

} // namespace vesk_ui
