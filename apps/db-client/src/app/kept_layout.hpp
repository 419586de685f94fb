#pragma once

#include <optional>
#include <string>

#include "catalog.hpp"

namespace vesk_ui {
class Context;
}

namespace db_client::app {

/// What this user left the workspace as, kept on this machine only (never in the shared
/// document): the panes' sizes and the last connection and table they had open.
struct KeptLayout {
    /// The editor's height when set by hand; automatic when absent.
    std::optional<double> editor_height;
    std::optional<double> sidebar_width;
    /// The id of the connection last connected, and the table last open on it.
    std::optional<std::string> connection;
    std::optional<TableRef> table;

    bool operator==(KeptLayout const&) const = default;
};

/// Reads what was kept; values that do not read back (a damaged or foreign file) are absent.
KeptLayout read_kept_layout(vesk_ui::Context const& context);
/// Writes the keys that differ from `before`.
void write_kept_layout(vesk_ui::Context& context, KeptLayout const& now, KeptLayout const& before);

} // namespace db_client::app
