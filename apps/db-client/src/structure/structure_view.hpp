#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.hpp"
#include "vesk_ui/forward.hpp"
#include "vesk_ui/geometry.hpp"

namespace db_client {

/// The role a structure text is coloured by; painting turns it into a theme colour.
enum class StructureTone : std::uint8_t { Text, Muted, KindA, KindB, KindC, KindD };

/// A column of a section's fixed layout: its label and its offset from the view's left edge.
struct StructureHeading {
    std::string_view label;
    double offset = 0;
};

struct StructureCell {
    double offset = 0;
    std::string text;
    StructureTone tone = StructureTone::Text;

    bool operator==(StructureCell const&) const = default;
};

struct StructureRow {
    std::vector<StructureCell> cells;
    bool striped = false;
    /// The column kind a COLUMNS row marks with a badge.
    std::optional<ColumnKind> badge;

    bool operator==(StructureRow const&) const = default;
};

/// COLUMNS, KEYS or INDEXES with its rows.
struct StructureSection {
    std::string_view label;
    std::span<StructureHeading const> headings;
    std::vector<StructureRow> rows;
};

/// "albums   (5 columns, 8 rows)"; without a known row count "track_catalog   (6 columns)".
std::string structure_title(TableInfo const& table);

/// The sections the view shows for a table: COLUMNS always, KEYS when it has a primary key
/// column or a foreign key, INDEXES when it has an index.
std::vector<StructureSection> structure_sections(TableInfo const& table);

/// Paints the title and the sections from the top left of `rect`. Nothing is clipped: a row that
/// starts inside the rectangle is drawn whole; rows starting below it are not drawn at all.
void draw_structure(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme,
    vesk_ui::Rect rect, TableInfo const& table);

} // namespace db_client
