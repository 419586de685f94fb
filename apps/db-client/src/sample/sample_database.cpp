/*
 * Builds the in-memory SQLite sample database and the saved-connection entries the connection list
 * shows. open_sample_database opens ":memory:", runs the schema script and then the data script,
 * and returns the first error it meets. The order is needed because the inserts name tables the
 * schema creates. sample_connection describes that database with a new random id on each call;
 * demo_connections returns a Postgres and a MySQL entry. A ":memory:" database lives only in its
 * own connection, so each open starts from a fresh copy that is lost on close.
 */
#include "sample_database.hpp"

namespace db_client {

// Six tables, five indexes and one view. Tracks refer to albums and genres, albums to artists, and
// invoices to customers. track_catalog uses LEFT JOINs, so a track without an album or genre still
// appears, with NULL in those columns.
char const* const SAMPLE_SCHEMA_SCRIPT = R"sql(
CREATE TABLE artists (
    artist_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    country TEXT,
    founded INTEGER
);
CREATE TABLE albums (
    album_id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    artist_id INTEGER NOT NULL REFERENCES artists(artist_id),
    release_date DATE,
    rating REAL
);
CREATE TABLE genres (
    genre_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE tracks (
    track_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    album_id INTEGER REFERENCES albums(album_id),
    genre_id INTEGER REFERENCES genres(genre_id),
    duration_ms INTEGER NOT NULL,
    unit_price NUMERIC(10,2) NOT NULL DEFAULT 0.99,
    explicit BOOLEAN NOT NULL DEFAULT 0,
    composer TEXT
);
CREATE TABLE customers (
    customer_id INTEGER PRIMARY KEY,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    email TEXT NOT NULL UNIQUE,
    city TEXT,
    country TEXT,
    signup_at DATETIME
);
CREATE TABLE invoices (
    invoice_id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(customer_id),
    invoice_date DATETIME NOT NULL,
    total NUMERIC(10,2) NOT NULL
);
CREATE INDEX idx_albums_artist ON albums(artist_id);
CREATE INDEX idx_tracks_album ON tracks(album_id);
CREATE INDEX idx_tracks_genre ON tracks(genre_id);
CREATE INDEX idx_invoices_customer ON invoices(customer_id);
CREATE INDEX idx_customers_country ON customers(country);
CREATE VIEW track_catalog AS
SELECT t.track_id, t.name AS track, ar.name AS artist, al.title AS album, g.name AS genre, t.unit_price
FROM tracks t
LEFT JOIN albums al ON al.album_id = t.album_id
LEFT JOIN artists ar ON ar.artist_id = al.artist_id
LEFT JOIN genres g ON g.genre_id = t.genre_id;
)sql";

// Parents are inserted before the rows that refer to them (genres and artists, then albums, then
// tracks; customers before invoices). The rows include NULLs, such as an artist without a country,
// an album without a rating, tracks without a composer, and a customer without a city or signup
// time, so the grid has NULL cells to show. One customer has no invoice.
char const* const SAMPLE_DATA_SCRIPT = R"sql(
INSERT INTO genres (genre_id, name) VALUES
    (1, 'Rock'), (2, 'Jazz'), (3, 'Electronic'), (4, 'Classical'), (5, 'Hip-Hop'), (6, 'Ambient');
INSERT INTO artists (artist_id, name, country, founded) VALUES
    (1, 'The Velvet Lanterns', 'GB', 1976),
    (2, 'Quiet Harbor Quartet', 'US', 1988),
    (3, 'Neon Orchard', 'DE', 2004),
    (4, 'Marble Choir Ensemble', 'AT', 1991),
    (5, 'Static Verse', 'US', 2011),
    (6, 'Lowland Drift', NULL, 2019),
    (7, 'Copper Tide', 'SE', 1997);
INSERT INTO albums (album_id, title, artist_id, release_date, rating) VALUES
    (1, 'Paper Skylines', 1, '1979-04-16', 4.6),
    (2, 'Blue Hour Sessions', 2, '1994-09-02', 4.9),
    (3, 'Circuit Bloom', 3, '2008-03-21', 4.2),
    (4, 'Winter Canticles', 4, '1999-12-01', 4.4),
    (5, 'Corner Store Poems', 5, '2014-06-10', 3.9),
    (6, 'Second Draft', 5, '2018-10-26', 4.1),
    (7, 'Fog Over Fields', 6, '2021-02-14', NULL),
    (8, 'Harbor Lights', 7, '2003-08-08', 4.7);
INSERT INTO tracks (track_id, name, album_id, genre_id, duration_ms, unit_price, explicit, composer) VALUES
    (1, 'Rooftop Static', 1, 1, 245000, 0.99, 0, 'R. Ashdown'),
    (2, 'Glass Elevator', 1, 1, 198000, 0.99, 0, 'R. Ashdown, P. Meyers'),
    (3, 'Slow Tide Waltz', 2, 2, 372000, 1.29, 0, 'H. Okafor'),
    (4, 'Late Ferry', 2, 2, 301000, 1.29, 0, NULL),
    (5, 'Voltage Garden', 3, 3, 412000, 0.79, 0, 'L. Brandt'),
    (6, 'Pixel Rain', 3, 3, 276000, 0.79, 0, NULL),
    (7, 'Canticle in D', 4, 4, 600000, 1.49, 0, 'M. Ferreira'),
    (8, 'Night Vigil', 4, 4, 518000, 1.49, 0, 'M. Ferreira'),
    (9, 'Corner Store', 5, 5, 214000, 0.99, 1, 'D. Kellerman'),
    (10, 'Bus Stop Sonnet', 5, 5, 233000, 0.99, 0, 'D. Kellerman'),
    (11, 'Redline', 6, 5, 205000, 1.29, 1, NULL),
    (12, 'Meadow Static', 7, 6, 488000, 0.79, 0, 'J. Varga'),
    (13, 'Low Cloud', 7, 6, 531000, 0.79, 0, NULL),
    (14, 'Lighthouse Keeper', 8, 1, 289000, 0.99, 0, 'S. Lindqvist'),
    (15, 'Saltwater Hymn', 8, 2, 347000, 1.29, 0, 'S. Lindqvist');
INSERT INTO customers (customer_id, first_name, last_name, email, city, country, signup_at) VALUES
    (1, 'Mira', 'Holloway', 'mira.holloway@example.com', 'Leeds', 'GB', '2021-03-14 09:21:07'),
    (2, 'Tomasz', 'Wrenfield', 'tomasz.wrenfield@example.net', 'Gdansk', 'PL', '2021-07-02 18:45:30'),
    (3, 'Ines', 'Carvalhos', 'ines.carvalhos@example.org', 'Porto', 'PT', '2022-01-19 12:03:55'),
    (4, 'Jonah', 'Pembrook', 'jonah.pembrook@example.com', NULL, 'US', '2022-11-08 07:30:12'),
    (5, 'Aiko', 'Tanabe', 'aiko.tanabe@example.jp', 'Sapporo', 'JP', NULL),
    (6, 'Lars', 'Ekholm', 'lars.ekholm@example.se', 'Uppsala', 'SE', '2023-05-27 21:14:48');
INSERT INTO invoices (invoice_id, customer_id, invoice_date, total) VALUES
    (1, 1, '2023-01-05 10:15:00', 3.96),
    (2, 1, '2023-04-18 16:40:22', 1.98),
    (3, 2, '2023-02-11 08:05:41', 5.94),
    (4, 2, '2023-09-30 19:55:03', 0.99),
    (5, 3, '2023-03-22 13:27:16', 2.58),
    (6, 4, '2023-06-14 11:02:09', 8.91),
    (7, 5, '2023-12-01 22:48:35', 1.49);
)sql";

std::expected<SqliteConnection, std::string> open_sample_database()
{
    auto connection = sqlite_open(":memory:");
    // A failed open already has the function's return type and is passed back as it is.
    if (!connection)
        return connection;
    // A script's failure is returned as its error text, and the data script runs only after the
    // schema succeeded.
    if (auto status = sqlite_run_script(*connection, SAMPLE_SCHEMA_SCRIPT); !status)
        return std::unexpected(std::move(status.error()));
    if (auto status = sqlite_run_script(*connection, SAMPLE_DATA_SCRIPT); !status)
        return std::unexpected(std::move(status.error()));
    return connection;
}

// file_path is the same ":memory:" that open_sample_database opens, and is_sample marks the entry.
// The id is random on each call, so two calls give two distinct entries.
SavedConnection sample_connection()
{
    SavedConnection connection;
    connection.name = "Sample · chinook";
    connection.engine = Engine::Sqlite;
    connection.database = "main";
    connection.file_path = ":memory:";
    connection.is_sample = true;
    connection.id = Uuid::random_v4();
    return connection;
}

// Both entries start from new_saved_connection for their engine; only name, host, database and
// user are set here, and every other field keeps its defaults.
std::vector<SavedConnection> demo_connections()
{
    auto analytics = new_saved_connection(Engine::Postgres);
    analytics.name = "Analytics · prod";
    analytics.host = "analytics-db.internal.example";
    analytics.database = "analytics";
    analytics.user = "reader";

    auto shop = new_saved_connection(Engine::Mysql);
    shop.name = "Shop · staging";
    shop.host = "shop-db.staging.example";
    shop.database = "shop";
    shop.user = "app";
    return { std::move(analytics), std::move(shop) };
}

} // namespace db_client
