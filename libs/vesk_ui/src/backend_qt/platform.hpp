#pragma once

#include <expected>
#include <string>

class QImage;

namespace vesk_ui {
struct PlatformHooks;
}

namespace vesk_ui::backend {

/// Makes an application object for tools and tests if there is none yet; it lives until exit.
void ensure_application();

/// Clipboard access through the platform.
PlatformHooks platform_hooks();

/// Writes `image` as a PNG file.
[[nodiscard]] std::expected<void, std::string> save_png(QImage const& image, std::string const& path);

} // namespace vesk_ui::backend
