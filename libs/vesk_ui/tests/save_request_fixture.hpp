#pragma once

#include <QApplication>
#include <QFileDialog>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "probe_widgets.hpp"
#include "vesk_ui/portal/pick_request.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui::portal {

inline void PrintTo(Picked const& picked, std::ostream* out)
{
    *out << picked.path;
}

/// Qt's save dialog if one is on screen in this process.
inline QFileDialog* shown_qt_dialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

/// Runs the event loop until `ready` gives a value or `limit` passes; gives its last value.
template<class F>
auto pump_until(F ready, std::chrono::seconds limit = std::chrono::seconds(10)) -> decltype(ready())
{
    auto const give_up = std::chrono::steady_clock::now() + limit;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto value = ready();
        if (value || std::chrono::steady_clock::now() > give_up)
            return value;
    }
}

/// A window on screen, as the program has one, and the export's save request sent from it.
class SaveRequestTest : public ::testing::Test {
protected:
    static constexpr char const* TITLE = "Export query results";

    SaveRequestTest()
        : m_harness(std::make_unique<probe::Row>(&m_log))
    {
        m_harness.run_frame();
    }

    static PickReceiver send()
    {
        return PickRequest::save(TITLE, "Export CSV", "query-results.csv")
            .filter(FileFilter("CSV (comma-separated values)").glob("*.csv"))
            .thread_name("vesk-test-save")
            .send();
    }

    /// Polls while running the event loop until the answer arrives; `each_turn` runs between
    /// polls.
    static PickOutcome wait_for_answer(
        PickReceiver& receiver, std::chrono::seconds limit, std::function<void()> const& each_turn = [] {})
    {
        std::optional<PickOutcome> outcome = pump_until(
            [&]() -> std::optional<PickOutcome> {
                each_turn();
                auto polled = receiver.try_receive();
                if (std::holds_alternative<NothingYet>(polled))
                    return std::nullopt;
                return polled;
            },
            limit);
        return outcome.value_or(NothingYet {});
    }

    std::vector<std::string> m_log;
    testing::Harness m_harness;
};

} // namespace vesk_ui::portal
