#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vesk_ui {
class Host;
}

namespace vesk_ui::app {

/// The replicated action kinds a program registers, each with the decoder of its payloads.
/// A stand-in for the action framework's registry: it keeps kinds and decoders and nothing else.
class ActionRegistry {
public:
    using Decoder = std::function<std::expected<void, std::string>(std::string_view payload)>;

    void register_kind(std::string kind, Decoder decoder);
    bool has_kind(std::string_view kind) const;
    /// Decodes a payload of a registered kind; unknown kinds are an error.
    std::expected<void, std::string> decode(std::string_view kind, std::string_view payload) const;

private:
    std::map<std::string, Decoder, std::less<>> m_decoders;
};

/// The application object handed to the program's set-up callback. UI thread only.
class App {
public:
    explicit App(Host& host) : m_host(host) { }

    ActionRegistry& action_registry_mut() { return m_registry; }
    void set_window_title(std::string title);

private:
    Host& m_host;
    ActionRegistry m_registry;
};

} // namespace vesk_ui::app
