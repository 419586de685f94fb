/*
 * Turns command-line arguments into a LaunchArgs. Each argument the loop visits is kept in order
 * for `has`. Words not starting with '-', and everything after "--", become files. "--workspace"
 * takes a folder from the next argument or after '=', and "--window-width=" takes a range-checked
 * width. Bad values become messages in the problems list instead of failing the parse, and other
 * options are skipped.
 */
#include <charconv>

#include "vesk_ui/launch.hpp"

namespace vesk_ui::launch {

namespace {

constexpr std::string_view WIDTH_OPTION = "--window-width=";
constexpr std::string_view WORKSPACE_OPTION = "--workspace";
constexpr std::uint32_t MIN_WIDTH = 320;
constexpr std::uint32_t MAX_WIDTH = 16384;

std::optional<std::uint32_t> parse_width(std::string_view text)
{
    std::uint32_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects signs, trailing text such as "1280px", overflow and out-of-range values, so "200"
    // fails and "1280" passes.
    if (error != std::errc() || end != text.data() + text.size() || value < MIN_WIDTH || value > MAX_WIDTH)
        return std::nullopt;
    return value;
}

} // namespace

LaunchArgs LaunchArgs::parse(std::span<char const* const> arguments)
{
    LaunchArgs args;
    bool options_ended = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view const argument(arguments[index]);
        args.m_arguments.emplace_back(argument);
        // An empty argument falls through to the option checks, matches none of them and is
        // dropped.
        if (options_ended || (!argument.empty() && argument.front() != '-')) {
            args.m_files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == WORKSPACE_OPTION) {
            // The folder is taken even if it starts with '-'. The pre-increment makes the loop
            // skip it, so it is recorded neither in the arguments nor as a file.
            if (index + 1 < arguments.size())
                args.m_workspace = std::filesystem::path(arguments[++index]);
            else
                args.m_problems.push_back("ignored --workspace: it needs a folder after it");
            continue;
        }
        // The exact option returned above, so here the argument is longer and the index is in
        // range: "--workspace=/tmp/w" yields "/tmp/w", while "--workspaces" is skipped.
        if (argument.starts_with(WORKSPACE_OPTION) && argument[WORKSPACE_OPTION.size()] == '=') {
            args.m_workspace = std::filesystem::path(argument.substr(WORKSPACE_OPTION.size() + 1));
            continue;
        }
        if (!argument.starts_with(WIDTH_OPTION))
            continue;
        if (auto const width = parse_width(argument.substr(WIDTH_OPTION.size())))
            args.m_initial_width = width;
        else
            args.m_problems.push_back("ignored " + std::string(argument) + ": the width must be a whole number from "
                + std::to_string(MIN_WIDTH) + " to " + std::to_string(MAX_WIDTH));
    }
    return args;
}

bool LaunchArgs::has(char const* text, std::size_t length) const
{
    if (text == nullptr)
        return false;
    std::string_view const wanted(text, length);
    for (auto const& argument : m_arguments) {
        if (argument == wanted)
            return true;
    }
    return false;
}

} // namespace vesk_ui::launch
