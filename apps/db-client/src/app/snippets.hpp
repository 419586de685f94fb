/*
 * Holds the fixed list of ready-made queries for the sample database. Each entry is a label for
 * the Snippets menu and the SQL it inserts.
 */
#pragma once

#include <array>
#include <string_view>

namespace db_client::app {

/// A ready-made query of the snippets menu, written for the sample database's tables.
struct Snippet {
    // The text shown as the menu item.
    std::string_view label;
    // Multi-line SQL ending in a semicolon.
    std::string_view sql;
};

// Menu ids are built from positions in this array ("db.snippet:0" to "db.snippet:4"). Reordering
// or inserting entries therefore changes which query an id stands for.
inline constexpr std::array<Snippet, 5> SNIPPETS { {
    { "Top tracks by price",
        "SELECT name, unit_price, duration_ms\nFROM tracks\nORDER BY unit_price DESC, name\nLIMIT 20;" },
    { "Albums with artist",
        "SELECT al.title AS album, ar.name AS artist, al.rating\nFROM albums al\n"
        "JOIN artists ar ON ar.artist_id = al.artist_id\nORDER BY al.rating DESC;" },
    { "Revenue by customer",
        "SELECT c.first_name || ' ' || c.last_name AS customer,\n       COUNT(i.invoice_id) AS invoices,\n"
        "       ROUND(SUM(i.total), 2) AS spent\nFROM customers c\n"
        "LEFT JOIN invoices i ON i.customer_id = c.customer_id\nGROUP BY c.customer_id\nORDER BY spent DESC;" },
    { "Catalog view", "SELECT track, artist, album, genre, unit_price\nFROM track_catalog\nORDER BY artist, album\nLIMIT 50;" },
    { "Tracks per genre",
        "SELECT g.name AS genre, COUNT(*) AS tracks\nFROM tracks t\nJOIN genres g ON g.genre_id = t.genre_id\n"
        "GROUP BY g.genre_id\nORDER BY tracks DESC;" },
} };

} // namespace db_client::app
