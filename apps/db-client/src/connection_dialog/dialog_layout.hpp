#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine.hpp"
#include "vesk_ui/geometry.hpp"

namespace vesk_ui {
struct Metrics;
}

namespace db_client {

/// Where everything of the connection dialog goes in a window.
struct DialogLayout {
    /// One visible field: where its label is drawn and its input's box.
    struct FieldPlace {
        std::uint8_t field = 0;
        vesk_ui::Point label;
        vesk_ui::Rect box;
    };

    vesk_ui::Rect card;
    vesk_ui::Point title;
    /// The engine selector's segments, in the engine order: SQLite, PostgreSQL, MySQL.
    std::array<vesk_ui::Rect, 3> engine_options;
    std::vector<FieldPlace> fields;
    /// The server engines' TLS section: its label and one segment per mode the engine offers.
    std::optional<vesk_ui::Point> tls_label;
    std::vector<vesk_ui::Rect> tls_options;
    /// The password note, for the server engines only.
    std::optional<vesk_ui::Point> note;
    vesk_ui::Rect cancel;
    vesk_ui::Rect save;
};

inline constexpr double CARD_WIDTH = 460;

/// The card's height: it grows with the theme's badge size (m1) and section gap (m2), taken
/// at single precision as the theme keeps them.
double card_height(Engine engine, vesk_ui::Metrics const& metrics);

/// The dialog centred in `window` for the engine's fields.
DialogLayout dialog_layout(vesk_ui::Rect window, Engine engine, vesk_ui::Metrics const& metrics);

} // namespace db_client
