/*
 * Tests the connection dialog alone as the root of a 1280 by 800 harness window. The fixture opens
 * it, draws one frame and collects every connection handed to the save handler. Positions for
 * clicks are recomputed with dialog_layout from the host theme's metrics and the current engine,
 * so they land where the dialog draws. Tests reach the dialog through clicks and keys, through
 * named actions under db.modal., and by direct calls, and check engine defaults, port parsing,
 * name trimming, focus and Tab order, TLS choices, closing without saving, the accessibility tree,
 * and that the password stays out of the tree, the bridge and the printed output.
 */
#include "connection_dialog.hpp"

#include <gtest/gtest.h>

#include "vesk_ui/host.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace db_client {
namespace {

using vesk_ui::ActionKind;
using vesk_ui::ActionValue;
using vesk_ui::Key;
using vesk_ui::Point;

constexpr vesk_ui::Size WINDOW { 1280, 800 };

/// The dialog as the root of a real window, opened and drawn, with every save it hands over.
class DialogTest : public ::testing::Test {
protected:
    DialogTest()
        : m_harness(std::make_unique<ConnectionDialog>(), WINDOW)
    {
        // Every save is appended, so the size of m_saved counts saves, and a test that closes
        // without saving expects it to stay empty.
        dialog().set_save_handler([this](SavedConnection connection) { m_saved.push_back(std::move(connection)); });
        dialog().open();
        m_harness.run_frame();
    }

    ConnectionDialog& dialog() { return m_harness.root_as<ConnectionDialog>(); }
    std::string text_of(std::uint8_t field) { return dialog().input(field).text(); }

    DialogLayout layout()
    {
        // Recomputed on every call because the layout depends on the engine; the SQLite card is
        // shorter, so positions from before a switch would miss.
        return dialog_layout(
            { 0, 0, WINDOW.width, WINDOW.height }, dialog().engine(), m_harness.host().theme().metrics);
    }
    Point centre_of(std::uint8_t field)
    {
        for (auto const& place : layout().fields) {
            if (place.field == field)
                return place.box.center();
        }
        // A field the current engine hides has no place in the layout; the test fails and gets the
        // origin point back.
        ADD_FAILURE() << "field " << int(field) << " is not shown";
        return {};
    }
    void set_field(std::string_view key, std::string text)
    {
        // The action id is db.modal.field: followed by the key; invoke reports whether the dialog
        // took the action.
        EXPECT_TRUE(m_harness.invoke("db.modal.field:" + std::string(key), { ActionKind::SetText, std::move(text) }));
    }
    void choose_engine(std::string_view key)
    {
        EXPECT_TRUE(m_harness.invoke("db.modal.engine:" + std::string(key)));
        // A frame after the switch lets the layout, the focus and the accessibility tree reflect
        // the new engine.
        m_harness.run_frame();
    }
    SavedConnection save_by_enter()
    {
        // Enter saves and closes; when no save arrived, a default connection is returned so the
        // test records its failures and goes on.
        m_harness.key(Key::Enter);
        EXPECT_FALSE(dialog().is_open());
        EXPECT_FALSE(m_saved.empty());
        return m_saved.empty() ? SavedConnection {} : m_saved.back();
    }

    vesk_ui::testing::Harness m_harness;
    std::vector<SavedConnection> m_saved;
};

TEST_F(DialogTest, OpensOnPostgresWithTheNameFocused)
{
    EXPECT_EQ(dialog().engine(), Engine::Postgres);
    EXPECT_EQ(text_of(FIELD_NAME), "New connection");
    EXPECT_EQ(text_of(FIELD_HOST), "localhost");
    EXPECT_EQ(text_of(FIELD_PORT), "5432");
    EXPECT_EQ(dialog().focused_field(), FIELD_NAME);
    EXPECT_TRUE(dialog().input(FIELD_NAME).is_focused());
    EXPECT_TRUE(dialog().input(FIELD_PASSWORD).is_masked());
    EXPECT_EQ(dialog().input(FIELD_FILE_PATH).id(), "db_connection_file_path");
}

TEST_F(DialogTest, ReopeningAfterAMysqlSaveStartsOverOnPostgres)
{
    // The engine options run SQLite, PostgreSQL, MySQL, so index 2 is MySQL.
    m_harness.click(layout().engine_options[2].center());
    EXPECT_EQ(dialog().engine(), Engine::Mysql);
    set_field("database", "shop");
    // An empty port text is saved as the engine's default, 3306 for MySQL.
    set_field("port", "");
    m_harness.run_frame();
    m_harness.click(layout().save.center());
    ASSERT_EQ(m_saved.size(), 1u);
    EXPECT_EQ(m_saved[0].engine, Engine::Mysql);
    EXPECT_EQ(m_saved[0].port, 3306);
    EXPECT_EQ(m_saved[0].database, "shop");

    // Reopening resets the engine, the port and the other fields, whatever was saved before.
    dialog().open();
    EXPECT_EQ(dialog().engine(), Engine::Postgres);
    EXPECT_EQ(text_of(FIELD_PORT), "5432");
    EXPECT_EQ(text_of(FIELD_DATABASE), "");
}

struct SavedPort {
    std::string_view name;
    std::string text;
    std::uint16_t port;
};

class DialogPort : public DialogTest, public ::testing::WithParamInterface<SavedPort> { };

TEST_P(DialogPort, SavesTheParsedPortOrTheDefault)
{
    set_field("port", GetParam().text);
    EXPECT_EQ(save_by_enter().port, GetParam().port);
}

// The text must parse to a 16-bit port; a leading plus is accepted, while out of range, negative,
// letters or empty all fall back to PostgreSQL's 5432.
INSTANTIATE_TEST_SUITE_P(Texts, DialogPort,
    ::testing::Values(SavedPort { "plus", "+5433", 5433 }, SavedPort { "too_large", "70000", 5432 },
        SavedPort { "negative", "-1", 5432 }, SavedPort { "letters", "abc", 5432 }, SavedPort { "empty", "", 5432 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(DialogTest, NameIsTrimmedOrUntitledAndOtherFieldsStayAsTyped)
{
    // A name of spaces only becomes Untitled; host and user keep their surrounding spaces.
    set_field("name", "   ");
    set_field("host", " db.internal ");
    set_field("user", " ann");
    SavedConnection const blank = save_by_enter();
    EXPECT_EQ(blank.name, "Untitled");
    EXPECT_EQ(blank.host, " db.internal ");
    EXPECT_EQ(blank.user, " ann");
    EXPECT_FALSE(blank.is_sample);

    dialog().open();
    // Trimming removes a no-break space and a tab as well as ordinary spaces.
    set_field("name", "\u00a0\tProduction  ");
    set_field("host", "");
    SavedConnection const named = save_by_enter();
    EXPECT_EQ(named.name, "Production");
    EXPECT_EQ(named.host, "");
    // Each save gets an id of its own.
    EXPECT_NE(named.id, blank.id);
}

// The port follows the engine, through SQLite too, until the user types one of their own.
TEST_F(DialogTest, EngineSwitchChangesAnEmptyOrDefaultPortOnly)
{
    choose_engine("mysql");
    EXPECT_EQ(text_of(FIELD_PORT), "3306");
    choose_engine("sqlite");
    choose_engine("postgres");
    EXPECT_EQ(text_of(FIELD_PORT), "5432");
    set_field("port", "");
    choose_engine("mysql");
    EXPECT_EQ(text_of(FIELD_PORT), "3306");
    set_field("port", "1234");
    choose_engine("postgres");
    EXPECT_EQ(text_of(FIELD_PORT), "1234");
    set_field("port", "");
    // SQLite leaves the port text as it is, even empty, while a later server engine still replaces
    // a default: 3306 became 5432 after passing through SQLite, but an empty text stays empty on
    // the way to SQLite.
    choose_engine("sqlite");
    EXPECT_EQ(text_of(FIELD_PORT), "");
}

TEST_F(DialogTest, SwitchingToSqliteMovesFocusOffAHiddenField)
{
    m_harness.click(centre_of(FIELD_HOST));
    EXPECT_EQ(dialog().focused_field(), FIELD_HOST);
    choose_engine("sqlite");
    // Host is not shown for SQLite, so focus moves back to the name field.
    EXPECT_EQ(dialog().focused_field(), FIELD_NAME);
    EXPECT_FALSE(dialog().input(FIELD_HOST).is_focused());
}

TEST_F(DialogTest, TabWrapsRoundTheVisibleFields)
{
    // For PostgreSQL the TLS CA file comes after the password and is the last field, so the second
    // Tab wraps to the name.
    m_harness.click(centre_of(FIELD_PASSWORD));
    m_harness.key(Key::Tab);
    EXPECT_EQ(dialog().focused_field(), FIELD_TLS_CA_FILE);
    m_harness.key(Key::Tab);
    EXPECT_EQ(dialog().focused_field(), FIELD_NAME);
    m_harness.key(Key::Tab, { .shift = true });
    EXPECT_EQ(dialog().focused_field(), FIELD_HOST);

    // SQLite shows only the name and the file path, so Tab goes between the two and wraps.
    choose_engine("sqlite");
    m_harness.key(Key::Tab);
    EXPECT_EQ(dialog().focused_field(), FIELD_FILE_PATH);
    m_harness.key(Key::Tab);
    EXPECT_EQ(dialog().focused_field(), FIELD_NAME);
}

TEST_F(DialogTest, KeysAndClicksReachTheFocusedInput)
{
    // A click focuses that field and typed text reaches only it; Tab from the database field moves
    // to the user field.
    m_harness.click(centre_of(FIELD_DATABASE));
    m_harness.type("shop");
    EXPECT_EQ(text_of(FIELD_DATABASE), "shop");
    EXPECT_EQ(text_of(FIELD_NAME), "New connection");
    m_harness.key(Key::Tab);
    m_harness.type("ann");
    EXPECT_EQ(text_of(FIELD_USER), "ann");
}

TEST_F(DialogTest, ClickInsideTheCardDropsFocusAndOutsideClosesWithoutSaving)
{
    auto const card = layout().card;
    // A point 4 inside the card's bottom-left corner hits no field: focus is dropped to NO_FIELD,
    // but the dialog stays open.
    m_harness.click({ card.left + 4, card.bottom - 4 });
    EXPECT_TRUE(dialog().is_open());
    EXPECT_EQ(dialog().focused_field(), NO_FIELD);

    // 20 to the left of the card is outside it, which closes the dialog without a save.
    m_harness.click({ card.left - 20, card.top });
    EXPECT_FALSE(dialog().is_open());
    EXPECT_TRUE(m_saved.empty());
}

TEST_F(DialogTest, EscapeAndCancelClose)
{
    m_harness.key(Key::Escape);
    EXPECT_FALSE(dialog().is_open());
    dialog().open();
    m_harness.run_frame();
    m_harness.click(layout().cancel.center());
    EXPECT_FALSE(dialog().is_open());
    dialog().open();
    EXPECT_TRUE(m_harness.invoke("db.modal.cancel"));
    EXPECT_FALSE(dialog().is_open());
    EXPECT_TRUE(m_saved.empty());
}

TEST_F(DialogTest, TlsModeAndCaFileAreSavedForServersOnly)
{
    // Nothing chosen: the automatic choice, no key stored.
    set_field("host", "db.example.org");
    // No mode chosen is saved as nullopt, the automatic choice.
    EXPECT_EQ(save_by_enter().tls_mode, std::nullopt);

    dialog().open();
    m_harness.run_frame();
    // Index 4 of the TLS options is verify-full; the accessibility tree shows five options in all.
    auto const verify_full = layout().tls_options[4];
    m_harness.click(verify_full.center());
    EXPECT_EQ(dialog().tls_mode(), TlsMode::VerifyFull);
    set_field("tls-ca-file", "/etc/ssl/shop-ca.pem");
    m_harness.run_frame();
    // The selector 6 in from the option's left edge on its centre line is drawn in the accent
    // colour once the option is chosen.
    EXPECT_EQ(m_harness.pixel({ verify_full.left + 6, verify_full.center().y }), m_harness.host().theme().colors.accent);
    auto const written = m_harness.write_png("connection_dialog_tls.png");
    EXPECT_TRUE(written) << written.error();
    SavedConnection const saved = save_by_enter();
    EXPECT_EQ(saved.tls_mode, TlsMode::VerifyFull);
    EXPECT_EQ(saved.tls_ca_file, "/etc/ssl/shop-ca.pem");

    // "Verify CA" is PostgreSQL's: MySQL goes back to the automatic choice. The chosen mode
    // pressed again does too.
    dialog().open();
    EXPECT_TRUE(m_harness.invoke("db.modal.tls:verify-ca"));
    choose_engine("mysql");
    EXPECT_EQ(dialog().tls_mode(), std::nullopt);
    EXPECT_TRUE(m_harness.invoke("db.modal.tls:require"));
    EXPECT_EQ(dialog().tls_mode(), TlsMode::Require);
    // Clicking the option already chosen, here Require, clears the choice back to automatic.
    m_harness.click(layout().tls_options[2].center());
    EXPECT_EQ(dialog().tls_mode(), std::nullopt);
    EXPECT_TRUE(m_harness.invoke("db.modal.tls:require"));
    set_field("tls-ca-file", "/ca.pem");
    // SQLite saves neither a TLS mode nor a CA file, even when both were set before the switch.
    choose_engine("sqlite");
    SavedConnection const file = save_by_enter();
    EXPECT_EQ(file.tls_mode, std::nullopt);
    EXPECT_EQ(file.tls_ca_file, "");
}

TEST_F(DialogTest, ModalControlActions)
{
    // Any id under db.modal. is taken, even an unknown engine or control, but an unknown engine
    // changes nothing; Toggle selects an engine and Increase does not.
    EXPECT_TRUE(m_harness.invoke("db.modal.engine:oracle"));
    EXPECT_EQ(dialog().engine(), Engine::Postgres);
    EXPECT_TRUE(m_harness.invoke("db.modal.engine:sqlite", { ActionKind::Toggle, {} }));
    EXPECT_EQ(dialog().engine(), Engine::Sqlite);
    EXPECT_TRUE(m_harness.invoke("db.modal.engine:mysql", { ActionKind::Increase, {} }));
    EXPECT_EQ(dialog().engine(), Engine::Sqlite);
    // A Click action on save is taken but leaves the dialog open, while the default action on save
    // closes it and saves.
    EXPECT_TRUE(m_harness.invoke("db.modal.save", { ActionKind::Click, {} }));
    EXPECT_TRUE(dialog().is_open());
    EXPECT_TRUE(m_harness.invoke("db.modal.field:file-path", { ActionKind::Click, {} }));
    EXPECT_EQ(dialog().focused_field(), FIELD_FILE_PATH);
    EXPECT_TRUE(m_harness.invoke("db.modal.anything"));
    // Ids outside db.modal. are refused.
    EXPECT_FALSE(m_harness.invoke("db.query.run"));

    EXPECT_TRUE(m_harness.invoke("db.modal.save"));
    EXPECT_FALSE(dialog().is_open());
    ASSERT_EQ(m_saved.size(), 1u);
    EXPECT_EQ(m_saved[0].engine, Engine::Sqlite);
    // The port text is kept across engines and parsed as it stands.
    EXPECT_EQ(m_saved[0].port, 5432);
    // Closed, the dialog handles nothing.
    EXPECT_FALSE(m_harness.invoke("db.modal.save"));
}

TEST_F(DialogTest, AccessibilityTreeFollowsTheEngine)
{
    m_harness.run_frame();
    auto const tree = m_harness.access_tree();
    // The open dialog is the tree's only child, a Dialog node.
    ASSERT_EQ(tree.children.size(), 1u);
    auto const& node = tree.children[0];
    EXPECT_EQ(node.role, vesk_ui::AccessRole::Dialog);
    EXPECT_EQ(node.label, "New database connection");
    EXPECT_EQ(node.description, "Enter connection details. Passwords stay on this device.");
    std::vector<std::string> ids;
    for (auto const& child : node.children)
        ids.push_back(child.id.empty() ? child.label : child.id);
    EXPECT_EQ(ids,
        (std::vector<std::string> { "Database engine", "db.modal.field:name", "db.modal.field:host",
            "db.modal.field:port", "db.modal.field:database", "db.modal.field:user", "db.modal.field:password",
            "TLS mode", "db.modal.field:tls-ca-file", "db.modal.cancel", "db.modal.save" }));
    // The engine group's second option, PostgreSQL, is selected, and the TLS mode group holds five
    // options.
    EXPECT_TRUE(node.children[0].children[1].states.selected);
    EXPECT_EQ(node.children[1].value, "New connection");
    EXPECT_EQ(node.children[7].children.size(), 5u);
    EXPECT_EQ(node.children[10].label, "Save connection");

    choose_engine("sqlite");
    auto const sqlite = m_harness.access_tree().children[0];
    // SQLite's dialog has five children: the engine group, name, file path, Cancel and Save.
    ASSERT_EQ(sqlite.children.size(), 5u);
    EXPECT_EQ(sqlite.children[2].id, "db.modal.field:file-path");
    EXPECT_EQ(sqlite.children[2].label, "SQLite file path");
    EXPECT_TRUE(sqlite.children[0].children[0].states.selected);

    dialog().close();
    // Closed, the dialog contributes nothing to the tree.
    EXPECT_TRUE(m_harness.access_tree().children.empty());
}

// Searches label, value and description of the node and every node below it, depth first.
bool mentions(vesk_ui::AccessNode const& node, std::string_view secret)
{
    if (node.label.find(secret) != std::string::npos || node.value.find(secret) != std::string::npos
        || node.description.find(secret) != std::string::npos)
        return true;
    for (auto const& child : node.children) {
        if (mentions(child, secret))
            return true;
    }
    return false;
}

TEST_F(DialogTest, PasswordReachesOnlyTheSavedConnection)
{
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    m_harness.click(centre_of(FIELD_PASSWORD));
    m_harness.type("s3cret-pw");
    set_field("password", "s3cret-pw2");
    m_harness.run_frame();

    auto const tree = m_harness.access_tree();
    EXPECT_FALSE(mentions(tree, "s3cret"));
    auto const* password = vesk_ui::find_access_node(tree, "db.modal.field:password");
    ASSERT_NE(password, nullptr);
    // The password node is marked protected and shows an empty value; the bridge's outline and its
    // Password value hold none of the text either.
    EXPECT_TRUE(password->states.is_protected);
    EXPECT_EQ(password->value, "");
    EXPECT_EQ(m_harness.bridge_outline().find("s3cret"), std::string::npos);
    EXPECT_EQ(m_harness.bridge_value("Password"), "");

    SavedConnection const saved = save_by_enter();
    std::string const printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("s3cret"), std::string::npos);
    // The saved password is the text set last, which replaced what was typed.
    EXPECT_EQ(saved.password, "s3cret-pw2");
}

TEST_F(DialogTest, DrawsTheSelectedEngineInTheAccentColour)
{
    auto const accent = m_harness.host().theme().colors.accent;
    auto const options = layout().engine_options;
    // Index 1 is PostgreSQL, the engine the dialog opens on, and index 0 is SQLite; 6 in from the
    // left on the centre line falls on the selector.
    Point const inside_postgres { options[1].left + 6, options[1].center().y };
    Point const inside_sqlite { options[0].left + 6, options[0].center().y };
    EXPECT_EQ(m_harness.pixel(inside_postgres), accent);
    EXPECT_NE(m_harness.pixel(inside_sqlite), accent);
    // The SQLite card is shorter, so its selector sits elsewhere.
    choose_engine("sqlite");
    // The layout is read again after the switch because the shorter SQLite card moves its options.
    auto const sqlite_option = layout().engine_options[0];
    EXPECT_EQ(m_harness.pixel({ sqlite_option.left + 6, sqlite_option.center().y }), accent);
    auto const written = m_harness.write_png("connection_dialog_sqlite.png");
    EXPECT_TRUE(written) << written.error();
}

} // namespace
} // namespace db_client
