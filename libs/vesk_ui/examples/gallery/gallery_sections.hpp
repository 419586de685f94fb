/*
 * Declares the gallery's sections: `gallery_layout` splits a window rectangle into one rectangle
 * per section, `place_buttons` lays out the buttons inside an area, and each section has its own
 * draw function that is given a draw context and its area. The buttons' draw function is also
 * given the placed buttons and the hovered id.
 */
#pragma once

#include <string_view>
#include <vector>

#include "vesk_ui/button.hpp"
#include "vesk_ui/flap_state.hpp"
#include "vesk_ui/widget.hpp"

namespace gallery {

/// One clickable button of the gallery.
struct GalleryButton {
    std::string_view id;
    std::string_view label;
    vesk_ui::ButtonStyle style;
    vesk_ui::Rect rect;
};

/// Where each section of the gallery goes in a window.
struct GalleryLayout {
    vesk_ui::Rect header;
    vesk_ui::Rect text_sizes;
    vesk_ui::Rect glyphs;
    vesk_ui::Rect elision;
    vesk_ui::Rect buttons;
    vesk_ui::Rect status;
    vesk_ui::Rect swatches;
    vesk_ui::Rect flap;
    vesk_ui::Rect empty_state;
};

GalleryLayout gallery_layout(vesk_ui::Rect window);
// Takes the text renderer, so the rectangles it returns can depend on how wide the labels measure.
std::vector<GalleryButton> place_buttons(vesk_ui::TextRenderer const& text, vesk_ui::Rect area);

void draw_header(vesk_ui::DrawContext& context, vesk_ui::Rect area);
void draw_text_sizes(vesk_ui::DrawContext& context, vesk_ui::Rect area);
void draw_glyphs(vesk_ui::DrawContext& context, vesk_ui::Rect area);
void draw_elision(vesk_ui::DrawContext& context, vesk_ui::Rect area);
void draw_swatches(vesk_ui::DrawContext& context, vesk_ui::Rect area);
void draw_buttons(vesk_ui::DrawContext& context, vesk_ui::Rect area, std::vector<GalleryButton> const& buttons,
    std::string_view hovered);
// The flap section draws from the passed `FlapState`, which it reads and does not change.
void draw_flap(vesk_ui::DrawContext& context, vesk_ui::Rect area, vesk_ui::FlapState const& flap);
void draw_status(vesk_ui::DrawContext& context, vesk_ui::Rect area, std::string_view status);

} // namespace gallery
