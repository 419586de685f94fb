#pragma once

#include <string>
#include <string_view>

namespace vesk_actions::context {

/// Where a dispatched action comes from, for logs and undo labels.
struct ActionContext {
    std::string resource_namespace;
    std::string resource_label;
    std::string action_label;
};

/// A readable label for a variant or verb name: "AddConnection" and "add_connection" both give
/// "Add connection"; an acronym stays whole ("ExportCSV" gives "Export CSV").
std::string humanize_identifier(std::string_view identifier);

} // namespace vesk_actions::context
