#pragma once

#include "../portal/pick_channel.hpp"

namespace vesk_ui::portal {

/// Has the UI thread open Qt's own save dialog for the request, over the application's window;
/// the dialog answers through `sender`. Returns at once. Any thread.
void show_qt_save_dialog(PickRequest const& request, PickSender sender);

} // namespace vesk_ui::portal
