/*
 * Maps each TLS mode to its stored text key and back. Lookup by key walks the listed modes and
 * compares each one's key.
 */
#include "tls_mode.hpp"

#include <array>

namespace db_client {

namespace {

// Lists every enumerator, so every key that `tls_mode_key` produces can be read back.
constexpr std::array MODES { TlsMode::Disable, TlsMode::Prefer, TlsMode::Require, TlsMode::VerifyCa, TlsMode::VerifyFull };

} // namespace

std::string_view tls_mode_key(TlsMode mode)
{
    switch (mode) {
    case TlsMode::Disable:
        return "disable";
    case TlsMode::Prefer:
        return "prefer";
    case TlsMode::Require:
        return "require";
    case TlsMode::VerifyCa:
        return "verify-ca";
    case TlsMode::VerifyFull:
        return "verify-full";
    }
    // Reached only for a value outside the enumerators.
    return "prefer";
}

std::optional<TlsMode> tls_mode_by_key(std::string_view key)
{
    for (TlsMode mode : MODES)
        if (tls_mode_key(mode) == key)
            return mode;
    return std::nullopt;
}

} // namespace db_client
