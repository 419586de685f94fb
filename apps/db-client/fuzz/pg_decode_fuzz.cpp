// libFuzzer target over the PostgreSQL value decoders: PgNumeric, PgArray and the scalar cell values, on
// arbitrary bytes and arbitrary (column type, element type) pairs.
//
// Input: byte 0 picks the column type, byte 1 the element type, byte 2 whether the column
// counts as an array type; the rest is the binary value. Every decoder must either refuse the
// bytes or produce valid UTF-8 within the text limit; anything else traps.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pg_array.hpp"
#include "pg_numeric.hpp"
#include "pg_value.hpp"

namespace {

using namespace db_client;

std::vector<PgType> const& type_table()
{
    static std::vector<PgType> const types = [] {
        auto table = builtin_pg_types();
        table.push_back({ 869, "inet", false, 0, {} });
        table.push_back({ 1041, "_inet", true, 869, "inet" });
        table.push_back({ 1186, "interval", false, 0, {} });
        table.push_back({ 16385, "mood", false, 0, {} });
        table.push_back({ 16390, "_mood", true, 16385, "mood" });
        return table;
    }();
    return types;
}

void check_text(std::string_view text, std::size_t limit)
{
    if (text.size() > limit || !is_valid_utf8(text))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 3)
        return 0;
    auto const& types = type_table();
    PgType column = types[data[0] % types.size()];
    PgType const& element = types[data[1] % types.size()];
    if (data[2] & 1) {
        // An arbitrary pairing: the column claims to be an array of `element`.
        column.is_array = (data[2] & 2) != 0;
        column.element_oid = element.oid;
        column.element_name = element.name;
    }
    std::string_view const bytes(reinterpret_cast<char const*>(data + 3), size - 3);

    if (auto numeric = pg_numeric_text(bytes))
        check_text(*numeric, 8 * 65536 + 65536 + 2);
    if (auto array = pg_array_text(column, bytes))
        check_text(*array, TEXT_VALUE_LIMIT);
    if (auto cell = pg_cell_value(column, bytes))
        if (auto const* text = std::get_if<std::string>(&*cell))
            check_text(*text, TEXT_VALUE_LIMIT + TEXT_CUT_MARK.size());
    return 0;
}
