/*
 * Loads a recorded editing trace from a gzip-compressed JSON file. gunzip reads the whole file
 * into memory. A SAX reader then walks the JSON events and fills an EditingTrace directly, without
 * building a tree. Each patch's inserted string goes into one shared buffer, with the patch
 * keeping only an offset and length. Nesting depth alone picks out the patch arrays, and the order
 * of numbers inside a patch decides which field each one fills.
 */
#include "editing_trace.hpp"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <memory>

namespace vesk_doc::bench {

namespace {

struct CloseGz {
    void operator()(gzFile file) const noexcept { gzclose(file); }
};

std::expected<std::string, std::string> gunzip(std::string const& path)
{
    // CloseGz closes the file on every return path.
    std::unique_ptr<gzFile_s, CloseGz> file(gzopen(path.c_str(), "rb"));
    if (!file)
        return std::unexpected("cannot open " + path);
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        // Reads up to 64 KiB at a time; a negative count means a decompression error and zero
        // means the end of the data.
        int got = gzread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            return std::unexpected("cannot decompress " + path);
        if (got == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

/// Streams the trace without building a JSON tree: patches are the arrays four levels down.
class TraceReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TraceReader(EditingTrace& trace)
        : m_trace(trace)
    {
    }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t value) override { return number(static_cast<std::uint64_t>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(value); }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t& value) override
    {
        // A string at depth 5 is the current patch's inserted text, stored as offset and length
        // into inserted_text. For example, "ab" after 10 earlier bytes gives begin 10 and length
        // 2.
        if (m_depth == 5) {
            m_trace.patches.back().text_begin = static_cast<std::uint32_t>(m_trace.inserted_text.size());
            m_trace.patches.back().text_length = static_cast<std::uint32_t>(value.size());
            m_trace.inserted_text += value;
        } else if (m_depth == 1 && m_key == "endContent")
            m_trace.end_content = value;
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override
    {
        enter();
        // Each array entered at depth 5 starts a new patch and resets the field counter.
        if (m_depth == 5) {
            m_trace.patches.emplace_back();
            m_field = 0;
        }
        return true;
    }
    bool end_array() override { return leave(); }
    bool key(string_t& value) override
    {
        m_key = value;
        return true;
    }
    // Returning false makes sax_parse stop and report failure.
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    bool enter()
    {
        ++m_depth;
        return true;
    }
    bool leave()
    {
        --m_depth;
        return true;
    }
    bool number(std::uint64_t value)
    {
        if (m_depth == 5) {
            auto& patch = m_trace.patches.back();
            (m_field++ == 0 ? patch.position : patch.deleted) = static_cast<std::uint32_t>(value);
        }
        return true;
    }

    EditingTrace& m_trace;
    int m_depth = 0;
    int m_field = 0;
    std::string m_key;
};

} // namespace

std::expected<EditingTrace, std::string> read_editing_trace(std::string const& path)
{
    auto text = gunzip(path);
    if (!text)
        return std::unexpected(text.error());
    EditingTrace trace;
    TraceReader reader(trace);
    if (!nlohmann::json::sax_parse(*text, &reader))
        return std::unexpected(path + " is not an editing trace");
    // Drops spare capacity left over from growth while parsing.
    trace.patches.shrink_to_fit();
    trace.inserted_text.shrink_to_fit();
    return trace;
}

} // namespace vesk_doc::bench
