#include "workspace_document.hpp"

#include "document_layout.hpp"

namespace db_client::app {

std::expected<void, std::string> WorkspaceDocument::commit()
{
    // A dispatched action commits its own change, so the log is brought up to date even when
    // nothing was left open here.
    doc.commit();
    if (!folder)
        return unsaved ? std::expected<void, std::string>(std::unexpected(*unsaved)) : std::expected<void, std::string> {};
    if (auto published = folder->publish(doc); !published) {
        unsaved = published.error().message;
        return std::unexpected(*unsaved);
    }
    unsaved.reset();
    return {};
}

std::expected<std::size_t, std::string> WorkspaceDocument::receive()
{
    if (!folder || (watch && !watch->take_changes()))
        return 0;
    std::size_t const before = doc.change_count();
    auto received = folder->receive(doc);
    // A log that cannot be read does not keep the others' changes from being settled.
    auto settled = doc.change_count() != before ? settle_layout() : std::expected<void, std::string> {};
    if (!received)
        return std::unexpected(received.error().message);
    if (!settled)
        return std::unexpected(settled.error());
    return *received;
}

std::expected<void, std::string> WorkspaceDocument::settle_layout()
{
    apply_layout(doc);
    (void)merge_layout_rivals(doc);
    return commit();
}

} // namespace db_client::app
