#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <variant>
#include <vector>

#include "csv_file.hpp"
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
/// feeds ending records), independently of the writer.
inline std::vector<std::vector<CsvField>> read_csv(std::string const& bytes)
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
        } else if (c == ',') {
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

/// Runs one SELECT of every case's expression on `engine`'s connection, exports the result as
/// CSV to a real file, reads the file back and compares each value with what it must be.
inline void expect_exported_exactly(LiveConnection& connection, std::vector<ValueCase> const& cases)
{
    std::string sql = "SELECT ";
    for (std::size_t index = 0; index < cases.size(); ++index)
        sql += (index ? ", " : "") + cases[index].expression + " AS c" + std::to_string(index);
    auto result = execute(connection, sql);
    ASSERT_TRUE(result) << result.error();
    TempFolder folder;
    std::string const path = folder.file("values.csv");
    ASSERT_TRUE(write_csv_file(path, *result, NullAs::Empty, Existing::Keep));
    auto const records = read_csv(read_file(path));
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[1].size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        CsvField const& field = records[1][index];
        SCOPED_TRACE(cases[index].expression + " was written as " + field.text);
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
            cases[index].expected);
    }
}

} // namespace db_client::testing
