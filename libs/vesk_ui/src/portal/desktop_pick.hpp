#pragma once

#include "pick_channel.hpp"

namespace vesk_ui::portal {

/// Asks the desktop where to save and answers through `sender`: the file-chooser portal when
/// the session bus has one, otherwise Qt's own save dialog, shown on the UI thread. Runs on the
/// request's thread and returns once the portal answered or the dialog was handed to the UI
/// thread, which then answers. The Qt backend implements it.
void pick_on_desktop(PickRequest const& request, PickSender sender);

} // namespace vesk_ui::portal
