#pragma once

#include <array>
#include <string_view>

#include "session.hpp"

namespace db_client::app {

/// The result tabs in the toolbar's order.
inline constexpr std::array<ResultsTab, 3> RESULTS_TABS { ResultsTab::Query, ResultsTab::Data, ResultsTab::Structure };

constexpr std::string_view tab_label(ResultsTab tab)
{
    switch (tab) {
    case ResultsTab::Query:
        return "Query";
    case ResultsTab::Data:
        return "Data";
    case ResultsTab::Structure:
        return "Structure";
    }
    return {};
}

/// "db.tab:" and the label in lower case.
constexpr std::string_view tab_control_id(ResultsTab tab)
{
    switch (tab) {
    case ResultsTab::Query:
        return "db.tab:query";
    case ResultsTab::Data:
        return "db.tab:data";
    case ResultsTab::Structure:
        return "db.tab:structure";
    }
    return {};
}

} // namespace db_client::app
