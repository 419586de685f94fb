/*
 * Drives the command palette end to end against the database catalog. OperationSink is a test
 * window root that holds an ActionHost and the palette, and it collects every typed action of the
 * database-operation kind by decoding its payload. The fixture registers the database action,
 * refreshes the catalog, builds the root, gives the palette a search provider over that catalog,
 * starts a 1000 by 700 harness and opens the palette over the whole window. Each test types, picks
 * a row by its title and presses Enter. It then checks either the decoded operations the root
 * collected or, for a replicated edit, the document and the messages queued for a peer.
 */
#include "catalog_fixture.hpp"
#include "db_action_object.hpp"
#include "db_client_operation.hpp"
#include "db_search_provider.hpp"
#include "document_reads.hpp"
#include "vesk_actions/transport/local_transport.hpp"
#include "vesk_ui/palette/command_palette.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace db_client::testing {
namespace {

using vesk_ui::palette::CommandPalette;
using vesk_ui::palette::Stage;

/// A window root with the palette over its area; it keeps the local operations it is handed,
/// decoded as the program decodes them, and reports each one performed.
class OperationSink final : public vesk_ui::Widget {
public:
    // The host is given this widget as its root, so the typed actions it dispatches come back to
    // begin_typed_action. The palette is built from the host, which is declared first, and members
    // are initialized in declaration order.
    OperationSink(vesk_actions::registry::ActionRegistry const& registry, vesk_doc::Document& doc,
        vesk_actions::transport::LocalTransport& transport)
        : host(registry, doc, transport, *this)
        , palette("palette", host)
    {
    }

    std::string_view type_name() const override { return "test::OperationSink"; }
    std::vector<vesk_ui::Widget*> children() override { return { &palette }; }
    // The palette takes the root's whole area: the base layout runs first, then the palette gets
    // the same rect.
    void apply_layout(vesk_ui::Context& context, vesk_ui::Rect rect) override
    {
        Widget::apply_layout(context, rect);
        palette.apply_layout(context, rect);
    }
    vesk_ui::TypedAnswer begin_typed_action(vesk_ui::Context&, vesk_ui::InvocationId const&,
        vesk_ui::TypedActionMode, std::string_view kind, std::string_view payload) override
    {
        // Kinds other than the database operation are left to others as NotHandled. A payload that
        // fails to decode is Rejected with the decoder's error, and only a decoded operation is
        // stored and answered Done.
        if (kind != DB_CLIENT_OPERATION_KIND)
            return vesk_ui::typed::NotHandled {};
        auto operation = decode_operation(payload);
        if (!operation)
            return vesk_ui::typed::Rejected { operation.error() };
        operations.push_back(std::move(*operation));
        return vesk_ui::typed::Done {};
    }

    vesk_ui::ActionHost host;
    CommandPalette palette;
    // Operations are kept in the order they were performed; tests assert the count before they
    // index into it.
    std::vector<DbClientOperation> operations;
};

class DbPaletteTest : public CatalogTest {
protected:
    // The order matters. The action is registered and the catalog refreshed before the provider
    // can find anything. m_sink is taken before the unique_ptr moves into the harness, which then
    // owns the root. run_until_idle settles the first layout before the palette opens.
    DbPaletteTest()
    {
        register_db_action(m_registry);
        refresh();
        auto root = std::make_unique<OperationSink>(m_registry, m_doc, m_transport);
        m_sink = root.get();
        m_sink->palette.add_provider(std::make_shared<DbSearchProvider>(m_catalog));
        m_harness.emplace(std::move(root), vesk_ui::Size { 1000, 700 });
        m_harness->run_until_idle();
        vesk_ui::Context context(m_harness->host());
        palette().open(context, { 0, 0, 1000, 700 });
    }

    CommandPalette& palette() { return m_sink->palette; }

    /// Selects the first row with this title; false when none has it.
    bool select_titled(std::string_view title)
    {
        auto const& rows = palette().rows();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].title == title) {
                // move_selection takes an offset from the current row, so the code passes the
                // distance to the target, counting from 0 when nothing is selected. With row 2
                // selected and the title on row 5, the selection moves by 3.
                palette().move_selection(int(index) - int(palette().selected_row().value_or(0)));
                return true;
            }
        }
        return false;
    }

    vesk_actions::registry::ActionRegistry m_registry;
    vesk_actions::transport::LocalTransport m_transport;
    OperationSink* m_sink = nullptr;
    // This is optional so that it can be emplaced in the constructor body, after the root it must
    // own exists.
    std::optional<vesk_ui::testing::Harness> m_harness;
};

TEST_F(DbPaletteTest, AColumnFoundByNameBrowsesItsTable)
{
    m_harness->type("release_date");
    ASSERT_TRUE(select_titled("release_date"));
    EXPECT_EQ(palette().rows()[*palette().selected_row()].category, "Database");
    m_harness->key(vesk_ui::Key::Enter);

    // The column's hit browses its table: albums in the main schema of the active connection,
    // whose id is compared as text.
    std::string const connection_id = m_session->active_connection()->id.to_text();
    ASSERT_EQ(m_sink->operations.size(), 1u);
    DbClientOperation const browse = operation::BrowseTable { connection_id, "main", "albums" };
    EXPECT_EQ(m_sink->operations[0], browse);
}

TEST_F(DbPaletteTest, TheWorkspaceVerbsAskForTheirValueAndRun)
{
    std::string const sql = "SELECT title FROM albums";
    // The workspace resource built from this SQL is what the workspace verbs act on, and "Save
    // current query" later stores it.
    palette().set_resource(workspace_resource(inputs(sql)), std::string(DB_RESOURCE_NAMESPACE));
    m_harness->type("run sql");
    ASSERT_TRUE(select_titled("Run SQL"));
    m_harness->key(vesk_ui::Key::Enter);
    EXPECT_EQ(palette().prompt(), "SQL query");
    EXPECT_EQ(palette().field().text(), "SELECT …");
    // Control+A selects the prefilled "SELECT …" so that the typed query replaces it.
    m_harness->key('a', vesk_ui::Modifiers { .control = true });
    m_harness->type("SELECT 42");
    m_harness->key(vesk_ui::Key::Enter);
    // Run SQL may change the database: it asks before it runs.
    EXPECT_EQ(palette().stage(), Stage::Confirming);
    EXPECT_TRUE(m_sink->operations.empty());
    // This second Enter answers the confirmation, and only then does the operation reach the sink.
    m_harness->key(vesk_ui::Key::Enter);
    std::string const connection_id = m_session->active_connection()->id.to_text();
    ASSERT_EQ(m_sink->operations.size(), 1u);
    EXPECT_EQ(m_sink->operations[0], DbClientOperation { (operation::RunQuery { connection_id, "SELECT 42" }) });

    // Saving the query is a replicated edit: it lands in the document and goes to collaborators.
    auto const peer = m_transport.add_peer();
    m_harness->key('a', vesk_ui::Modifiers { .control = true });
    m_harness->type("save current");
    ASSERT_TRUE(select_titled("Save current query"));
    m_harness->key(vesk_ui::Key::Enter);
    m_harness->key('a', vesk_ui::Modifiers { .control = true });
    m_harness->type("Album titles");
    m_harness->key(vesk_ui::Key::Enter);
    // The save does not pass through the sink; it shows up as an entry in the document, named by
    // the prompt's answer and holding the resource's SQL.
    auto const saved = read_saved_queries(m_doc);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Album titles");
    EXPECT_EQ(saved[0].sql, sql);
    EXPECT_EQ(m_transport.take(peer).size(), 1u);
}

} // namespace
} // namespace db_client::testing
