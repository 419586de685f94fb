#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apply_db_action.hpp"
#include "db_catalog.hpp"
#include "sample_database.hpp"
#include "startup_session.hpp"

#include <gtest/gtest.h>

namespace db_client::testing {

/// An empty in-memory SQLite database, saved under a fresh id with no database name.
inline SavedConnection scratch_connection(std::string name)
{
    SavedConnection connection = new_saved_connection(Engine::Sqlite);
    connection.name = std::move(name);
    connection.file_path = ":memory:";
    connection.database.clear();
    return connection;
}

/// A catalog refreshed from a session and a document the test arranges; the sample workspace
/// (connected to the sample database, one query run) unless a test replaces the session.
class CatalogTest : public ::testing::Test {
protected:
    CatalogInputs inputs(std::string_view editor_sql = "") const
    {
        return { *m_session, m_doc, editor_sql, m_edits_allowed };
    }

    void refresh()
    {
        auto refreshed = refresh_catalog(*m_catalog, inputs());
        ASSERT_TRUE(refreshed) << refreshed.error();
    }

    void save_query(std::string name, std::string sql)
    {
        ASSERT_TRUE(apply_db_action(SaveQuery { Uuid::random_v4().to_text(), std::move(name), std::move(sql) }, m_doc));
        m_doc.commit();
    }

    /// Makes `connection` the only one and connects it.
    void connect_only(SavedConnection connection)
    {
        m_session = std::make_unique<Session>();
        m_session->set_connections({ std::move(connection) });
        m_session->connect_active();
        m_session->wait_for_replies();
        ASSERT_TRUE(m_session->connected());
    }

    std::vector<std::string> resource_ids_of_kind(std::string_view kind) const
    {
        std::vector<std::string> ids;
        for (auto const& [id, resource] : m_catalog->resources)
            if (resource.kind == kind)
                ids.push_back(id);
        return ids;
    }

    std::unique_ptr<Session> m_session = std::make_unique<Session>(build_startup_session());
    vesk_doc::Document m_doc;
    bool m_edits_allowed = false;
    std::shared_ptr<DbCatalog> m_catalog = std::make_shared<DbCatalog>();
};

} // namespace db_client::testing
