/*
 * Computes the connection dialog's rectangles, centred in a window, from the engine and the theme
 * metrics. card_height sizes the card, dialog_layout places the title, engine selector, field rows
 * and buttons, and place_row splits each row into one or two boxes. The rows come from rows_for,
 * so its field set must match the engine's visible fields; the TLS section is inserted just before
 * the CA file row and so is laid out only for server engines.
 */
#include "dialog_layout.hpp"

#include "connection_fields.hpp"
#include "connection_security.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

using vesk_ui::Rect;

constexpr double PADDING = 24;
// 460 minus 24 on each side gives 412.
constexpr double INNER_WIDTH = CARD_WIDTH - 2 * PADDING;
constexpr double ENGINE_TOP = 56;
constexpr double ENGINE_BOTTOM = 88;
constexpr double FIELDS_TOP = 104;
constexpr double ROW_HEIGHT = 56;
constexpr double BOX_TOP = 16;
constexpr double BOX_BOTTOM = 44;
/// The left field of a row that holds two takes this share of the width.
constexpr double LEFT_SHARE = 0.68;
constexpr double PAIR_GAP = 12;

/// The fields of each row, left to right.
std::vector<std::vector<std::uint8_t>> rows_for(Engine engine)
{
    if (engine == Engine::Sqlite)
        return { { FIELD_NAME }, { FIELD_FILE_PATH } };
    return { { FIELD_NAME }, { FIELD_HOST, FIELD_PORT }, { FIELD_DATABASE }, { FIELD_USER, FIELD_PASSWORD },
        { FIELD_TLS_CA_FILE } };
}

void place_row(DialogLayout& layout, std::vector<std::uint8_t> const& row, double left, double row_top)
{
    double const box_top = row_top + BOX_TOP;
    double const box_bottom = row_top + BOX_BOTTOM;
    if (row.size() == 1) {
        layout.fields.push_back({ row[0], { left, row_top }, { left, box_top, left + INNER_WIDTH, box_bottom } });
        return;
    }
    // The left box spans 412 * 0.68 = 280.16; the right one starts 12 further on and takes the
    // remaining 119.84.
    double const split = left + INNER_WIDTH * LEFT_SHARE;
    layout.fields.push_back({ row[0], { left, row_top }, { left, box_top, split, box_bottom } });
    double const second = split + PAIR_GAP;
    layout.fields.push_back({ row[1], { second, row_top }, { second, box_top, left + INNER_WIDTH, box_bottom } });
}

} // namespace

double card_height(Engine engine, vesk_ui::Metrics const& metrics)
{
    float const m1 = metrics.badge_size;
    float const m2 = metrics.section_gap;
    if (engine == Engine::Sqlite)
        return 248 + double(m1) + double(m2);
    // The TLS modes and the CA file take a row each.
    return 360 + 2 * ROW_HEIGHT + double(m1) + 2 * double(m2);
}

DialogLayout dialog_layout(Rect window, Engine engine, vesk_ui::Metrics const& metrics)
{
    DialogLayout layout;
    double const height = card_height(engine, metrics);
    double const left = window.left + (window.width() - CARD_WIDTH) / 2;
    double const top = window.top + (window.height() - height) / 2;
    layout.card = { left, top, left + CARD_WIDTH, top + height };
    layout.title = { left + PADDING, top + 20 };

    // Three equal segments of 412 / 3, about 137.3 each, one per engine in the selector's order.
    double const segment = INNER_WIDTH / 3;
    for (std::size_t index = 0; index < layout.engine_options.size(); ++index) {
        double const start = left + PADDING + segment * double(index);
        layout.engine_options[index] = { start, top + ENGINE_TOP, start + segment, top + ENGINE_BOTTOM };
    }

    auto const rows = rows_for(engine);
    double row_top = top + FIELDS_TOP;
    for (auto const& row : rows) {
        // The TLS modes take a row of their own, so row_top advances twice here: on a server
        // engine six rows of 56 end the fields at top + 440.
        if (row.front() == FIELD_TLS_CA_FILE) {
            // The TLS modes go just above their CA file.
            layout.tls_label = vesk_ui::Point { left + PADDING, row_top };
            auto const modes = tls_modes_offered(engine);
            double const width = INNER_WIDTH / double(modes.size());
            for (std::size_t index = 0; index < modes.size(); ++index) {
                double const start = left + PADDING + width * double(index);
                layout.tls_options.push_back({ start, row_top + BOX_TOP, start + width, row_top + BOX_BOTTOM });
            }
            row_top += ROW_HEIGHT;
        }
        place_row(layout, row, left + PADDING, row_top);
        row_top += ROW_HEIGHT;
    }
    // Placed where a next row would begin; SQLite leaves it unset.
    if (engine != Engine::Sqlite)
        layout.note = vesk_ui::Point { left + PADDING, row_top };

    double const right = layout.card.right;
    double const bottom = layout.card.bottom;
    // Both buttons are 32 tall and 16 above the card's bottom; Cancel is 90 wide, Save 76, with 10
    // between them.
    layout.cancel = { right - 200, bottom - 48, right - 110, bottom - 16 };
    layout.save = { right - 100, bottom - 48, right - 24, bottom - 16 };
    return layout;
}

} // namespace db_client
