#include "vesk_ui/app.hpp"

#include "vesk_ui/host.hpp"

namespace vesk_ui::app {

void ActionRegistry::register_kind(std::string kind, Decoder decoder)
{
    m_decoders.insert_or_assign(std::move(kind), std::move(decoder));
}

bool ActionRegistry::has_kind(std::string_view kind) const { return m_decoders.contains(kind); }

std::expected<void, std::string> ActionRegistry::decode(std::string_view kind, std::string_view payload) const
{
    auto const found = m_decoders.find(kind);
    if (found == m_decoders.end())
        return std::unexpected("no action kind registered as " + std::string(kind));
    return found->second(payload);
}

void App::set_window_title(std::string title) { m_host.set_title(std::move(title)); }

} // namespace vesk_ui::app
