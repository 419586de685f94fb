#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace db_client {

/// How a server connection uses TLS. MySQL offers Disable, Prefer, Require and VerifyFull
/// ("verify identity"): its library checks the certificate and the host name together.
enum class TlsMode : std::uint8_t { Disable, Prefer, Require, VerifyCa, VerifyFull };

/// The key kept in the shared document: "disable", "prefer", "require", "verify-ca", "verify-full".
std::string_view tls_mode_key(TlsMode mode);
std::optional<TlsMode> tls_mode_by_key(std::string_view key);

} // namespace db_client
