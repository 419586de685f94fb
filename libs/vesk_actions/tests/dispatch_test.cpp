/*
 * Tests the dispatch path against a real document, registry and LocalTransport. NoteAction writes
 * its payload to the root's note key. The fixture's hook records each action's payload, label and
 * the note as it stood before that action. The cases check four things: a successful dispatch
 * applies, commits, replicates once and reports the heads; decode and apply failures stop before
 * the transport; re-registering a kind swaps its decoder; and an unavailable verb is refused
 * unchanged.
 */
#include "vesk_actions/dispatch/dispatch.hpp"

#include <gtest/gtest.h>

namespace vesk_actions {
namespace {

using resource::EncodedAction;

/// A small replicated kind: the payload is a note written to ROOT."note"; an empty payload does
/// not decode, and the note "!" writes into an object that does not exist.
class NoteAction final : public registry::Action {
public:
    explicit NoteAction(std::string note, bool local_only = false)
        : m_note(std::move(note))
        , m_local_only(local_only)
    {
    }
    std::string debug_text() const override { return "Note(" + m_note + ")"; }
    std::expected<void, vesk_doc::Error> apply(vesk_doc::Document& doc) const override
    {
        // Only the note "!" targets object 99; put on it fails, which gives the apply-failure
        // case.
        vesk_doc::ObjId const target = m_note == "!" ? vesk_doc::ObjId { 99, {} } : vesk_doc::ROOT;
        return doc.put(target, "note", m_note);
    }
    bool is_local_only() const override { return m_local_only; }
    // Returning true makes dispatch commit right after apply, which the tests see as no open
    // transaction and one head.
    bool commits_on_apply() const override { return true; }

private:
    std::string m_note;
    bool m_local_only;
};

registry::ActionDecoder note_decoder(bool local_only = false)
{
    // The decoder captures local_only, so actions from note_decoder(true) are applied but never
    // replicated.
    return [local_only](
               std::string_view payload) -> std::expected<std::unique_ptr<registry::Action>, registry::DecodeError> {
        if (payload.empty())
            return std::unexpected(registry::DecodeError { "test.note", "empty note" });
        return std::make_unique<NoteAction>(std::string(payload), local_only);
    };
}

std::string note_of(vesk_doc::Document const& doc)
{
    // A missing note reads as an empty string; a present one must be a string scalar, or std::get
    // throws.
    auto value = doc.get(vesk_doc::ROOT, "note").value();
    return value ? std::get<std::string>(std::get<vesk_doc::Scalar>(*value)) : "";
}

class DispatchTest : public testing::Test {
protected:
    DispatchTest() { m_registry.register_kind("test.note", note_decoder()); }

    // The hook captures this and reads m_doc, so its record shows the note before the action is
    // applied.
    dispatch::DispatchTarget target()
    {
        return { m_registry, m_doc, m_transport,
            [this](EncodedAction const& action, context::ActionContext const& context) {
                m_hooked.push_back(action.payload + " as " + context.action_label + " before " + note_of(m_doc));
            } };
    }

    registry::ActionRegistry m_registry;
    vesk_doc::Document m_doc;
    transport::LocalTransport m_transport;
    // Initialized after m_transport by declaration order, so the peer exists before any dispatch
    // replicates.
    transport::LocalTransport::PeerId m_peer = m_transport.add_peer();
    std::vector<std::string> m_hooked;
};

TEST_F(DispatchTest, AppliesCommitsReplicatesAndReportsHeads)
{
    auto report
        = dispatch::dispatch_by_with_context(target(), { "test.note", "hello" }, { "org.test", "Test", "Note" });
    ASSERT_TRUE(report) << report.error().message;
    // The note part is empty because the hook ran before "hello" was written.
    EXPECT_EQ(m_hooked, std::vector<std::string> { "hello as Note before " });
    EXPECT_EQ(note_of(m_doc), "hello");
    EXPECT_FALSE(m_doc.has_open_transaction());
    EXPECT_EQ(report->heads, m_doc.heads());
    // One commit on a fresh document leaves a single head.
    ASSERT_EQ(report->heads.size(), 1u);
    EXPECT_EQ(report->context.action_label, "Note");

    // A collaborator takes the action from the transport and decodes it with its own registry.
    auto replicated = m_transport.take(m_peer);
    ASSERT_EQ(replicated, std::vector<EncodedAction> { (EncodedAction { "test.note", "hello" }) });
    // take empties the queue, so a second take finds nothing.
    EXPECT_TRUE(m_transport.take(m_peer).empty());
    vesk_doc::Document peer_doc;
    // The peer reuses the same registry; apply_received commits because NoteAction commits on
    // apply.
    ASSERT_TRUE(dispatch::apply_received(m_registry, peer_doc, replicated[0]));
    EXPECT_EQ(note_of(peer_doc), "hello");
    EXPECT_FALSE(peer_doc.has_open_transaction());
}

TEST_F(DispatchTest, FailuresStopBeforeTheTransport)
{
    struct Case {
        EncodedAction action;
        char const* error;
    };
    Case const cases[] = {
        { { "test.note", "" }, "cannot decode test.note: empty note" },
        { { "test.other", "x" }, "cannot decode test.other: no decoder is registered for this kind" },
        { { "test.note", "!" }, "cannot apply Note(!): " },
    };
    for (auto const& c : cases) {
        auto report = dispatch::dispatch_by_with_context(target(), c.action, {});
        ASSERT_FALSE(report) << c.action.payload;
        EXPECT_TRUE(report.error().message.starts_with(c.error)) << report.error().message;
    }
    EXPECT_TRUE(m_transport.take(m_peer).empty());
    // Empty heads show that none of the failing cases committed anything.
    EXPECT_TRUE(m_doc.heads().empty());
    // Only the action that decoded reached the hook.
    EXPECT_EQ(m_hooked.size(), 1u);
}

TEST_F(DispatchTest, ReregisteringAKindReplacesItsDecoder)
{
    // The replacement decoder makes local-only actions, so the note still changes but nothing
    // reaches the peer's queue.
    m_registry.register_kind("test.note", note_decoder(true));
    ASSERT_TRUE(dispatch::dispatch_by_with_context(target(), { "test.note", "mine" }, {}));
    EXPECT_EQ(note_of(m_doc), "mine");
    EXPECT_TRUE(m_transport.take(m_peer).empty()) << "a local-only action is not replicated";
    EXPECT_TRUE(m_registry.has_kind("test.note"));
    EXPECT_FALSE(m_registry.has_kind("test.notes"));
}

TEST_F(DispatchTest, VerbsEncodeTheirInvocationUnlessUnavailable)
{
    resource::ActionSpec verb;
    verb.verb_id = "write";
    verb.payload_kind = "test.note";
    verb.encoder = [](resource::ActionArgs const& args) -> std::expected<EncodedAction, resource::ActionError> {
        return EncodedAction { "test.note", args.text().value_or("") };
    };
    // dispatch_verb encodes "typed" through the verb's encoder, then dispatches it like any other
    // action.
    ASSERT_TRUE(dispatch::dispatch_verb(target(), verb, resource::ActionArgs { "typed" }, {}));
    EXPECT_EQ(note_of(m_doc), "typed");

    // Once unavailable is set, dispatch_verb returns its message without encoding, so the note
    // keeps its old value.
    verb.unavailable = resource::Unavailable { "not_connected", "Open a saved connection first" };
    auto refused = dispatch::dispatch_verb(target(), verb, resource::ActionArgs { "again" }, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Open a saved connection first");
    EXPECT_EQ(note_of(m_doc), "typed");
}

} // namespace
} // namespace vesk_actions
