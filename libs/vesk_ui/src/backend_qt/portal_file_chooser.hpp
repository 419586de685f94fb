#pragma once

#include <optional>

#include "../portal/pick_channel.hpp"

namespace vesk_ui::portal {

/// How asking the portal went: nothing when the session bus offers no file chooser; otherwise
/// its answer, or an empty answer when the receiver went away first (the portal's dialog is
/// then closed).
using PortalAttempt = std::optional<std::optional<PickAnswer>>;

/// Asks the desktop's FileChooser portal for a save destination and waits for its answer,
/// running an event loop on the calling thread. Request thread only.
PortalAttempt ask_portal(PickRequest const& request, PickChannel& channel);

} // namespace vesk_ui::portal
