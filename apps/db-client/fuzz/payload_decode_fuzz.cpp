// libFuzzer target over the two payload decoders, DbAction and DbClientOperation, on arbitrary
// bytes. Each must refuse the bytes with a message or decode them; what decodes must encode
// again to a text that decodes to the same value, and encoding must be stable from there on.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "db_action_json.hpp"
#include "db_client_operation.hpp"

namespace {

void check(bool holds, char const* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

template <class Decode, class Encode> void round_trip(std::string_view payload, Decode decode, Encode encode)
{
    auto decoded = decode(payload);
    if (!decoded) {
        check(!decoded.error().empty(), "a refusal carries a message");
        return;
    }
    auto const encoded = encode(*decoded);
    auto again = decode(encoded);
    check(again.has_value(), "an encoded value decodes");
    check(encode(*again) == encoded, "encoding is stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const payload(reinterpret_cast<char const*>(data), size);
    round_trip(payload, db_client::decode_db_action, db_client::encode_db_action);
    round_trip(payload, db_client::decode_operation, db_client::encode_operation);
    return 0;
}
