// Arbitrary bytes as a document file and as a change. Whatever loads must save and load again
// to the same content and heads; whatever decodes as a change must be its canonical encoding.

#include <cstddef>
#include <cstdint>
#include <span>

#include "../tests/doc_dump.hpp"
#include "fuzz_check.hpp"
#include "vesk_doc/change.hpp"
#include "vesk_doc/save.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace vesk_doc;
    std::span<std::uint8_t const> bytes(data, size);

    if (auto change = decode_change(bytes)) {
        auto again = encode_change(*change);
        FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
    }

    auto doc = load(bytes);
    if (!doc)
        return 0;
    auto reloaded = load(save(*doc));
    FUZZ_CHECK(reloaded.has_value());
    FUZZ_CHECK(reloaded->heads() == doc->heads());
    FUZZ_CHECK(testing::dump(*reloaded) == testing::dump(*doc));
    return 0;
}
