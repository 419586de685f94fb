#pragma once

#include <cstdlib>
#include <memory>

#include "vesk_ui/testing/harness.hpp"

namespace view_bench {

/// An offscreen window kept open for the whole benchmark program: the text renderer measures and
/// shapes with the toolkit's application object and caches, as the program does.
inline vesk_ui::testing::Harness& window()
{
    struct Blank : vesk_ui::Widget {
        std::string_view type_name() const override { return "view_bench::Blank"; }
    };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static vesk_ui::testing::Harness harness(std::make_unique<Blank>(), { 320, 200 });
    return harness;
}

} // namespace view_bench
