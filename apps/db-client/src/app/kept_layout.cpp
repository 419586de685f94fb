/*
 * Keeps this user's layout in the toolkit's per-user settings, under one text key per field of
 * KeptLayout. Reading parses each key on its own, so a key that does not read back drops only its
 * own field. Writing turns both snapshots into the same texts and writes only the keys whose text
 * changed. A caller that passes the last written snapshot as `before` therefore writes nothing
 * while the layout stays the same.
 */
#include "kept_layout.hpp"

#include <charconv>
#include <cmath>

#include "vesk_ui/widget.hpp"

namespace db_client::app {

namespace {

constexpr std::string_view EDITOR_HEIGHT_KEY = "editor_height";
constexpr std::string_view SIDEBAR_WIDTH_KEY = "sidebar_width";
constexpr std::string_view CONNECTION_KEY = "last_connection";
constexpr std::string_view TABLE_SCHEMA_KEY = "last_table_schema";
constexpr std::string_view TABLE_KEY = "last_table";
/// Written for an editor whose height follows its text.
constexpr std::string_view AUTOMATIC = "auto";

// Absent text, trailing characters, infinity, NaN or a negative number all give nothing. For
// example "240.5" gives 240.5, while "240px" and "auto" give nothing, so a written automatic
// height reads back as absent.
std::optional<double> length_of(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    double value = 0;
    auto const [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// Lengths are kept as whole numbers: 240.6 is written as "241".
std::string length_text(double value) { return std::to_string(std::lround(value)); }

// Comparing the texts, not the doubles, means a height that only moved within the same rounding is
// not rewritten.
void write_if_changed(vesk_ui::Context& context, std::string_view key, std::string const& now, std::string const& before)
{
    if (now != before)
        context.set_user_setting(key, now);
}

} // namespace

KeptLayout read_kept_layout(vesk_ui::Context const& context)
{
    KeptLayout kept;
    kept.editor_height = length_of(context.user_setting(EDITOR_HEIGHT_KEY));
    kept.sidebar_width = length_of(context.user_setting(SIDEBAR_WIDTH_KEY));
    // An empty id, which is what is written when no connection is kept, reads as no connection.
    if (auto const connection = context.user_setting(CONNECTION_KEY); connection && !connection->empty())
        kept.connection = std::string(*connection);
    auto const schema = context.user_setting(TABLE_SCHEMA_KEY);
    auto const table = context.user_setting(TABLE_KEY);
    // A table is restored only together with a connection and a non-empty table name; an empty
    // schema is accepted.
    if (kept.connection && schema && table && !table->empty())
        kept.table = TableRef { std::string(*schema), std::string(*table) };
    return kept;
}

void write_kept_layout(vesk_ui::Context& context, KeptLayout const& now, KeptLayout const& before)
{
    auto height = [](KeptLayout const& layout) {
        // An automatic height is written as "auto", which `length_of` reads back as absent.
        return layout.editor_height ? length_text(*layout.editor_height) : std::string(AUTOMATIC);
    };
    write_if_changed(context, EDITOR_HEIGHT_KEY, height(now), height(before));
    auto width = [](KeptLayout const& layout) {
        return layout.sidebar_width ? length_text(*layout.sidebar_width) : std::string();
    };
    write_if_changed(context, SIDEBAR_WIDTH_KEY, width(now), width(before));
    write_if_changed(context, CONNECTION_KEY, now.connection.value_or(""), before.connection.value_or(""));
    // With no table, both table keys are written from a default-built TableRef's fields.
    TableRef const none;
    write_if_changed(context, TABLE_SCHEMA_KEY, now.table.value_or(none).schema, before.table.value_or(none).schema);
    write_if_changed(context, TABLE_KEY, now.table.value_or(none).table, before.table.value_or(none).table);
}

} // namespace db_client::app
