/*
 * Tests the harness frame loop, in which each frame calls sync, then build_layout only when the
 * root reports a new layout tree, then apply_layout when layout was requested, a tree was rebuilt
 * or the window resized, and then draw. Recorder logs each call and raises those requests on
 * demand. The fixture clears the log after construction, so tests see only their own frames. Other
 * tests check that an idle window runs no frames, that frames continue only while needs_frame() is
 * true, how automatic axes are measured, and what the rasterized frame and its PNG contain.
 */
#include <gtest/gtest.h>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {
namespace {

using namespace std::chrono_literals;

/// Logs the frame loop's calls; asks for layout or frames when told to.
class Recorder : public Widget {
public:
    explicit Recorder(std::vector<std::string>* log) : m_log(log) { }

    std::string_view type_name() const override { return "Recorder"; }
    void sync(Context& context) override
    {
        m_log->push_back("sync");
        // The flag is reset as it is read, so a single layout is requested.
        if (std::exchange(relayout_next_sync, false))
            context.request_layout();
    }
    LayoutNode build_layout(Context&) override
    {
        m_log->push_back("build_layout");
        return node;
    }
    Size measure(Context&, KnownSize known, AvailableSpace available) override
    {
        m_log->push_back("measure");
        measured_known = known;
        measured_available = available;
        // Always reports 300 by 200, whatever it is given.
        return { 300, 200 };
    }
    void apply_layout(Context& context, Rect rect) override
    {
        m_log->push_back("apply_layout");
        Widget::apply_layout(context, rect);
    }
    void draw(DrawContext& context) override
    {
        m_log->push_back("draw");
        // Counts down once per drawn frame; needs_frame() reads the count, so the loop stops after
        // that many draws.
        if (frames_wanted > 0)
            --frames_wanted;
        // Fills exactly the row y = 40 and draws a 1 px line at y = 60; the hairline test reads
        // these pixels.
        context.scene.fill_rect({ 0, 40, 200, 41 }, Color::rgb(0xff0000));
        context.scene.line({ 0, 60 }, { 200, 60 }, 1, Color::rgb(0x0000ff));
    }
    bool needs_frame(TimePoint) const override { return frames_wanted > 0; }
    // Reports a new tree once, then false until set again.
    bool needs_layout_tree() override { return std::exchange(new_tree, false); }

    LayoutNode node;
    KnownSize measured_known;
    AvailableSpace measured_available;
    int frames_wanted = 0;
    bool relayout_next_sync = false;
    bool new_tree = false;

private:
    std::vector<std::string>* m_log;
};

class FrameLoop : public ::testing::Test {
protected:
    FrameLoop()
    {
        auto root = std::make_unique<Recorder>(&log);
        recorder = root.get();
        harness.emplace(std::move(root), Size { 400, 300 });
        // Drops the calls made while the harness was set up.
        log.clear();
    }

    std::vector<std::string> log;
    Recorder* recorder = nullptr;
    std::optional<testing::Harness> harness;
};

TEST_F(FrameLoop, SyncRunsBeforeLayoutBeforeDrawAndLayoutOnlyWhenAsked)
{
    harness->run_frame();
    // Nothing asked for layout, so the frame goes straight from sync to draw.
    EXPECT_EQ(log, (std::vector<std::string> { "sync", "draw" }));

    log.clear();
    recorder->relayout_next_sync = true;
    harness->run_frame();
    // A request made during sync is served in the same frame, by apply_layout without rebuilding
    // the tree.
    EXPECT_EQ(log, (std::vector<std::string> { "sync", "apply_layout", "draw" }));

    log.clear();
    recorder->new_tree = true;
    harness->run_frame();
    EXPECT_EQ(log, (std::vector<std::string> { "sync", "build_layout", "apply_layout", "draw" }));

    log.clear();
    harness->resize({ 500, 320 });
    // Resizing runs a frame by itself, and the root's rect follows the new size.
    EXPECT_EQ(log, (std::vector<std::string> { "sync", "apply_layout", "draw" }));
    EXPECT_EQ(recorder->rect(), (Rect { 0, 0, 500, 320 }));
}

TEST_F(FrameLoop, AnIdleWindowSchedulesNoFrames)
{
    EXPECT_FALSE(harness->frame_scheduled());
    // idle_for() returns the number of frames it ran: none here.
    EXPECT_EQ(harness->idle_for(250ms), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameLoop, FramesRunWhileTheRootAsksThenStop)
{
    recorder->frames_wanted = 3;
    harness->move_pointer({ 10, 10 }); // any input wakes the loop
    // The pointer move schedules a frame, and frames continue until three draws have used up
    // `frames_wanted`.
    EXPECT_EQ(harness->idle_for(400ms), 3);
    EXPECT_FALSE(harness->frame_scheduled());
    EXPECT_EQ(harness->idle_for(100ms), 0);
}

TEST_F(FrameLoop, AutoSizedAxesAreMeasuredWithTheKnownOnes)
{
    // Width is automatic and height fills: measure gets the known height 300 and the available
    // width 400, with no known width. The final rect takes width 300 from measure and height 300
    // from the fill, not the measured 200.
    recorder->node = { Dimension::automatic(), Dimension::fill() };
    recorder->new_tree = true;
    harness->run_frame();
    EXPECT_EQ(recorder->measured_known.width, std::nullopt);
    EXPECT_EQ(recorder->measured_known.height, 300);
    EXPECT_EQ(recorder->measured_available.width, 400);
    EXPECT_EQ(recorder->rect(), (Rect { 0, 0, 300, 300 }));
}

TEST_F(FrameLoop, HairlinesAreCrispAtScaleOne)
{
    Color const blue = Color::rgb(0x0000ff);
    Color const ground = Theme::light().colors.surface;
    // At scale 1 the 1 px line on y = 60 covers only pixel row 60, so rows 59 and 61 keep the
    // light theme's surface colour.
    EXPECT_EQ(harness->pixel({ 100, 60 }), blue);
    EXPECT_EQ(harness->pixel({ 100, 59 }), ground);
    EXPECT_EQ(harness->pixel({ 100, 61 }), ground);
    EXPECT_EQ(harness->pixel({ 100, 40 }), Color::rgb(0xff0000));
}

TEST_F(FrameLoop, WritesTheFrameAsPng)
{
    std::string const path = ::testing::TempDir() + "frame_loop.png";
    ASSERT_TRUE(harness->write_png(path).has_value());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    // Bytes 1 to 3 of a PNG file's signature spell "PNG".
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_EQ(signature[3], 'G');
    // Writing into a missing directory fails, and the error message names the path.
    auto const failed = harness->write_png("/nonexistent-directory/frame.png");
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().find("/nonexistent-directory/frame.png"), std::string::npos);
}

} // namespace
} // namespace vesk_ui
