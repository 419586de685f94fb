/*
 * Decides, before connecting, whether a server counts as this machine and what TLS mode and
 * clear-text rule follow from that, and turns TLS modes and library protocol texts into labels.
 * local_hosts_setting builds the host list from the environment. is_local_host checks a host
 * against that list, or parses it as a loopback name or address when the list is empty. tls_policy
 * uses that answer to choose a default mode when the saved connection stores none. Mode labels
 * depend on the engine, so each engine's dialog uses its own wording.
 */
#include "connection_security.hpp"

#include <algorithm>
#include <cstdlib>

#include <arpa/inet.h>

namespace db_client {

namespace {

bool equal_ignoring_case(std::string_view left, std::string_view right)
{
    return std::ranges::equal(left, right, [](char a, char b) {
        // Lowers ASCII letters only, so the result does not depend on the locale and other bytes
        // must match exactly; std::ranges::equal also fails on differing lengths.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

bool is_loopback(std::string_view host)
{
    if (equal_ignoring_case(host, "localhost"))
        return true;
    // inet_pton needs a NUL-terminated string, which a string_view does not promise.
    std::string const text(host);
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    // Names are never resolved, so a host name that maps to a loopback address is still not local
    // here.
    return false;
}

} // namespace

LocalHosts local_hosts_setting()
{
    LocalHosts local;
    char const* value = std::getenv("DB_CLIENT_LOCAL_HOSTS");
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        auto const comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // Splits on commas. For example, "a, ,b" yields "a" and "b": blank items are dropped after
        // the spaces are trimmed. Only spaces are trimmed, not tabs.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            local.hosts.emplace_back(item);
    }
    return local;
}

bool is_local_host(std::string_view host, LocalHosts const& local)
{
    // An empty host is treated as "localhost", the same default that effective_host applies.
    if (host.empty())
        host = "localhost";
    // A socket directory (PostgreSQL's "/run/postgresql", or an abstract "@name").
    if (host.front() == '/' || host.front() == '@')
        return true;
    if (local.hosts.empty())
        return is_loopback(host);
    return std::ranges::any_of(local.hosts, [&](std::string const& listed) { return equal_ignoring_case(listed, host); });
}

TlsPolicy tls_policy(SavedConnection const& connection, LocalHosts const& local)
{
    bool const here = is_local_host(connection.host, local);
    TlsPolicy policy;
    // With no stored mode, a remote host gets Require and a local one gets Prefer.
    policy.mode = connection.tls_mode.value_or(here ? TlsMode::Prefer : TlsMode::Require);
    policy.ca_file = connection.tls_ca_file;
    // Only Prefer on a remote host refuses. Require and stronger modes already demand TLS, Disable
    // is an explicit choice, and a local host never refuses.
    policy.refuse_clear_text_password = !here && policy.mode == TlsMode::Prefer;
    return policy;
}

std::string_view tls_mode_label(Engine engine, TlsMode mode)
{
    bool const mysql = engine == Engine::Mysql;
    switch (mode) {
    case TlsMode::Disable:
        return mysql ? "Disabled" : "Disable";
    case TlsMode::Prefer:
        return mysql ? "Preferred" : "Prefer";
    case TlsMode::Require:
        return mysql ? "Required" : "Require";
    case TlsMode::VerifyCa:
        return "Verify CA";
    case TlsMode::VerifyFull:
        return mysql ? "Verify identity" : "Verify full";
    }
    // Reached only for a value outside the enum.
    return "Prefer";
}

std::vector<TlsMode> tls_modes_offered(Engine engine)
{
    if (engine == Engine::Mysql)
        return { TlsMode::Disable, TlsMode::Prefer, TlsMode::Require, TlsMode::VerifyFull };
    return { TlsMode::Disable, TlsMode::Prefer, TlsMode::Require, TlsMode::VerifyCa, TlsMode::VerifyFull };
}

std::string encryption_label(Encryption const& encryption)
{
    return encryption.protocol.empty() ? std::string("not encrypted") : encryption.protocol;
}

std::string tls_protocol_label(std::string_view library_text)
{
    // "TLSv1.3" becomes "TLS 1.3"; any text without the prefix, such as "SSLv3", passes through
    // unchanged.
    if (library_text.starts_with("TLSv"))
        return "TLS " + std::string(library_text.substr(4));
    return std::string(library_text);
}

} // namespace db_client
