/*
 * Tests which hosts count as local, under the default list and under a custom list, and how
 * tls_policy picks a TLS mode and decides whether to refuse clear-text passwords.
 */
#include <gtest/gtest.h>

#include "connection_security.hpp"

namespace db_client {
namespace {

TEST(ConnectionSecurity, WhichHostsAreLocal)
{
    LocalHosts const loopback {};
    LocalHosts const only_first { { "localhost", "127.0.0.1" } };
    struct Case {
        char const* host;
        bool by_default;
        bool by_setting;
    };
    Case const cases[] = {
        { "", true, true },
        { "localhost", true, true },
        { "LocalHost", true, true },
        { "127.0.0.1", true, true },
        { "127.0.0.2", true, false },
        { "::1", true, false },
        { "/run/postgresql", true, true },
        { "db.example.org", false, false },
        { "10.0.0.5", false, false },
        { "127.0.0.1.example.org", false, false },
        { "128.0.0.1", false, false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(is_local_host(c.host, loopback), c.by_default) << c.host;
        EXPECT_EQ(is_local_host(c.host, only_first), c.by_setting) << c.host;
    }
}

TEST(ConnectionSecurity, PolicyFollowsTheChosenModeAndWhereTheServerIs)
{
    struct Case {
        char const* host;
        std::optional<TlsMode> chosen;
        TlsMode mode;
        bool refuse_clear_text;
    };
    Case const cases[] = {
        // Without a stored mode: as before on this machine, TLS required elsewhere.
        { "localhost", std::nullopt, TlsMode::Prefer, false },
        { "db.example.org", std::nullopt, TlsMode::Require, false },
        // "prefer" elsewhere may end up in plain text, where no password goes in clear.
        { "db.example.org", TlsMode::Prefer, TlsMode::Prefer, true },
        { "localhost", TlsMode::Prefer, TlsMode::Prefer, false },
        // "disable" chosen knowingly allows it.
        { "db.example.org", TlsMode::Disable, TlsMode::Disable, false },
        { "db.example.org", TlsMode::VerifyFull, TlsMode::VerifyFull, false },
    };
    for (auto const& c : cases) {
        // Each case starts from a fresh Postgres record; the CA path must come through unchanged.
        SavedConnection saved = new_saved_connection(Engine::Postgres);
        saved.host = c.host;
        saved.tls_mode = c.chosen;
        saved.tls_ca_file = "/etc/ca.pem";
        // {} supplies the default local-host list.
        EXPECT_EQ(tls_policy(saved, {}), (TlsPolicy { c.mode, "/etc/ca.pem", c.refuse_clear_text })) << c.host;
    }
}

} // namespace
} // namespace db_client
