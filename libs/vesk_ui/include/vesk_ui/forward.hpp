#pragma once

/// What a header that only passes drawing services along needs to name them.
namespace vesk_ui {
class Scene;
class TextRenderer;
struct Theme;
} // namespace vesk_ui
