#include "workspace_document.hpp"

namespace db_client::app {

std::expected<void, std::string> WorkspaceDocument::commit()
{
    // A dispatched action commits its own change, so the file is brought up to date even when
    // nothing was left open here.
    doc.commit();
    if (!file)
        return {};
    if (auto saved = file->save(doc); !saved)
        return std::unexpected(saved.error().message);
    return {};
}

} // namespace db_client::app
