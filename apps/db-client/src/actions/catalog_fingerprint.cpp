#include "catalog_build.hpp"

#include "vesk_doc/ids.hpp"

namespace db_client {

namespace {

/// Appends pieces as "<length>:<bytes>", so that no two sequences of pieces give one text.
class Fingerprint {
public:
    void piece(std::string_view bytes)
    {
        m_text += std::to_string(bytes.size());
        m_text += ':';
        m_text += bytes;
    }
    void number(std::uint64_t value) { piece(std::to_string(value)); }
    void flag(bool value) { piece(value ? "1" : "0"); }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

} // namespace

std::string catalog_fingerprint(CatalogInputs const& inputs, std::vector<SavedQuery> const& saved_queries)
{
    Session const& session = inputs.session;
    SavedConnection const* active = session.active_connection();
    Fingerprint print;
    auto const heads = inputs.document.heads();
    print.number(heads.size());
    for (auto const& head : heads)
        print.piece(vesk_doc::to_hex(head.bytes));
    print.piece(active ? active->id.to_text() : "");
    print.flag(active && session.connected());
    print.number(session.connections().size());
    for (auto const& connection : session.connections()) {
        print.piece(connection.id.to_text());
        print.piece(connection.name);
        print.piece(connection_target_label(connection));
        print.flag(&connection == active && session.connected());
    }
    // The catalog's generation stands for its schemas, tables and columns: it changes whenever
    // the catalog is replaced, and costs nothing to compare on an unchanged frame.
    print.number(session.catalog_generation());
    print.number(saved_queries.size());
    for (auto const& query : saved_queries) {
        print.piece(query.id.to_text());
        print.piece(query.name);
    }
    print.flag(session.current_result().has_value());
    if (auto const& result = session.current_result()) {
        print.number(session.result_generation());
        print.piece(result_summary(*result));
    }
    print.number(session.history().size());
    for (auto const& entry : session.history()) {
        print.piece(entry.connection_id.to_text());
        print.number(entry.generation);
        print.piece(entry.sql);
    }
    print.flag(inputs.connection_edits_allowed);
    return print.take();
}

} // namespace db_client
