/*
 * Builds the workspace resource shown as "Database" from the current session and editor text. Each
 * verb helper reads the active connection and session state once and bakes the connection id, plus
 * any text, into the operation it encodes. When the session cannot act on a verb, the helper marks
 * it unavailable with a reason. Because values are captured at build time, the resource must be
 * rebuilt for a verb to see a later connection, result or editor text.
 */
#include "catalog_verbs.hpp"
#include "db_catalog.hpp"

namespace db_client {

namespace {

using vesk_actions::resource::ActionArgs;
using vesk_actions::resource::ActionError;
using vesk_actions::resource::ActionSpec;
using vesk_actions::resource::EncodedAction;
using vesk_actions::resource::Unavailable;

/// The execution setting the host applies to Run SQL.
constexpr std::uint8_t RUN_SQL_EXECUTION = 6;

ActionSpec run_sql_verb(Session const& session)
{
    // An empty connection id is encoded when nothing is active; the verb is then unavailable
    // anyway.
    SavedConnection const* active = session.active_connection();
    ActionSpec verb;
    verb.verb_id = "query";
    verb.label = "Run SQL";
    verb.parameter = vesk_actions::resource::TextParameter { "SQL query", "SELECT …" };
    verb.payload_kind = std::string(DB_CLIENT_OPERATION_KIND);
    // The connection id is captured when the verb is built, while the SQL comes from the argument
    // given when it runs.
    verb.encoder = [connection_id = active ? active->id.to_text() : ""](
                       ActionArgs const& args) -> std::expected<EncodedAction, ActionError> {
        EncodedAction encoded { std::string(DB_CLIENT_OPERATION_KIND),
            encode_operation(operation::RunQuery { connection_id, parameter_text(args) }) };
        return vesk_actions::resource::enforce_operation_type(std::move(encoded), DB_CLIENT_OPERATION_KIND);
    };
    verb.effect_class = CHANGES_SOMETHING;
    verb.execution(RUN_SQL_EXECUTION, true).destructive();
    // Both an active connection and a live session are required, so a selected but unconnected
    // connection still leaves Run SQL unavailable.
    if (!(active && session.connected()))
        verb.unavailable = Unavailable { "not_connected", "Open a saved connection before running SQL" };
    return verb;
}

/// The current result's Export…, offered here too so that it is found without searching for
/// the result; while nothing can be exported it is unavailable with the operation's own refusal.
ActionSpec export_csv_verb(Session const& session)
{
    SavedConnection const* active = session.active_connection();
    auto const& result = session.current_result();
    auto verb = operation_verb("export_csv", "Export…",
        operation::ExportCsv { active ? active->id.to_text() : "", session.result_generation() }, CHANGES_SOMETHING);
    // A missing connection or result is checked first. A result that returned no rows gets the
    // more specific refusal.
    if (!active || !result)
        verb.unavailable = Unavailable { "no_result", std::string(NO_RESULT_TO_EXPORT) };
    else if (!result->returns_rows)
        verb.unavailable = Unavailable { "no_rows", std::string(NO_ROWS_TO_EXPORT) };
    return verb;
}

ActionSpec refresh_schema_verb(Session const& session)
{
    SavedConnection const* active = session.active_connection();
    auto verb = operation_verb(
        "refresh_schema", "Refresh schema", operation::RefreshCatalog { active ? active->id.to_text() : "" }, ONLY_SHOWS);
    if (!(active && session.connected()))
        verb.unavailable = Unavailable { "not_connected", "Open a saved connection before reading its schema" };
    return verb;
}

/// Runs the editor's whole text as it was when the resource was built.
ActionSpec run_script_verb(Session const& session, std::string_view editor_sql)
{
    SavedConnection const* active = session.active_connection();
    auto verb = operation_verb("run_script", "Run script",
        operation::RunScript { active ? active->id.to_text() : "", std::string(editor_sql) }, CHANGES_SOMETHING);
    if (!(active && session.connected()))
        verb.unavailable = Unavailable { "not_connected", "Open a saved connection before running SQL" };
    return verb;
}

ActionSpec stop_query_verb(Session const& session)
{
    SavedConnection const* active = session.active_connection();
    auto verb = operation_verb("stop", "Stop query", operation::StopQuery { active ? active->id.to_text() : "" }, CHANGES_SOMETHING);
    // Availability depends only on whether a query is running, not on the active connection.
    if (!session.running())
        verb.unavailable = Unavailable { "not_running", "No query is running" };
    return verb;
}

} // namespace

vesk_actions::resource::Resource workspace_resource(CatalogInputs const& inputs)
{
    // Four verbs are always present; the editor must hold more than white space for the other two
    // to be added, making six.
    vesk_actions::resource::Resource workspace { "database", "database.workspace", "Database", {} };
    workspace.verbs.push_back(run_sql_verb(inputs.session));
    // Saves the text as it was when the resource was built, untrimmed, under a new id each time.
    if (!trim_sql(inputs.editor_sql).empty())
        workspace.verbs.push_back(db_action_parameter_verb("save_query", "Save current query",
            { "Query name", "Saved query" }, [sql = std::string(inputs.editor_sql)](std::string name) -> DbAction {
                return SaveQuery { Uuid::random_v4().to_text(), std::move(name), sql };
            }));
    workspace.verbs.push_back(export_csv_verb(inputs.session));
    workspace.verbs.push_back(refresh_schema_verb(inputs.session));
    workspace.verbs.push_back(stop_query_verb(inputs.session));
    if (!trim_sql(inputs.editor_sql).empty())
        workspace.verbs.push_back(run_script_verb(inputs.session, inputs.editor_sql));
    return workspace;
}

} // namespace db_client
