/*
 * Exercises a command palette that searches the verbs of resources, runs the chosen verb through
 * an ActionHost, and reports the outcome as a notice. The fixture registers a decoder for note
 * payloads, which are applied to the shared document and sent to a transport peer. Its Workbench
 * root owns the host and the palette, and answers operation payloads as deferred typed actions
 * that the palette polls once per frame. TableProvider serves hits from a search catalog and
 * resolves them back to resources. Tests drive keys, typing, clicks, the wheel and frames through
 * the harness, then check the rows, the selection, the stage, the notice, the Workbench's log, the
 * document and the peer's queue.
 */
#include "vesk_ui/palette/command_palette.hpp"

#include <charconv>
#include <map>

#include <gtest/gtest.h>

#include "vesk_actions/transport/local_transport.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_ui/search/provider/search_catalog.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui::palette {
namespace {

using vesk_actions::context::ActionContext;
using vesk_actions::resource::ActionArgs;
using vesk_actions::resource::ActionError;
using vesk_actions::resource::ActionSpec;
using vesk_actions::resource::EncodedAction;
using vesk_actions::resource::Resource;
using search::provider::SearchResult;

// Only this kind gets a decoder in the fixture, so its verbs change the document. The operation
// kind is answered by Workbench::begin_typed_action instead.
constexpr std::string_view NOTE_KIND = "test.note";
constexpr std::string_view OPERATION_KIND = "test.operation";

/// The replicated kind: its payload becomes ROOT."note".
class NoteAction final : public vesk_actions::registry::Action {
public:
    explicit NoteAction(std::string note) : m_note(std::move(note)) { }
    std::string debug_text() const override { return "Note(" + m_note + ")"; }
    std::expected<void, vesk_doc::Error> apply(vesk_doc::Document& doc) const override
    {
        return doc.put(vesk_doc::ROOT, "note", m_note);
    }
    bool is_local_only() const override { return false; }
    bool commits_on_apply() const override { return true; }

private:
    std::string m_note;
};

std::string note_of(vesk_doc::Document const& doc)
{
    // value() requires the lookup itself to succeed. A missing key gives "", which the tests use
    // to mean "nothing ran".
    auto value = doc.get(vesk_doc::ROOT, "note").value();
    return value ? std::get<std::string>(std::get<vesk_doc::Scalar>(*value)) : "";
}

ActionSpec fixed_verb(std::string id, std::string label, std::string_view kind, std::string payload)
{
    ActionSpec verb;
    verb.verb_id = std::move(id);
    verb.label = std::move(label);
    verb.payload_kind = std::string(kind);
    // The encoder ignores its arguments and always returns the same kind and payload. `kind` is
    // captured as a string_view, so it must outlive the verb; callers pass the namespace-level
    // constants.
    verb.encoder = [kind, payload](ActionArgs const&) -> std::expected<EncodedAction, ActionError> {
        return EncodedAction { std::string(kind), payload };
    };
    return verb;
}

/// The verbs of one table. Operation payloads read "<polls until the end>:<ok|fail>".
Resource albums_table()
{
    Resource table { "table:albums", "table", "albums", {} };
    table.verbs.push_back(fixed_verb("browse", "Browse rows", OPERATION_KIND, "3:ok"));
    // 1000 polls keeps this operation running long enough for the cancel test to interrupt it.
    table.verbs.push_back(fixed_verb("slow", "Long count", OPERATION_KIND, "1000:ok"));
    table.verbs.push_back(fixed_verb("broken", "Broken count", OPERATION_KIND, "1:fail"));
    // Marked destructive, so the palette asks for confirmation before encoding it.
    table.verbs.push_back(fixed_verb("drop", "Drop table", NOTE_KIND, "dropped").destructive());
    ActionSpec note = fixed_verb("note", "Write note", NOTE_KIND, "");
    // The parameter's prompt is "Note text" with "draft" prefilled; the encoder below sends
    // whatever text was typed.
    note.parameter = vesk_actions::resource::TextParameter { "Note text", "draft" };
    note.encoder = [](ActionArgs const& args) -> std::expected<EncodedAction, ActionError> {
        return EncodedAction { std::string(NOTE_KIND), args.text().value_or("") };
    };
    table.verbs.push_back(std::move(note));
    ActionSpec export_verb = fixed_verb("export", "Export rows", OPERATION_KIND, "1:ok");
    // An unavailable verb is listed, but running it only shows this message.
    export_verb.unavailable = vesk_actions::resource::Unavailable { "no_result", "there is no query result to export" };
    table.verbs.push_back(std::move(export_verb));
    return table;
}

/// A resource of `count` verbs "Verb 0" …; verb n's operation ends after n + 1 polls.
Resource numbered_verbs(std::size_t count)
{
    Resource workspace { "database", "workspace", "Workspace", {} };
    for (std::size_t index = 0; index < count; ++index) {
        std::string const number = std::to_string(index);
        // Verb n has payload "n+1:ok", so Verb 1 shows up in the log as "begin 2:ok".
        workspace.verbs.push_back(
            fixed_verb("verb" + number, "Verb " + number, OPERATION_KIND, std::to_string(index + 1) + ":ok"));
    }
    return workspace;
}

/// A provider over a real search catalog, one entry per verb of its resources.
class TableProvider final : public search::provider::SearchProvider {
public:
    explicit TableProvider(std::vector<Resource> resources)
    {
        std::vector<search::provider::SearchEntry> entries;
        // Each verb becomes one entry keyed "<resource id>/<verb id>" and titled "<verb label>
        // <resource label>". The resource is moved into the map only after its verbs have been
        // read.
        for (auto& resource : resources) {
            for (auto const& verb : resource.verbs) {
                SearchResult hit { "Tables", verb.label + " " + resource.label, "main",
                    SearchResult::action_key_for(resource.id, verb.verb_id) };
                entries.push_back({ resource.id + "/" + verb.verb_id, hit.title, std::move(hit) });
            }
            m_resources.emplace(resource.id, std::move(resource));
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(m_catalog.replace_all(std::move(entries)));
    }

    std::string_view name() const override { return "Tables"; }
    std::string_view resource_namespace() const override { return "test.Tables"; }
    std::vector<SearchResult> search(std::string_view query, std::size_t limit) const override
    {
        // Asks for the first page with no cursor; a failed query returns no hits.
        auto page = m_catalog.query_page(query, std::nullopt, limit);
        return page ? page->results : std::vector<SearchResult> {};
    }
    std::optional<Resource> resolve(vesk_actions::door::ActionAddress const& address) const override
    {
        // A hit resolves only while both its resource and the named verb still exist. It returns a
        // copy, so forget() later does not affect a run that is already under way.
        auto const found = m_resources.find(address.resource_id);
        if (found == m_resources.end() || !found->second.verb(address.verb_id))
            return std::nullopt;
        return found->second;
    }

    /// Takes a resource away, as a rebuilt catalog that no longer has it would.
    void forget(std::string const& id) { m_resources.erase(id); }

private:
    search::provider::SearchCatalog m_catalog { "Tables" };
    // The transparent comparator lets find() look up by the address's id without building a
    // std::string.
    std::map<std::string, Resource, std::less<>> m_resources;
};

/// A window root holding the palette over its area. It answers typed operations the way a
/// program's root does: one in flight at a time, ended after the payload's number of polls,
/// cancelled on request.
class Workbench final : public Widget {
public:
    Workbench(vesk_actions::registry::ActionRegistry const& registry, vesk_doc::Document& doc,
        vesk_actions::transport::LocalTransport& transport)
        : host(registry, doc, transport, *this)
        , palette("palette", host)
    {
    }

    std::string_view type_name() const override { return "test::Workbench"; }
    std::vector<Widget*> children() override { return { &palette }; }
    void apply_layout(Context& context, Rect rect) override
    {
        Widget::apply_layout(context, rect);
        palette.apply_layout(context, rect);
    }
    void sync(Context& context) override { palette.sync(context); }

    TypedAnswer begin_typed_action(Context&, InvocationId const& invocation, TypedActionMode mode,
        std::string_view kind, std::string_view payload) override
    {
        // Anything other than a deferred operation is declined, so the host handles it its own
        // way. Only one operation runs at a time; a second one is rejected.
        if (mode != TypedActionMode::Deferred || kind != OPERATION_KIND)
            return typed::NotHandled {};
        if (m_in_flight)
            return typed::Rejected { "another operation is already running" };
        log.push_back("begin " + std::string(payload));
        auto const colon = payload.find(':');
        // For "3:ok", the text after the colon gives succeeds = true and from_chars reads
        // polls_left = 3. For "1:fail", the result is 1 and false.
        InFlight flight { invocation, 0, payload.substr(colon + 1) == "ok" };
        std::from_chars(payload.data(), payload.data() + colon, flight.polls_left);
        m_in_flight = flight;
        return typed::Pending {};
    }

    std::optional<TypedOutcome> poll_typed_action(Context&, InvocationId const& invocation, bool cancel) override
    {
        // Polls for an invocation other than the one in flight get no answer and are not logged.
        if (!m_in_flight || m_in_flight->invocation != invocation)
            return std::nullopt;
        log.push_back(cancel ? "cancel" : "poll");
        TypedOutcome outcome { invocation, 0, typed::Completed {} };
        // A cancel ends at once. Otherwise each poll counts down: for "3:ok", polls 1 and 2 return
        // nothing and poll 3 completes. A payload ending in anything but "ok" fails with "boom"
        // instead.
        if (cancel)
            outcome.end = typed::Cancelled { "Cancellation requested for this query" };
        else if (--m_in_flight->polls_left > 0)
            return std::nullopt;
        else if (!m_in_flight->succeeds)
            outcome.end = typed::Failed { "test.failed", "boom" };
        // Clears the slot so the next operation can begin.
        m_in_flight.reset();
        return outcome;
    }

    ActionHost host;
    CommandPalette palette;
    std::vector<std::string> log;

protected:
    bool on_key_press(Context& context, KeyPress const& key) override
    {
        // Both Ctrl+K and Ctrl+Shift+P, as the tests use them, open the palette over the whole
        // root.
        if (!is_palette_shortcut(key))
            return false;
        palette.open(context, rect());
        return true;
    }

private:
    struct InFlight {
        InvocationId invocation;
        int polls_left = 0;
        bool succeeds = true;
    };
    std::optional<InFlight> m_in_flight;
};

// Searches depth-first, parent before children, and returns the first node whose id matches, or
// null.
AccessNode const* find_node(AccessNode const& node, std::string_view id)
{
    if (node.id == id)
        return &node;
    for (auto const& child : node.children)
        if (auto const* found = find_node(child, id))
            return found;
    return nullptr;
}

class CommandPaletteTest : public ::testing::Test {
protected:
    CommandPaletteTest()
    {
        // Registered before the root exists, so note payloads can be decoded from the first run.
        m_registry.register_kind(std::string(NOTE_KIND),
            [](std::string_view payload)
                -> std::expected<std::unique_ptr<vesk_actions::registry::Action>, vesk_actions::registry::DecodeError> {
                return std::make_unique<NoteAction>(std::string(payload));
            });
        auto root = std::make_unique<Workbench>(m_registry, m_doc, m_transport);
        bench = root.get();
        // The provider is added before the harness lays out the root, and run_until_idle settles
        // the first frames.
        bench->palette.add_provider(provider);
        harness.emplace(std::move(root), Size { 900, 700 });
        harness->run_until_idle();
    }

    CommandPalette& palette() { return bench->palette; }

    /// Opens the palette, searches, and runs the first hit.
    void run_first_hit(std::string_view query)
    {
        harness->key('k', Modifiers { .control = true });
        harness->type(query);
        ASSERT_FALSE(palette().rows().empty()) << query;
        harness->key(Key::Enter);
    }

    // Declared before `harness`, so the harness and its Workbench, which refer to these, are
    // destroyed first.
    vesk_actions::registry::ActionRegistry m_registry;
    vesk_doc::Document m_doc;
    vesk_actions::transport::LocalTransport m_transport;
    // The peer is added before anything runs, so it receives every replicated action.
    vesk_actions::transport::LocalTransport::PeerId m_peer = m_transport.add_peer();
    std::shared_ptr<TableProvider> provider = std::make_shared<TableProvider>(std::vector { albums_table() });
    Workbench* bench = nullptr;
    std::optional<testing::Harness> harness;
};

TEST_F(CommandPaletteTest, ShortcutsOpenTheSearchAndTheKeysMoveThroughItsRows)
{
    harness->key('p', Modifiers { .shift = true, .control = true });
    ASSERT_TRUE(palette().is_open());
    harness->type("a");
    // Every verb title holds an "a"; the rows carry the hit's title, subtitle and category.
    ASSERT_GE(palette().rows().size(), 6u);
    EXPECT_EQ(palette().rows()[0].subtitle, "main");
    EXPECT_EQ(palette().rows()[0].category, "Tables");
    EXPECT_EQ(palette().selected_row(), 0u);
    // The first letter stays in view: the field had its box before it scrolled to the caret.
    auto const caret = palette().ime_cursor_rect();
    ASSERT_TRUE(caret);
    // The caret sits past the field's left padding, so the typed "a" has not scrolled out of view.
    EXPECT_GT(caret->left, palette().field().rect().left + TextInput::PADDING_X);

    harness->key(Key::Down);
    harness->key(Key::Down);
    EXPECT_EQ(palette().selected_row(), 2u);
    harness->key(Key::Up);
    EXPECT_EQ(palette().selected_row(), 1u);
    harness->key(Key::PageDown);
    // PageDown lands on the last row and PageUp on the first.
    EXPECT_EQ(palette().selected_row(), palette().rows().size() - 1);
    harness->key(Key::PageUp);
    EXPECT_EQ(palette().selected_row(), 0u);

    harness->run_until_idle();
    AccessNode const tree = harness->access_tree();
    // The results list and the field are looked up in the accessibility tree by id.
    auto const* list = find_node(tree, "palette.results");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role, AccessRole::List);
    ASSERT_EQ(list->children.size(), palette().rows().size());
    EXPECT_EQ(list->children[0].role, AccessRole::ListItem);
    EXPECT_TRUE(list->children[0].states.selected);
    auto const* field = find_node(tree, "palette.field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role, AccessRole::TextInput);
    EXPECT_EQ(field->value, "a");

    harness->key(Key::Escape);
    EXPECT_FALSE(palette().is_open());
    // Escape closes the palette without anything having started.
    EXPECT_TRUE(bench->log.empty());
}

TEST_F(CommandPaletteTest, ListsTheVerbsOfItsResourceAndFiltersThemByTheQuery)
{
    Resource workspace { "database", "workspace", "Workspace", {} };
    workspace.verbs.push_back(fixed_verb("run_sql", "Run SQL", OPERATION_KIND, "1:ok"));
    workspace.verbs.push_back(fixed_verb("save_query", "Save current query", NOTE_KIND, "saved"));
    // With a resource set and no query, the palette lists that resource's verbs in their given
    // order.
    palette().set_resource(std::move(workspace), "test.Workspace");

    harness->key('k', Modifiers { .control = true });
    ASSERT_EQ(palette().rows().size(), 2u);
    EXPECT_EQ(palette().rows()[0].title, "Run SQL");
    EXPECT_EQ(palette().rows()[1].title, "Save current query");

    harness->type("save");
    ASSERT_FALSE(palette().rows().empty());
    EXPECT_EQ(palette().rows()[0].title, "Save current query");
    harness->key(Key::Enter);
    // The note verb is applied straight away, and the palette reports it as done.
    EXPECT_EQ(note_of(m_doc), "saved");
    ASSERT_TRUE(palette().notice());
    EXPECT_EQ(palette().notice()->text, "Save current query — done");
}

// `polls` is how many polls the Workbench needs to answer; `answer` is the notice the palette
// shows once it does.
struct OperationCase {
    std::string_view name;
    std::string_view query;
    std::string_view payload;
    int polls;
    Notice answer;
};

// Makes gtest print the case's name instead of its bytes.
void PrintTo(OperationCase const& operation, std::ostream* out) { *out << operation.name; }

class TypedOperationTest : public CommandPaletteTest, public ::testing::WithParamInterface<OperationCase> { };

TEST_P(TypedOperationTest, WaitsFrameByFrameUntilTheReceiverAnswers)
{
    OperationCase const& operation = GetParam();
    run_first_hit(operation.query);
    EXPECT_EQ(palette().stage(), Stage::Waiting);
    EXPECT_EQ(bench->log, std::vector<std::string> { "begin " + std::string(operation.payload) });
    ASSERT_TRUE(palette().notice());
    EXPECT_NE(palette().notice()->text.find("waiting"), std::string::npos);

    // Each frame polls once; until the last poll the palette keeps waiting and asks for frames.
    for (int frame = 1; frame < operation.polls; ++frame) {
        harness->run_frame();
        EXPECT_EQ(palette().stage(), Stage::Waiting) << "frame " << frame;
        EXPECT_TRUE(harness->frame_scheduled());
    }
    harness->run_until_idle();
    // run_until_idle performs the final poll; after the answer, no further frame is requested.
    EXPECT_EQ(std::ranges::count(bench->log, "poll"), operation.polls);
    EXPECT_EQ(palette().stage(), Stage::Searching);
    EXPECT_EQ(palette().notice(), operation.answer);
    EXPECT_FALSE(harness->frame_scheduled());
}

INSTANTIATE_TEST_SUITE_P(Answers, TypedOperationTest,
    ::testing::Values(OperationCase { "Done", "browse rows", "3:ok", 3, { "Browse rows — done", Notice::Tone::Done } },
        OperationCase { "Failed", "broken", "1:fail", 1, { "Broken count failed: boom", Notice::Tone::Failed } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(CommandPaletteTest, EscapeWhilePendingSendsTheCancelPollAndShowsTheAnswer)
{
    // "long count" matches the 1000-poll verb, so it is still waiting after two frames.
    run_first_hit("long count");
    harness->run_frame();
    harness->run_frame();
    ASSERT_EQ(palette().stage(), Stage::Waiting);
    harness->key(Key::Escape);

    // Escape sends a cancel poll, and Workbench answers Cancelled at once. The palette stays open
    // and shows the answer in the Info tone.
    EXPECT_EQ(bench->log.back(), "cancel");
    EXPECT_TRUE(palette().is_open()) << "Escape while waiting cancels, it does not close";
    EXPECT_EQ(palette().stage(), Stage::Searching);
    EXPECT_EQ(palette().notice(), (Notice { "Cancellation requested for this query", Notice::Tone::Info }));
    auto const polls_after_cancel = bench->log.size();
    harness->run_until_idle();
    EXPECT_EQ(bench->log.size(), polls_after_cancel) << "nothing is polled once the answer came";
}

TEST_F(CommandPaletteTest, AVerbWithAValueAsksForItAndPassesTheTypedText)
{
    std::vector<std::string> seen;
    // The before hook sees the encoded payload and a context made of the namespace, the resource
    // label and the action label.
    bench->host.set_typed_action_before([&](EncodedAction const& action, ActionContext const& context) {
        seen.push_back("before " + action.payload + " in " + context.resource_namespace + "/" + context.resource_label
            + "/" + context.action_label);
    });
    std::vector<vesk_doc::ChangeHash> reported_heads;
    bench->host.set_report_typed_action(
        [&](vesk_actions::dispatch::DispatchReport const& report) { reported_heads = report.heads; });

    run_first_hit("write note");
    EXPECT_EQ(palette().stage(), Stage::AskingValue);
    EXPECT_EQ(palette().prompt(), "Note text");
    EXPECT_EQ(palette().field().text(), "draft");
    harness->type(" two");
    harness->key(Key::Enter);

    EXPECT_EQ(note_of(m_doc), "draft two");
    EXPECT_EQ(seen, std::vector<std::string> { "before draft two in test.Tables/Tables/Write note" });
    // The report carries the document's heads after the note has been committed.
    EXPECT_EQ(reported_heads, m_doc.heads());
    // The peer receives the encoded action exactly as it was sent.
    EXPECT_EQ(m_transport.take(m_peer), (std::vector { EncodedAction { "test.note", "draft two" } }));
    EXPECT_EQ(palette().stage(), Stage::Searching);
    // Once the value has been entered, the palette goes back to searching with the earlier query
    // restored.
    EXPECT_EQ(palette().field().text(), "write note") << "the query comes back after the run";
}

TEST_F(CommandPaletteTest, ADestructiveVerbAsksFirstAndNoLeavesEverythingAsItWas)
{
    run_first_hit("drop table");
    EXPECT_EQ(palette().stage(), Stage::Confirming);
    EXPECT_EQ(palette().prompt(), "Drop table may change data that cannot be restored. Run it?");
    EXPECT_EQ(note_of(m_doc), "") << "nothing runs before the answer";
    // Escape answers no: a notice appears, the document is untouched and nothing is sent.
    harness->key(Key::Escape);
    EXPECT_EQ(palette().notice(), (Notice { "Not run: Drop table", Notice::Tone::Info }));
    EXPECT_EQ(note_of(m_doc), "");
    EXPECT_TRUE(m_transport.take(m_peer).empty());

    // The query is still in place, so Enter runs the same hit again and asks again. Answering
    // through the "palette.yes" control then applies the verb and sends it once.
    harness->key(Key::Enter);
    ASSERT_EQ(palette().stage(), Stage::Confirming);
    harness->run_until_idle();
    EXPECT_TRUE(harness->invoke("palette.yes"));
    EXPECT_EQ(note_of(m_doc), "dropped");
    EXPECT_EQ(m_transport.take(m_peer).size(), 1u);
}

TEST_F(CommandPaletteTest, AnUnavailableVerbShowsItsMessageAndDoesNotRun)
{
    run_first_hit("export rows");
    EXPECT_EQ(palette().stage(), Stage::Searching);
    // The unavailable verb's message is shown with the Failed tone, and no operation begins.
    EXPECT_EQ(palette().notice(), (Notice { "there is no query result to export", Notice::Tone::Failed }));
    EXPECT_TRUE(bench->log.empty());
}

TEST_F(CommandPaletteTest, AHitWhoseResourceWentAwayIsRefused)
{
    harness->key('k', Modifiers { .control = true });
    harness->type("browse rows");
    // The resource disappears between searching and pressing Enter, so resolve fails at run time.
    provider->forget("table:albums");
    harness->key(Key::Enter);
    EXPECT_EQ(palette().notice(), (Notice { "This result is no longer available", Notice::Tone::Failed }));
    EXPECT_TRUE(bench->log.empty());
}

TEST_F(CommandPaletteTest, AnOperationStillRunningWhenThePaletteClosesIsPolledToItsEnd)
{
    run_first_hit("browse rows");
    // As the ASSERT checks, this click closes the palette; the host still polls the operation to
    // its end and records the notice.
    harness->click({ 10, 690 });
    ASSERT_FALSE(palette().is_open());
    harness->run_until_idle();
    EXPECT_EQ(std::ranges::count(bench->log, "poll"), 3);
    EXPECT_EQ(palette().notice(), (Notice { "Browse rows — done", Notice::Tone::Done }));
}

TEST_F(CommandPaletteTest, TheWheelScrollsTheListAndLeavesTheSelection)
{
    palette().set_resource(numbered_verbs(12), "test.Workspace");
    harness->key('k', Modifiers { .control = true });
    ASSERT_EQ(palette().rows().size(), 12u);
    Point const list = palette().row_rect(0).center();
    // A notch down scrolls the list but leaves the selection on row 0.
    harness->wheel(list, 0, -1);
    EXPECT_EQ(palette().selected_row(), 0u);
    // Far past the end the last row stays at the bottom; one notch back up is three rows.
    harness->wheel(list, 0, -10);
    harness->wheel(list, 0, 1);
    // After scrolling to the end and one notch back up, the click at the first row position runs
    // the top row now shown. The log proves that this is Verb 1, with payload "2:ok".
    harness->click(palette().row_rect(0).center());
    EXPECT_EQ(bench->log, std::vector<std::string> { "begin 2:ok" }) << "the top row shown is Verb 1";
}

TEST_F(CommandPaletteTest, TheSameVerbsHandedOverAgainKeepTheSelection)
{
    palette().set_resource(numbered_verbs(12), "test.Workspace");
    harness->key('k', Modifiers { .control = true });
    harness->key(Key::Down);
    harness->key(Key::Down);
    // Handing over the same 12 verbs again keeps the selection on row 2.
    palette().set_resource(numbered_verbs(12), "test.Workspace");
    EXPECT_EQ(palette().selected_row(), 2u);
    // A changed list, here 11 verbs, resets the selection to row 0.
    palette().set_resource(numbered_verbs(11), "test.Workspace");
    EXPECT_EQ(palette().rows().size(), 11u);
    EXPECT_EQ(palette().selected_row(), 0u);
}

} // namespace
} // namespace vesk_ui::palette
