#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session.hpp"

namespace db_client::app {

/// The status bubble's text: the active connection, its engine, table count and schema reload
/// (or "No connection"), then the word for the status, each part separated by "  ·  ".
std::string status_summary(Session const& session);

/// The results header line of the Query tab for a status; a failure says whether the previous
/// result is still shown; while a query runs, its time so far ("Running… 4.2 s").
std::string results_header_text(SessionStatus const& status, bool holds_result, std::optional<double> running_seconds = {});

/// The banner over a workspace that cannot be saved: "This workspace can't be saved: <reason>".
std::string unsaved_banner_text(std::string_view reason);

/// The schema reload's part of the status: "reading schema…", then "schema read in 120 ms";
/// empty before the first reload.
std::string catalog_activity_text(CatalogActivity const& activity);

/// The Data tab's line "schema.table   ·   rows first–last of total" for the current page; the
/// total is left out when the table's row count is unknown (views, failed counts). Nothing
/// without a selected table and a page.
std::optional<std::string> data_page_line(Session const& session);

} // namespace db_client::app
