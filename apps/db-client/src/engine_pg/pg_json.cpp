/*
 * Rewrites JSON and jsonb column values as compact text. compact_json feeds the text through
 * nlohmann's SAX parser into CompactWriter, which writes each event straight back out with no
 * white space, keeping key order and the written text of floats. A parse that fails only because a
 * number is out of range falls back to removing white space between tokens character by character.
 * pg_json_text strips jsonb's version byte before compacting.
 */
#include "pg_json.hpp"

#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

namespace db_client {

namespace {

/// nlohmann's SAX events written straight back out as compact text. Float numbers keep the
/// text they were written with, so no precision is lost.
class CompactWriter {
public:
    using json = nlohmann::json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit CompactWriter(std::string& out)
        : m_out(out)
    {
    }

    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) { return integer(value); }
    bool number_unsigned(number_unsigned_t value) { return integer(value); }
    // Floats are copied from the parser's text, so "1.10" stays "1.10". Integers are reprinted
    // through to_chars.
    bool number_float(number_float_t, string_t const& text) { return scalar(text); }
    bool string(string_t& value)
    {
        separate();
        append_string(value);
        return true;
    }
    // Returning false ends the parse, and sax_parse then reports failure.
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t)
    {
        separate();
        m_out.push_back('{');
        // Each open object or array pushes one entry, which stays true until its first member is
        // written. close pops it.
        m_first.push_back(true);
        return true;
    }
    bool key(string_t& value)
    {
        separate();
        append_string(value);
        m_out.push_back(':');
        // This flag stops separate from putting a comma between a key's colon and its value.
        m_after_key = true;
        return true;
    }
    bool end_object() { return close('}'); }
    bool start_array(std::size_t)
    {
        separate();
        m_out.push_back('[');
        m_first.push_back(true);
        return true;
    }
    bool end_array() { return close(']'); }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& error)
    {
        // Returning false stops the parse. compact_json reads the flag afterwards to tell an
        // overflow apart from invalid JSON.
        m_number_overflow = error.id == NUMBER_OVERFLOW;
        return false;
    }

    /// The parse stopped at a number beyond the range of a double (valid JSON all the same).
    bool stopped_at_number_overflow() const { return m_number_overflow; }

private:
    /// A comma before every member or element but the first; nothing right after a key.
    void separate()
    {
        if (m_after_key) {
            m_after_key = false;
            return;
        }
        // A top-level value has no enclosing container, so it never gets a comma.
        if (m_first.empty())
            return;
        if (!m_first.back())
            m_out.push_back(',');
        m_first.back() = false;
    }

    bool scalar(std::string_view text)
    {
        separate();
        m_out.append(text);
        return true;
    }

    template<class Integer>
    bool integer(Integer value)
    {
        // 24 bytes hold any 64-bit integer (at most 20 characters with the sign), so the error
        // from to_chars is ignored.
        char buffer[24];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        (void)error;
        return scalar(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }

    // separate is not called here, because the bracket follows the last member directly. The
    // parent's entry was already set false when this container opened.
    bool close(char bracket)
    {
        m_out.push_back(bracket);
        m_first.pop_back();
        return true;
    }

    void append_string(std::string_view value)
    {
        static constexpr char HEX[] = "0123456789abcdef";
        m_out.push_back('"');
        for (char c : value) {
            auto const byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"':
                m_out.append("\\\"");
                break;
            case '\\':
                m_out.append("\\\\");
                break;
            case '\b':
                m_out.append("\\b");
                break;
            case '\f':
                m_out.append("\\f");
                break;
            case '\n':
                m_out.append("\\n");
                break;
            case '\r':
                m_out.append("\\r");
                break;
            case '\t':
                m_out.append("\\t");
                break;
            default:
                if (byte < 0x20) {
                    m_out.append("\\u00");
                    m_out.push_back(HEX[byte >> 4]);
                    m_out.push_back(HEX[byte & 0xF]);
                } else {
                    m_out.push_back(c);
                }
            }
        }
        m_out.push_back('"');
    }

    /// nlohmann's exception id for "number overflow parsing".
    static constexpr int NUMBER_OVERFLOW = 406;

    // The writer appends to the caller's string, which must outlive it.
    std::string& m_out;
    std::vector<bool> m_first;
    bool m_after_key = false;
    bool m_number_overflow = false;
};

/// The text without the white space between tokens, strings and numbers exactly as written.
std::string without_space_between_tokens(std::string_view json)
{
    std::string out;
    out.reserve(json.size());
    bool in_string = false;
    for (std::size_t index = 0; index < json.size(); ++index) {
        char const c = json[index];
        if (in_string) {
            out.push_back(c);
            // Inside a string, a backslash copies the next character too, so an escaped quote does
            // not end the string.
            if (c == '\\' && index + 1 < json.size())
                out.push_back(json[++index]);
            else if (c == '"')
                in_string = false;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            // Outside strings only the four JSON white-space characters are dropped, so "{ \"a b\"
            // : 1 }" becomes {"a b":1}.
            out.push_back(c);
            in_string = c == '"';
        }
    }
    return out;
}

} // namespace

std::optional<std::string> compact_json(std::string_view json)
{
    std::string out;
    out.reserve(json.size());
    CompactWriter writer(out);
    // The final true asks for strict parsing, so any text left after the value makes the parse
    // fail.
    if (nlohmann::json::sax_parse(json.begin(), json.end(), &writer, nlohmann::json::input_format_t::json, true))
        return out;
    // A number such as 1e400 is valid JSON, and is kept as written rather than refused.
    if (writer.stopped_at_number_overflow())
        return without_space_between_tokens(json);
    return std::nullopt;
}

std::optional<std::string> pg_json_text(std::string_view bytes, bool is_jsonb)
{
    if (is_jsonb) {
        // A jsonb value starts with version byte 1. An empty value or any other version gives
        // nothing.
        if (bytes.empty() || bytes.front() != 1)
            return std::nullopt;
        bytes.remove_prefix(1);
    }
    return compact_json(bytes);
}

} // namespace db_client
