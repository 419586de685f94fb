/*
 * Turns click counts and drag positions into selections. A drag grows by whole characters, words
 * or lines from the unit first selected, and that unit stays selected whichever way the drag goes.
 */
#include "vesk_ui/editing/selection_drag.hpp"

#include <algorithm>

#include "vesk_ui/editing/motion.hpp"

namespace vesk_ui::editing {

SelectUnit unit_for_clicks(int clicks)
{
    if (clicks >= 3)
        return SelectUnit::Line;
    return clicks == 2 ? SelectUnit::Word : SelectUnit::Character;
}

Selection unit_at(std::string_view text, std::size_t offset, SelectUnit unit)
{
    switch (unit) {
    case SelectUnit::Word: return word_at(text, offset);
    case SelectUnit::Line: {
        std::size_t const end = line_end_of(text, offset);
        // A line selection takes in its trailing newline when there is one.
        return { line_start_of(text, offset), end < text.size() ? end + 1 : end };
    }
    case SelectUnit::Character: break;
    }
    return Selection::caret(offset);
}

Selection SelectionDrag::to(std::string_view text, std::size_t offset) const
{
    if (unit == SelectUnit::Character)
        return { origin.anchor, offset };
    Selection const under = unit_at(text, offset, unit);
    // Dragging before the origin anchors at the origin's end, so the original word or line remains
    // inside the selection.
    if (under.start() < origin.start())
        return { origin.end(), under.start() };
    return { origin.start(), std::max(under.end(), origin.end()) };
}

} // namespace vesk_ui::editing
