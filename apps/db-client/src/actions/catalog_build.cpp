/*
 * Turns the saved connections, the active database's catalog, the current result, the transaction,
 * the query history and the saved queries into one CatalogBuild of resources and search entries.
 * build_catalog sizes a Builder with expected_resources, then calls the add_* helpers in a fixed
 * order. Each helper makes Resource values carrying their verbs and passes them to Builder::add,
 * together with the text that makes them findable or with no text. Builder keeps the resource map
 * and the entry list in step, so a repeated id with text replaces both the earlier resource and
 * its entry. When no connection is both active and connected, only connections and saved queries
 * are added.
 */
#include "catalog_build.hpp"

#include "catalog_verbs.hpp"
#include "resource_id.hpp"

namespace db_client {

namespace {

using vesk_actions::resource::ActionSpec;
using vesk_actions::resource::Resource;
using vesk_ui::search::provider::SearchEntry;
using vesk_ui::search::provider::SearchResult;

// Every search hit built here is filed under this category.
constexpr std::string_view CATEGORY = "Database";

/// How a resource is found: its hit's title and subtitle, the indexed text, and the verb the
/// hit runs.
struct EntryText {
    std::string title;
    std::string subtitle;
    std::string search_text;
    // Only read inside Builder::add to form the hit's action key; every caller passes a literal,
    // so the view never dangles.
    std::string_view verb_id;
};

// Collects resources and entries for one build; take() is called once, at the end.
class Builder {
public:
    // The count is an estimate used only to reserve, so no rehash or regrowth happens in the
    // common case.
    explicit Builder(std::size_t expected)
    {
        m_build.resources.reserve(expected);
        m_build.entries.reserve(expected);
    }

    void add(Resource resource, std::optional<EntryText> text)
    {
        // A new id inserts an empty Resource that is filled in below; is_new decides between
        // appending the entry and replacing the earlier one.
        auto [slot, is_new] = m_build.resources.try_emplace(resource.id);
        if (text) {
            SearchResult result { std::string(CATEGORY), std::move(text->title), std::move(text->subtitle),
                SearchResult::action_key_for(resource.id, text->verb_id) };
            SearchEntry entry { resource.id, std::move(text->search_text), std::move(result) };
            // A resource without text gets no entry, so it is stored but never appears in search.
            if (is_new)
                m_build.entries.push_back(std::move(entry));
            else
                replace_entry(std::move(entry));
        }
        // Assigned last because resource.id is still read above; moving the resource earlier would
        // leave an empty id in the entry and the action key.
        slot->second = std::move(resource);
    }

    // Moves the build out, leaving the builder empty.
    CatalogBuild take() { return std::move(m_build); }

private:
    /// The index refuses a repeated id; the later entry takes the earlier one's place, as the
    /// later resource does in the map. Ids repeat only when the document lists one connection
    /// twice, so a search is cheap enough.
    void replace_entry(SearchEntry entry)
    {
        for (auto& earlier : m_build.entries) {
            if (earlier.id == entry.id) {
                earlier = std::move(entry);
                return;
            }
        }
        // Reached when the earlier resource with this id was added without text, so there was no
        // entry to replace.
        m_build.entries.push_back(std::move(entry));
    }

    CatalogBuild m_build;
};

/// The parts one after another, in one allocation: a rebuild writes three texts per column.
std::string joined(std::initializer_list<std::string_view> parts)
{
    // Sums the lengths first so the single reserve below fits the whole text.
    std::size_t size = 0;
    for (auto part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (auto part : parts)
        text += part;
    return text;
}

// Builds a Resource from id, kind, label and verbs, in that order.
Resource resource(std::string id, std::string_view kind, std::string label, std::vector<ActionSpec> verbs)
{
    return { std::move(id), std::string(kind), std::move(label), std::move(verbs) };
}

// Lists every saved connection, whether or not it is active; ids are "connection:" followed by the
// connection's id text.
void add_connections(Builder& builder, CatalogInputs const& inputs)
{
    for (auto const& connection : inputs.session.connections()) {
        std::string const id = connection.id.to_text();
        std::vector<ActionSpec> verbs { operation_verb(
            "connect", "Connect", operation::Connect { id }, CHANGES_SOMETHING) };
        // Remove and rename are offered only when edits to connections are allowed; connect is
        // always offered.
        if (inputs.connection_edits_allowed) {
            verbs.push_back(db_action_verb("remove", "Remove saved connection", RemoveConnection { id }).destructive());
            verbs.push_back(db_action_parameter_verb(
                "rename", "Rename", { "Connection name", connection.name }, [id](std::string name) -> DbAction {
                    return RenameConnection { id, std::move(name) };
                }));
        }
        // Used as the hit's subtitle and, after the name and a space, in the indexed text.
        std::string const target = connection_target_label(connection);
        builder.add(resource("connection:" + id, "database.connection", connection.name, std::move(verbs)),
            EntryText { connection.name, target, connection.name + " " + target, "connect" });
    }
}

// c is the connection's id text. Each table yields one resource, and each of its columns yields
// another, all carrying the table's browse verb. For schema "public", table "users" and column
// "email" of type "text", the column's subtitle is "public.users · text" and its indexed text is
// "public users email text".
void add_tables(Builder& builder, std::string const& c, SchemaInfo const& schema)
{
    for (auto const& table : schema.tables) {
        // Built once per table and copied into the table and every column; copies share one
        // encoded payload.
        ActionSpec const browse = operation_verb(
            "browse", "Browse rows", operation::BrowseTable { c, schema.name, table.name }, CHANGES_SOMETHING);
        // The schema-qualified name, e.g. "public.users", also prefixes every column's subtitle.
        std::string const qualified = joined({ schema.name, ".", table.name });
        builder.add(resource(resource_id("relation", { c, schema.name, table.name }),
                        table.is_view ? "database.view" : "database.table", table.name, { browse }),
            EntryText { table.name, qualified,
                joined({ schema.name, " ", table.name, table.is_view ? " View" : " Table" }), "browse" });
        for (auto const& column : table.columns) {
            builder.add(resource(resource_id("column", { c, schema.name, table.name, column.name }), "database.column",
                            column.name, { browse }),
                EntryText { column.name, joined({ qualified, " · ", column.data_type }),
                    joined({ schema.name, " ", table.name, " ", column.name, " ", column.data_type }), "browse" });
        }
    }
}

// With an empty database name the label becomes "Connected database", but the resource id is still
// built from the empty name.
void add_active_database(Builder& builder, Session const& session, SavedConnection const& active)
{
    std::string const c = active.id.to_text();
    std::string const database_label = active.database.empty() ? "Connected database" : active.database;
    builder.add(
        resource(resource_id("database", { c, active.database }), "database.database", database_label,
            { operation_verb("focus", "Show database", operation::FocusCatalog { c, std::nullopt }, ONLY_SHOWS) }),
        EntryText { database_label, "Active database", database_label, "focus" });
    // Each schema is added before its tables, so entries keep schema, table, column order.
    for (auto const& schema : session.catalog()) {
        builder.add(
            resource(resource_id("schema", { c, schema.name }), "database.schema", schema.name,
                { operation_verb("focus", "Show schema", operation::FocusCatalog { c, schema.name }, ONLY_SHOWS) }),
            EntryText { schema.name, "Schema in " + database_label, schema.name, "focus" });
        add_tables(builder, c, schema);
    }
}

// Adds nothing when there is no current result.
void add_result(Builder& builder, Session const& session, std::string const& c)
{
    auto const& result = session.current_result();
    if (!result)
        return;
    // The generation goes into both the id and the payloads, so a verb addresses the result it was
    // built for.
    std::uint64_t const generation = session.result_generation();
    std::string const summary = result_summary(*result);
    std::vector<ActionSpec> verbs {
        operation_verb("show", "Show query result", operation::ShowResult { c, generation }, ONLY_SHOWS),
    };
    // Export is offered only for results that return rows.
    if (result->returns_rows)
        verbs.push_back(
            operation_verb("export_csv", "Export…", operation::ExportCsv { c, generation }, CHANGES_SOMETHING));
    builder.add(resource(resource_id("query-result", { c, std::to_string(generation) }), "database.query-result",
                    summary, std::move(verbs)),
        EntryText { "Current query result", summary, "query result " + summary, "show" });
}

// Adds a transaction resource found by "begin" that carries all three verbs, separate commit and
// rollback resources found under their own names, a history resource with no search entry, and one
// resource per history entry of this connection.
void add_transaction_and_history(Builder& builder, Session const& session, std::string const& c)
{
    builder.add(
        resource(resource_id("transaction", { c }), "database.transaction", "Transaction",
            {
                operation_verb("begin", "Begin transaction", operation::RunQuery { c, "BEGIN" }, CHANGES_SOMETHING),
                operation_verb("commit", "Commit transaction", operation::RunQuery { c, "COMMIT" }, CHANGES_SOMETHING)
                    .destructive(),
                operation_verb(
                    "rollback", "Roll back transaction", operation::RunQuery { c, "ROLLBACK" }, CHANGES_SOMETHING)
                    .destructive(),
            }),
        EntryText { "Begin transaction", "Active database", "transaction begin start", "begin" });
    // Commit and roll back are found under their own names, each running its own verb.
    builder.add(resource(resource_id("transaction-commit", { c }), "database.transaction", "Commit transaction",
                    { operation_verb("commit", "Commit transaction", operation::RunQuery { c, "COMMIT" }, CHANGES_SOMETHING)
                            .destructive() }),
        EntryText { "Commit transaction", "Active database", "commit transaction", "commit" });
    builder.add(resource(resource_id("transaction-rollback", { c }), "database.transaction", "Roll back transaction",
                    { operation_verb(
                        "rollback", "Roll back transaction", operation::RunQuery { c, "ROLLBACK" }, CHANGES_SOMETHING)
                            .destructive() }),
        EntryText { "Roll back transaction", "Active database", "rollback roll back transaction abort", "rollback" });
    builder.add(resource(resource_id("query-history", { c }), "database.query-history", "Local query history", {}),
        std::nullopt);
    for (auto const& entry : session.history()) {
        // Entries of other connections are skipped by comparing id texts.
        if (entry.connection_id.to_text() != c)
            continue;
        std::string const generation = std::to_string(entry.generation);
        // For generation 3 and SQL "SELECT 1" the label is "Query 3 · SELECT 1".
        std::string label = "Query " + generation + " · " + entry.sql;
        builder.add(
            resource(resource_id("query-history-entry", { c, generation }), "database.query-history-entry", label,
                { operation_verb(
                    "run", "Run historical query", operation::RunHistory { c, entry.generation }, CHANGES_SOMETHING)
                        .destructive() }),
            EntryText { label, "Local only — never shared with collaborators", "query " + generation + " " + entry.sql,
                "run" });
    }
}

// Saved queries are listed whether or not a connection is active or connected.
void add_saved_queries(Builder& builder, Session const& session, std::vector<SavedQuery> const& saved_queries)
{
    SavedConnection const* active = session.active_connection();
    // With no active connection the run verb targets an empty connection id.
    std::string const selected = active ? active->id.to_text() : "";
    for (auto const& query : saved_queries) {
        std::string const id = query.id.to_text();
        builder.add(resource("saved-query:" + id, "database.saved-query", query.name,
                        {
                            operation_verb("run", "Run saved query", operation::RunQuery { selected, query.sql },
                                CHANGES_SOMETHING)
                                .destructive(),
                            db_action_verb("remove", "Remove saved query", RemoveQuery { id }).destructive(),
                        }),
            EntryText { query.name, "Collaborative saved query", query.name, "run" });
    }
}

// Counts connections, every history entry (including those of other connections), saved queries, a
// fixed 7, and per schema one for itself plus its tables and columns; the total only sizes the
// reservations.
std::size_t expected_resources(CatalogInputs const& inputs, std::size_t saved_queries)
{
    std::size_t count = inputs.session.connections().size() + inputs.session.history().size() + saved_queries + 7;
    for (auto const& schema : inputs.session.catalog()) {
        count += 1 + schema.tables.size();
        for (auto const& table : schema.tables)
            count += table.columns.size();
    }
    return count;
}

} // namespace

// Order matters: a later resource with a repeated id replaces an earlier one, so the saved
// queries, added last, win over any earlier resource with the same id.
CatalogBuild build_catalog(CatalogInputs const& inputs, std::vector<SavedQuery> const& saved_queries)
{
    Session const& session = inputs.session;
    Builder builder(expected_resources(inputs, saved_queries.size()));
    add_connections(builder, inputs);
    SavedConnection const* active = session.active_connection();
    // The database, result, transaction and history parts need both an active connection and a
    // live session.
    if (active && session.connected()) {
        std::string const c = active->id.to_text();
        add_active_database(builder, session, *active);
        add_result(builder, session, c);
        add_transaction_and_history(builder, session, c);
    }
    add_saved_queries(builder, session, saved_queries);
    return builder.take();
}

} // namespace db_client
