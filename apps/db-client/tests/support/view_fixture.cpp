/*
 * Helpers for view tests: catalogs and query results read from SQLite databases, the place
 * snapshots are written, and ViewHost, a widget that forwards drawing, input, accessibility and
 * control calls to optional std::function members. Each helper reports a failure with ADD_FAILURE
 * and returns an empty value instead of stopping. The test therefore goes on and its later
 * expectations fail against empty data. ViewHost requests a frame only when an input event
 * actually reached a handler.
 */
#include "view_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "sample_database.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::testing {

namespace {

/// Gives an event to the view's handler, if it has one, and asks for a frame to show the effect.
template<typename Handler, typename Argument>
bool hand_over(vesk_ui::Context& context, Handler const& handler, Argument const& argument)
{
    // Without a handler the event counts as not handled, and no frame is requested.
    if (!handler)
        return false;
    handler(argument);
    // The frame is requested after the handler has run, so the redraw shows its effect.
    context.request_frame();
    return true;
}

/// The catalog of a database as the SQLite engine reads it; every failure fails the test.
Catalog catalog_of(std::expected<SqliteConnection, std::string> connection)
{
    // An open error is reported here, so callers may pass a failed connection straight in.
    if (!connection) {
        ADD_FAILURE() << connection.error();
        return {};
    }
    // Only reached with an open connection; a load error gives an empty catalog.
    auto catalog = load_catalog(*connection);
    if (!catalog) {
        ADD_FAILURE() << catalog.error();
        return {};
    }
    return std::move(*catalog);
}

} // namespace

Catalog sample_catalog() { return catalog_of(open_sample_database()); }

Catalog catalog_of_script(char const* script)
{
    // If opening the in-memory database fails, the script is skipped and catalog_of reports the
    // open error.
    auto connection = sqlite_open(":memory:");
    if (connection) {
        // A script error returns at once, so no catalog is read from a half-built database.
        if (auto made = sqlite_run_script(*connection, script); !made) {
            ADD_FAILURE() << made.error();
            return {};
        }
    }
    return catalog_of(std::move(connection));
}

QueryResult sample_result(std::string_view sql)
{
    auto connection = open_sample_database();
    if (!connection) {
        ADD_FAILURE() << connection.error();
        return {};
    }
    auto outcome = execute(*connection, sql);
    if (!outcome) {
        // The SQL text goes with the error, so the failing statement is visible in the test log.
        ADD_FAILURE() << sql << ": " << outcome.error();
        return {};
    }
    return std::move(*outcome);
}

TableInfo const& table_named(Catalog const& catalog, std::string_view name)
{
    // Static, so the reference returned for any miss outlives the call; every miss gets the same
    // empty table.
    static TableInfo const missing;
    if (catalog.empty()) {
        ADD_FAILURE() << "empty catalog";
        return missing;
    }
    // Only the first schema is searched. A table of the same name in a later schema is not found.
    for (TableInfo const& table : catalog.front().tables) {
        if (table.name == name)
            return table;
    }
    ADD_FAILURE() << "no table " << name;
    return missing;
}

std::string snapshot_path(std::string_view file_name)
{
    char const* folder = std::getenv("VESK_VIEWS_SNAPSHOT_DIR");
    // An empty VESK_VIEWS_SNAPSHOT_DIR counts as unset. The "/" is added only for that folder,
    // because gtest's TempDir already ends with a separator.
    std::string path = folder && *folder ? std::string(folder) + "/" : ::testing::TempDir();
    path += file_name;
    return path;
}

void ViewHost::draw(vesk_ui::DrawContext& context)
{
    // The panel ground is filled first, so anything the view draws lands on top of it.
    context.scene.fill_rect(rect(), vesk_ui::chrome::shell::panel_ground(context.theme));
    if (on_draw)
        on_draw(context);
}

std::optional<vesk_ui::AccessNode> ViewHost::accessibility() const
{
    // With no handler the host exposes no accessibility node.
    return on_accessibility ? on_accessibility() : std::nullopt;
}

bool ViewHost::perform_semantic_action(vesk_ui::Context&, std::string_view control_id, vesk_ui::ActionValue const&)
{
    // Only the control id reaches the handler; the action value is dropped. Without a handler, no
    // action is performed.
    return on_control && on_control(control_id);
}

bool ViewHost::on_pointer_move(vesk_ui::Context& context, vesk_ui::PointerMove const& move)
{
    // Only the pointer position is forwarded, not the rest of the move event.
    return hand_over(context, on_move, move.position);
}

bool ViewHost::on_pointer_press(vesk_ui::Context& context, vesk_ui::PointerPress const& press)
{
    return hand_over(context, on_press, press.position);
}

bool ViewHost::on_wheel(vesk_ui::Context& context, vesk_ui::Wheel const& wheel)
{
    // The whole wheel event is forwarded, unlike the pointer events, which pass only a position.
    return hand_over(context, on_scroll, wheel);
}

} // namespace db_client::testing
