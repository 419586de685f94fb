#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "export_writer.hpp"
#include "live_connection.hpp"
#include "overloaded.hpp"
#include "temp_folder.hpp"
#include "test_servers.hpp"

namespace db_client::testing {

/// One field of a CSV file as a reader sees it: its text, and whether it was quoted (what tells
/// a NULL from an empty text).
struct CsvField {
    std::string text;
    bool quoted = false;
    bool operator==(CsvField const&) const = default;
};

/// Reads a whole CSV file the standard way (RFC 4180: quoted fields with doubled quotes, line
/// feeds ending records), independently of the writer; TSV with a tab as `separator`.
inline std::vector<std::vector<CsvField>> read_csv(std::string const& bytes, char separator = ',')
{
    std::vector<std::vector<CsvField>> records(1, std::vector<CsvField>(1));
    bool in_quotes = false;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        char const c = bytes[index];
        CsvField& field = records.back().back();
        if (in_quotes) {
            if (c == '"' && index + 1 < bytes.size() && bytes[index + 1] == '"')
                field.text.push_back(bytes[++index]);
            else if (c == '"')
                in_quotes = false;
            else
                field.text.push_back(c);
        } else if (c == '"') {
            in_quotes = field.quoted = true;
        } else if (c == separator) {
            records.back().emplace_back();
        } else if (c == '\n') {
            records.emplace_back(1);
        } else {
            field.text.push_back(c);
        }
    }
    if (records.back() == std::vector<CsvField>(1))
        records.pop_back();
    return records;
}

/// What a value must read back as: a text, a NULL, an exact number text, a float that must
/// parse to this very double, or bytes written as hexadecimal.
struct Null { };
struct Number {
    std::string text;
};
struct Bytes {
    std::string bytes;
};
using Expected = std::variant<Null, std::string, Number, double, Bytes>;

struct ValueCase {
    std::string expression;
    Expected expected;
};

inline ExportSettings settings_of(ExportFormat format)
{
    ExportSettings settings;
    settings.format = format;
    return settings;
}

/// The SELECT of every case's expression, column c0, c1, …
inline std::string select_of(std::vector<ValueCase> const& cases)
{
    std::string sql = "SELECT ";
    for (std::size_t index = 0; index < cases.size(); ++index)
        sql += (index ? ", " : "") + cases[index].expression + " AS c" + std::to_string(index);
    return sql;
}

/// Compares one field of a CSV or TSV file with what it must be.
inline void expect_field(CsvField const& field, Expected const& expected)
{
    std::visit(Overloaded {
                   [&](Null) { EXPECT_EQ(field, (CsvField { "", false })); },
                   [&](std::string const& text) { EXPECT_EQ(field, (CsvField { text, true })); },
                   [&](Number const& number) { EXPECT_EQ(field, (CsvField { number.text, false })); },
                   [&](double value) {
                       EXPECT_FALSE(field.quoted);
                       double read = 0;
                       auto const [end, error] = std::from_chars(field.text.data(), field.text.data() + field.text.size(), read);
                       EXPECT_TRUE(error == std::errc {} && end == field.text.data() + field.text.size());
                       EXPECT_EQ(read, value);
                   },
                   [&](Bytes const& bytes) {
                       std::string hex;
                       append_hex(hex, bytes.bytes);
                       EXPECT_EQ(field, (CsvField { hex, false }));
                   },
               },
        expected);
}

/// Compares one member of a JSON object with what it must be; a text that a spreadsheet would
/// take for a formula is written plainly in JSON.
inline void expect_member(nlohmann::json const& member, Expected const& expected)
{
    std::visit(Overloaded {
                   [&](Null) { EXPECT_TRUE(member.is_null()); },
                   [&](std::string const& text) {
                       ASSERT_TRUE(member.is_string());
                       std::string const plain = text.starts_with('\'') ? text.substr(1) : text;
                       EXPECT_EQ(member.get<std::string>(), plain);
                   },
                   [&](Number const& number) {
                       ASSERT_TRUE(member.is_number() || member.is_string()) << member.dump();
                       if (member.is_string())
                           EXPECT_EQ(member.get<std::string>(), number.text);
                       else if (member.is_number_integer())
                           EXPECT_EQ(std::to_string(member.get<std::int64_t>()), number.text);
                       else
                           EXPECT_EQ(member.get<double>(), std::stod(number.text));
                   },
                   [&](double value) {
                       ASSERT_TRUE(member.is_number_float()) << member.dump();
                       EXPECT_EQ(member.get<double>(), value);
                   },
                   [&](Bytes const& bytes) {
                       std::string hex;
                       append_hex(hex, bytes.bytes);
                       EXPECT_EQ(member, nlohmann::json(hex));
                   },
               },
        expected);
}

/// Runs the SELECT of every case on the connection, exports the result to a real file in each
/// format and reads each back, comparing every value with what it must be; the SQL file is run
/// into a fresh table of the same columns, whose rows must equal the result's.
inline void expect_exported_exactly(LiveConnection& connection, Engine engine, std::vector<ValueCase> const& cases)
{
    auto result = execute(connection, select_of(cases));
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->rows.size(), 1u);
    TempFolder folder;
    for (ExportFormat const format : { ExportFormat::Csv, ExportFormat::Tsv }) {
        std::string const path = folder.file(format == ExportFormat::Csv ? "values.csv" : "values.tsv");
        ASSERT_TRUE(write_export_file(path, *result, settings_of(format), Existing::Keep));
        auto const records = read_csv(read_file(path), format == ExportFormat::Csv ? ',' : '\t');
        ASSERT_EQ(records.size(), 2u);
        ASSERT_EQ(records[1].size(), cases.size());
        for (std::size_t index = 0; index < cases.size(); ++index) {
            SCOPED_TRACE(cases[index].expression + " was written as " + records[1][index].text);
            expect_field(records[1][index], cases[index].expected);
        }
    }

    std::string const json_path = folder.file("values.json");
    ASSERT_TRUE(write_export_file(json_path, *result, settings_of(ExportFormat::Json), Existing::Keep));
    auto const document = nlohmann::json::parse(read_file(json_path));
    ASSERT_TRUE(document.is_array() && document.size() == 1u) << document.dump();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].expression + " was written as " + document[0].dump());
        expect_member(document[0].at("c" + std::to_string(index)), cases[index].expected);
    }

    auto const made = execute(connection, "CREATE TEMPORARY TABLE exported AS " + select_of(cases) + " LIMIT 0");
    ASSERT_TRUE(made) << made.error();
    std::string const sql_path = folder.file("values.sql");
    ASSERT_TRUE(write_export_file(sql_path, *result, { ExportFormat::SqlInsert, NullAs::Empty, engine, "exported" },
        Existing::Keep));
    std::string const insert = read_file(sql_path);
    auto const inserted = execute(connection, insert);
    ASSERT_TRUE(inserted) << inserted.error() << "\n" << insert;
    auto const copied = execute(connection, "SELECT * FROM exported");
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(copied->rows, result->rows) << insert;
    (void)execute(connection, "DROP TABLE exported");
}

} // namespace db_client::testing
