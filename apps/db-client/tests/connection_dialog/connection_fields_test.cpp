/*
 * Tests the connection dialog's helpers: parsing port text with a fallback for each engine, Tab
 * order over the fields each engine shows, and the card layout built from a window size, an engine
 * and theme metrics. Each helper is called directly with fixed inputs, so no window or document is
 * involved.
 */
#include "connection_fields.hpp"
#include "dialog_layout.hpp"

#include <gtest/gtest.h>

#include "vesk_ui/theme.hpp"

namespace db_client {
namespace {

// One parse_port case: the input text, the engine, and the port expected back. The name becomes
// the generated test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct PortCase {
    std::string_view name;
    std::string_view text;
    Engine engine;
    std::uint16_t port;
};

class PortText : public ::testing::TestWithParam<PortCase> { };

TEST_P(PortText, ParsesOrFallsBackToTheEnginesDefault)
{
    EXPECT_EQ(parse_port(GetParam().text, GetParam().engine), GetParam().port);
}

// Fallbacks give each engine's default: 5432 for Postgres, 3306 for Mysql and 0 for Sqlite. A
// single leading plus is accepted. A second plus, a lone plus, a minus sign, trailing letters, a
// leading space, empty text or anything above 65535 all fall back.
INSTANTIATE_TEST_SUITE_P(Texts, PortText,
    ::testing::Values(PortCase { "plain", "6543", Engine::Postgres, 6543 },
        PortCase { "leading_plus", "+5433", Engine::Postgres, 5433 },
        PortCase { "largest", "65535", Engine::Mysql, 65535 },
        PortCase { "too_large", "70000", Engine::Postgres, 5432 }, PortCase { "negative", "-1", Engine::Mysql, 3306 },
        PortCase { "not_a_number", "abc", Engine::Postgres, 5432 }, PortCase { "empty", "", Engine::Mysql, 3306 },
        PortCase { "sqlite_default", "abc", Engine::Sqlite, 0 },
        PortCase { "two_pluses", "++5", Engine::Postgres, 5432 }, PortCase { "only_plus", "+", Engine::Postgres, 5432 },
        PortCase { "trailing_text", "54x", Engine::Postgres, 5432 },
        PortCase { "surrounding_space", " 5433", Engine::Postgres, 5432 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ConnectionFields, TabWrapsRoundTheEnginesFields)
{
    // For Postgres the CA file follows the password and is the last field, so Tab from it wraps
    // round to the name.
    EXPECT_EQ(next_field(Engine::Postgres, FIELD_PASSWORD), FIELD_TLS_CA_FILE);
    EXPECT_EQ(next_field(Engine::Postgres, FIELD_TLS_CA_FILE), FIELD_NAME);
    EXPECT_EQ(next_field(Engine::Mysql, FIELD_NAME), FIELD_HOST);
    EXPECT_EQ(next_field(Engine::Postgres, NO_FIELD), FIELD_NAME);
    EXPECT_EQ(next_field(Engine::Sqlite, FIELD_NAME), FIELD_FILE_PATH);
    EXPECT_EQ(next_field(Engine::Sqlite, FIELD_FILE_PATH), FIELD_NAME);
    // A field the engine hides starts the round again.
    EXPECT_EQ(next_field(Engine::Sqlite, FIELD_HOST), FIELD_NAME);
}

TEST(DialogLayout, CardFollowsTheThemesMeasuresAndSplitsPairedRows)
{
    vesk_ui::Metrics metrics;
    metrics.badge_size = 16;
    metrics.section_gap = 12;
    vesk_ui::Rect const window { 0, 0, 1280, 800 };

    auto const sqlite = dialog_layout(window, Engine::Sqlite, metrics);
    // Sqlite's card is 460 by 276 and centred in the window: (1280 - 460) / 2 = 410 and (800 -
    // 276) / 2 = 262.
    EXPECT_EQ(sqlite.card, (vesk_ui::Rect { 410, 262, 870, 538 }));
    EXPECT_EQ(sqlite.fields.size(), 2u);
    EXPECT_FALSE(sqlite.note.has_value());

    auto const server = dialog_layout(window, Engine::Postgres, metrics);
    EXPECT_EQ(server.card.height(), 512);
    ASSERT_EQ(server.fields.size(), 7u);
    // The TLS modes sit in a row of their own just above the CA file.
    ASSERT_EQ(server.tls_options.size(), 5u);
    EXPECT_EQ(server.tls_options.back().bottom + 56, server.fields[6].box.bottom);
    EXPECT_EQ(dialog_layout(window, Engine::Mysql, metrics).tls_options.size(), 4u);
    EXPECT_TRUE(sqlite.tls_options.empty());
    auto const& host = server.fields[1].box;
    auto const& port = server.fields[2].box;
    EXPECT_NEAR(host.width(), 280.16, 1e-9);
    // The gap of 12 between host and port equals the section_gap set above, and the port box ends
    // 24 inside the card's right edge.
    EXPECT_NEAR(port.left, host.right + 12, 1e-9);
    EXPECT_NEAR(port.right, server.card.right - 24, 1e-9);
    // The save button is 76 wide and 32 high, inset 24 from the card's right edge and 16 from its
    // bottom.
    EXPECT_EQ(server.save,
        (vesk_ui::Rect {
            server.card.right - 100, server.card.bottom - 48, server.card.right - 24, server.card.bottom - 16 }));
}

} // namespace
} // namespace db_client
