#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalog.hpp"
#include "query_result.hpp"
#include "vesk_ui/widget.hpp"

namespace db_client::testing {

/// The catalog of the sample database, read through the SQLite engine.
Catalog sample_catalog();
/// The catalog of a fresh in-memory SQLite database made by `script`.
Catalog catalog_of_script(char const* script);
/// The result of `sql` on a fresh sample database; an error fails the test.
QueryResult sample_result(std::string_view sql);
/// The table `name` of a catalog's first schema; a missing one fails the test.
TableInfo const& table_named(Catalog const& catalog, std::string_view name);

/// Where a test writes the PNG `file_name`: the folder named by VESK_VIEWS_SNAPSHOT_DIR (to
/// refresh the committed screenshots), else the test's temporary folder.
std::string snapshot_path(std::string_view file_name);

/// A root widget that hosts one view the way the workspace does: it gives the view a rectangle,
/// draws it on a panel-coloured ground and hands it the pointer, the wheel and control actions.
class ViewHost : public vesk_ui::Widget {
public:
    std::function<void(vesk_ui::DrawContext&)> on_draw;
    std::function<void(vesk_ui::Point)> on_move;
    std::function<void(vesk_ui::Point)> on_press;
    std::function<void(vesk_ui::Wheel const&)> on_scroll;
    std::function<std::optional<vesk_ui::AccessNode>()> on_accessibility;
    std::function<bool(std::string_view)> on_control;

    std::string_view type_name() const override { return "db_client::testing::ViewHost"; }
    void draw(vesk_ui::DrawContext& context) override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;

protected:
    bool on_pointer_move(vesk_ui::Context& context, vesk_ui::PointerMove const& move) override;
    bool on_pointer_press(vesk_ui::Context& context, vesk_ui::PointerPress const& press) override;
    bool on_wheel(vesk_ui::Context& context, vesk_ui::Wheel const& wheel) override;
};

} // namespace db_client::testing
