#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine.hpp"

namespace db_client {

/// Which hosts count as this machine. Empty: the loopback names and addresses ("localhost",
/// 127.0.0.0/8, "::1"); otherwise exactly the hosts listed. A Unix socket directory is always local.
struct LocalHosts {
    std::vector<std::string> hosts;
};

/// The setting from the environment variable DB_CLIENT_LOCAL_HOSTS (hosts separated by commas);
/// unset or empty means the loopback default.
LocalHosts local_hosts_setting();

/// Whether a host (as given, never resolved) is on this machine.
bool is_local_host(std::string_view host, LocalHosts const& local);

/// What a connection asks of TLS, decided before connecting.
struct TlsPolicy {
    TlsMode mode = TlsMode::Prefer;
    /// The CA file that verifies the server's certificate; empty for the library's default.
    std::string ca_file = {};
    /// A server elsewhere reached without required TLS: a request for the password in clear
    /// text is refused instead of answered.
    bool refuse_clear_text_password = false;

    bool operator==(TlsPolicy const&) const = default;
};

/// The stored mode, else "prefer" on this machine and "require" elsewhere. The clear-text
/// refusal applies elsewhere unless TLS is required or the user chose "disable".
TlsPolicy tls_policy(SavedConnection const& connection, LocalHosts const& local);

/// The label of a mode for this engine's choices ("Verify full", "Verify identity", …).
std::string_view tls_mode_label(Engine engine, TlsMode mode);
/// The modes the dialog offers for an engine, in order.
std::vector<TlsMode> tls_modes_offered(Engine engine);

/// The refusal of a clear-text password request, shown as the connection's error.
inline constexpr std::string_view CLEAR_TEXT_PASSWORD_REFUSED
    = "the server asked for the password in clear text over an unencrypted connection, so it was not sent; "
      "use TLS, or choose TLS mode \"disable\" for this connection to allow it";

/// How an open session is encrypted, for the connection row and the status.
struct Encryption {
    /// The protocol as shown, e.g. "TLS 1.3"; empty when the session is not encrypted.
    std::string protocol;

    bool operator==(Encryption const&) const = default;
};

/// What the row and the status say of it: the protocol, or "not encrypted".
std::string encryption_label(Encryption const& encryption);

/// "TLSv1.3" (the libraries' form) as "TLS 1.3"; other texts unchanged.
std::string tls_protocol_label(std::string_view library_text);

} // namespace db_client
