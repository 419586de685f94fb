#include "workspace_document.hpp"

namespace db_client::app {

std::expected<void, std::string> WorkspaceDocument::commit()
{
    // A dispatched action commits its own change, so the log is brought up to date even when
    // nothing was left open here.
    doc.commit();
    if (!folder)
        return {};
    if (auto published = folder->publish(doc); !published)
        return std::unexpected(published.error().message);
    return {};
}

std::expected<std::size_t, std::string> WorkspaceDocument::receive()
{
    if (!folder || (watch && !watch->take_changes()))
        return 0;
    auto received = folder->receive(doc);
    if (!received)
        return std::unexpected(received.error().message);
    return *received;
}

} // namespace db_client::app
