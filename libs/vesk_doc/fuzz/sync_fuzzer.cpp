// Arbitrary bytes as a sync message arriving at a replica that holds a small document; the
// replica must stay usable and answer with a message it could decode itself.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.hpp"
#include "vesk_doc/save.hpp"
#include "vesk_doc/sync.hpp"

namespace {

std::vector<std::uint8_t> const& base_document()
{
    static std::vector<std::uint8_t> const saved = [] {
        using namespace vesk_doc;
        Document doc;
        ObjId sql = doc.put_object(doc.put_object(ROOT, "editor", ObjKind::Map).value(), "sql", ObjKind::Text).value();
        (void)doc.splice_text(sql, 0, 0, "SELECT 1;");
        doc.commit();
        ObjId list = doc.put_object(ROOT, "connections", ObjKind::List).value();
        (void)doc.put(doc.insert_object(list, 0, ObjKind::Map).value(), "port", std::int64_t(5432));
        doc.commit();
        return save(doc);
    }();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace vesk_doc;
    auto doc = load(base_document());
    FUZZ_CHECK(doc.has_value());
    SyncState state;
    (void)receive_sync_message(*doc, state, std::span(data, size));
    if (auto reply = generate_sync_message(*doc, state))
        FUZZ_CHECK(decode_sync_message(*reply).has_value());
    FUZZ_CHECK(doc->put(ROOT, "still", true).has_value());
    return 0;
}
