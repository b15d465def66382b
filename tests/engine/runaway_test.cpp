/*
 * Tests the run-away progress and status reporting, which draws through an Mvp5ProgressSink made
 * of callbacks plus a context pointer. make_sink points the callbacks at a Recorder that stores
 * every draw request, counts pumps, and can raise a cancel from inside a pump. The installed sink
 * is global state set by run_away_setup, so the fixture's TearDown removes it after every test.
 */
#include "common/runaway.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// Distinct values, so each drawn colour can be traced to the sink field it came from.
constexpr uint32_t kCaption = 0x800000, kCaptionText = 0xFFFFFF, kInactive = 0x808080, kText = 0x0;

struct Recorder {
    std::vector<Mvp5ProgressDraw> progress;
    std::vector<Mvp5StatusDraw> status;
    int pumps = 0;
    bool cancel_on_pump = false;
};

// The client area is 200 by 20, which the rectangle and text position checks below rely on.
Mvp5ProgressSink make_sink(Recorder &r) {
    Mvp5ProgressSink sink{};
    sink.context = &r;
    sink.client = {0, 0, 200, 20};
    sink.active_caption = kCaption;
    sink.caption_text = kCaptionText;
    sink.inactive_caption = kInactive;
    sink.window_text = kText;
    // Capture-free lambdas convert to plain function pointers; the Recorder reaches them through
    // the context argument.
    sink.progress = [](void *c, const Mvp5ProgressDraw *d) { static_cast<Recorder *>(c)->progress.push_back(*d); };
    sink.status = [](void *c, const Mvp5StatusDraw *d) { static_cast<Recorder *>(c)->status.push_back(*d); };
    sink.pump = [](void *c) {
        auto *r = static_cast<Recorder *>(c);
        ++r->pumps;
        if (r->cancel_on_pump) run_away_cancel();
    };
    return sink;
}

class RunAway : public ::testing::Test {
protected:
    void TearDown() override { run_away_setup(nullptr); }
};

}  // namespace

TEST_F(RunAway, PercentageTexts) {
    // Percentages are truncated: 2/3 gives 66, not 67. A total of 0 counts as done, and 1000 fills
    // all four characters, leaving no room for the sign.
    EXPECT_EQ(progress_text(1, 3), " 33%");
    EXPECT_EQ(progress_text(2, 3), " 66%");
    EXPECT_EQ(progress_text(0, 0), "100%");
    EXPECT_EQ(progress_text(10, 1), "1000");
    EXPECT_EQ(progress_text(0, 5), "  0%");
}

TEST_F(RunAway, ColoursFollowTheFraction) {
    Recorder r;
    Mvp5ProgressSink sink = make_sink(r);
    run_away_setup(&sink);
    run_away_progress(1, 3);
    run_away_progress(2, 3);
    ASSERT_EQ(r.progress.size(), 2u);
    EXPECT_STREQ(r.progress[0].text, " 33%");
    EXPECT_EQ(r.progress[0].text_background, 0xFFFFFFu);
    EXPECT_EQ(r.progress[0].text_colour, 0u);
    // The bar width is the fraction of the 200-pixel client, truncated, plus a 2-pixel offset.
    EXPECT_EQ(r.progress[0].rect.right, 66 + 2);  // Trunc(1/3 * 200) + 2
    EXPECT_STREQ(r.progress[1].text, " 66%");
    // At 1/3 the text is drawn in black on white; at 2/3 it takes the active caption colours.
    EXPECT_EQ(r.progress[1].text_background, kCaption);
    EXPECT_EQ(r.progress[1].text_colour, kCaptionText);
    EXPECT_EQ(r.progress[1].text_x, 100);
    EXPECT_EQ(r.progress[1].text_y, 2);
}

TEST_F(RunAway, ZeroDoneClearsTheWholeArea) {
    Recorder r;
    Mvp5ProgressSink sink = make_sink(r);
    run_away_setup(&sink);
    run_away_progress(0, 10);
    ASSERT_EQ(r.progress.size(), 1u);
    EXPECT_EQ(r.progress[0].fill, 0xFFFFFFu);
    // A 0% call clears the whole client area plus a margin: from -1 to 202 across and down to 22.
    EXPECT_EQ(r.progress[0].rect.left, -1);
    EXPECT_EQ(r.progress[0].rect.right, 202);
    EXPECT_EQ(r.progress[0].rect.bottom, 22);
}

TEST_F(RunAway, SamePercentageDrawsOnceButPumpsEveryTime) {
    Recorder r;
    Mvp5ProgressSink sink = make_sink(r);
    run_away_setup(&sink);
    r.pumps = 0;
    // Every call from 1000 to 1999 out of 200000 is 0% after truncation, so only the first call
    // draws, but every call pumps.
    for (int i = 0; i < 1000; ++i) run_away_progress(1000 + i, 200000);
    EXPECT_EQ(r.progress.size(), 1u);
    EXPECT_EQ(r.pumps, 1000);
}

TEST_F(RunAway, StatusIsCutTo80AndSharesTheLastText) {
    Recorder r;
    Mvp5ProgressSink sink = make_sink(r);
    run_away_setup(&sink);
    std::string long_text(100, 's');
    run_away_status(long_text);
    // Identical text is not drawn a second time.
    run_away_status(long_text);
    ASSERT_EQ(r.status.size(), 1u);
    EXPECT_EQ(std::string(r.status[0].text), std::string(80, 's'));
    EXPECT_EQ(r.status[0].fill, kInactive);
    run_away_progress(1, 2);
    run_away_status(long_text);  // a progress call in between forces a redraw
    EXPECT_EQ(r.status.size(), 2u);
    EXPECT_EQ(r.progress.size(), 1u);
}

TEST_F(RunAway, CancelSeenByProgressUntilCalledClearsIt) {
    Recorder r;
    r.cancel_on_pump = true;
    Mvp5ProgressSink sink = make_sink(r);
    run_away_setup(&sink);  // the setup's own pump raises it; setup cleared before pumping
    EXPECT_TRUE(run_away_progress(1, 2));
    EXPECT_TRUE(run_away_status("x"));  // not cleared by reading
    EXPECT_TRUE(run_away_called());
    r.cancel_on_pump = false;
    // The first call returned true and cleared the flag; with no pump raising it again, the second
    // call sees nothing.
    EXPECT_FALSE(run_away_called());
}

TEST_F(RunAway, NoSinkDrawsNothing) {
    run_away_setup(nullptr);
    // With no sink, neither call reports a stop.
    EXPECT_FALSE(run_away_progress(1, 2));
    EXPECT_FALSE(run_away_status("x"));
}

}  // namespace VELDRA_TEST_FILE
