#include "workspace_document.hpp"

#include "apply_db_action.hpp"

namespace db_client::app {

std::expected<void, std::string> WorkspaceDocument::commit()
{
    if (!doc.commit() || !file)
        return {};
    if (auto saved = file->save(doc); !saved)
        return std::unexpected(saved.error().message);
    return {};
}

std::expected<void, std::string> dispatch_db_action(WorkspaceDocument& document, DbAction const& action)
{
    if (auto applied = apply_db_action(action, document.doc); !applied)
        return std::unexpected(applied.error().message);
    return document.commit();
}

} // namespace db_client::app
