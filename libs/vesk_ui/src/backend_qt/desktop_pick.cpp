/*
 * Hands a file pick to the desktop portal; only when the portal does not take the request does
 * Qt's own save dialog show it, and an empty portal result sends nothing.
 */
#include "../portal/desktop_pick.hpp"

#include "portal_file_chooser.hpp"
#include "qt_save_dialog.hpp"

namespace vesk_ui::portal {

void pick_on_desktop(PickRequest const& request, PickSender sender)
{
    if (auto attempt = ask_portal(request, sender.channel())) {
        if (*attempt)
            sender.send(std::move(**attempt));
        return;
    }
    show_qt_save_dialog(request, std::move(sender));
}

} // namespace vesk_ui::portal
