/*
 * Tests for connection target labels, the effective host and port defaults, new saved connections,
 * and Uuid text parsing and formatting.
 */
#include "engine.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

TEST(ConnectionTargetLabel, NamesWhereAConnectionPoints)
{
    SavedConnection sqlite;
    sqlite.engine = Engine::Sqlite;
    sqlite.file_path = ":memory:";
    // ":memory:" and an empty path get words instead of the path.
    EXPECT_EQ(connection_target_label(sqlite), "in-memory");
    sqlite.file_path = "";
    EXPECT_EQ(connection_target_label(sqlite), "no file");
    sqlite.file_path = "/tmp/music.db";
    EXPECT_EQ(connection_target_label(sqlite), "/tmp/music.db");

    SavedConnection pg;
    pg.engine = Engine::Postgres;
    pg.host = "db";
    pg.port = 5432;
    pg.database = "app";
    EXPECT_EQ(connection_target_label(pg), "db:5432/app");
    pg.host = "";
    pg.port = 0;
    // The label shows the stored empty host and zero port as they are, while effective_host and
    // effective_port put in localhost and 5432.
    EXPECT_EQ(connection_target_label(pg), ":0/app");
    EXPECT_EQ(effective_host(pg), "localhost");
    EXPECT_EQ(effective_port(pg), 5432);
}

TEST(Uuid, NewRecordsAndTextForm)
{
    auto connection = new_saved_connection(Engine::Mysql);
    EXPECT_EQ(connection.host, "localhost");
    EXPECT_EQ(connection.port, 3306);
    auto const text = connection.id.to_text();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 holds the version digit in the 8-4-4-4-12 form, which is 4 for a random UUID.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::parse(text), connection.id);
    // Parsing accepts upper case; text always comes out in lower case.
    EXPECT_EQ(Uuid::parse("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11")->to_text(), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
    // Text without hyphens and text with a non-hex digit are both refused.
    EXPECT_FALSE(Uuid::parse("a0eebc999c0b4ef8bb6d6bb9bd380a11"));
    EXPECT_FALSE(Uuid::parse("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1g"));
    EXPECT_NE(new_saved_connection(Engine::Sqlite).id, new_saved_connection(Engine::Sqlite).id);
}

} // namespace
} // namespace db_client
