/*
 * Tests for the status-bar routines. A seam sends each panel's text and visibility into two maps
 * keyed by panel name, so a test reads back what a routine wrote. SetUp puts "old" into five
 * panels, so a panel that was left alone can be told apart from one that was cleared. answering()
 * builds point queries that give fixed results and report success or failure per flag. The
 * recorder gathers any reported messages. The last test checks the status line's three message
 * kinds, each one set and cleared on its own.
 */
#include "core/status_panels.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include "core/batch_state.h"

#include <QMap>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        // Both lambdas capture this and write into the fixture's maps; TearDown resets the seam,
        // so no lambda outlives the fixture.
        seams.replace(statusPanels,
                      {[this](const QString &key, const QString &t) { panels[key] = t; },
                       [this](const QString &key, bool v) { visible[key] = v; }});
        // kPanelBatch and kPanelMessage are not seeded; the tests that read them set them first.
        for (const QString &key : {kPanelScreen, kPanelGeo, kPanelImage, kPanelValue, kPanelNotify})
            panels[key] = text("old");
    }
    void TearDown() override { seams.reset(); }

    // The expected texts show the queries receive the point as 10 and 20: lon is 10 + 0.5 = 10.5
    // and lat is 2.0 - 1.005, about 0.995, which shows as "10.50, 1.00"; column and row are 20 and
    // 40; the value 123.456 shows as "123.46".
    PointQueries answering(bool geo, bool coords, bool value) {
        return {[geo](int x, int y, double &lat, double &lon) {
                    lat = y / 10.0 - 1.005;
                    lon = x + 0.5;
                    return geo;
                },
                [coords](int x, int y, int &column, int &row) {
                    column = x * 2;
                    row = y * 2;
                    return coords;
                },
                [value](int, int, double &v) {
                    v = 123.456;
                    return value;
                }};
    }

    // Replaces the panel routines for the fixture's life; TearDown resets it.
    SeamScope seams;
    // Last text written per panel key.
    QMap<QString, QString> panels;
    // Last visibility set per panel key.
    QMap<QString, bool> visible;
    // Gathers the messages reported while the fixture lives.
    MessageRecorder recorder;
};

// Each window type fills a fixed set of panels: "Image" fills all four, "Map" only screen and geo,
// "Bitmap" and "Erdas" all but the value, "Text" only the screen. Lowercase "image" matches no
// type. A query that fails empties its panel rather than leaving it "old".
TEST_F(StatusBar, CoordinatesByWindowType) {
    const struct {
        const char *type;
        bool geo, coords, value;
        const char *screen, *geoText, *imageText, *valueText;
    } cases[] = {
        {"Image", true, true, true, "10.5, 20.25", "10.50, 1.00", "20, 40", "123.46"},
        {"Image", false, true, true, "10.5, 20.25", "", "20, 40", "123.46"},
        {"Image", true, false, false, "10.5, 20.25", "10.50, 1.00", "", ""},
        {"Map", true, true, true, "10.5, 20.25", "10.50, 1.00", "old", "old"},
        {"Bitmap", true, true, true, "10.5, 20.25", "10.50, 1.00", "20, 40", "old"},
        {"Erdas", true, true, true, "10.5, 20.25", "10.50, 1.00", "20, 40", "old"},
        {"Text", true, true, true, "10.5, 20.25", "old", "old", "old"},
        {"image", true, true, true, "10.5, 20.25", "old", "old", "old"},
    };
    for (const auto &c : cases) {
        // Called by hand so each case starts from "old" panels and a fresh seam; TearDown below
        // undoes it before the next case.
        SetUp();
        StatusCoordinates(10.5f, 20.25f, text(c.type), answering(c.geo, c.coords, c.value));
        EXPECT_EQ(panels[kPanelScreen], text(c.screen)) << c.type;
        EXPECT_EQ(panels[kPanelGeo], text(c.geoText)) << c.type;
        EXPECT_EQ(panels[kPanelImage], text(c.imageText)) << c.type;
        EXPECT_EQ(panels[kPanelValue], text(c.valueText)) << c.type;
        TearDown();
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// 40000 does not fit in a signed 16-bit value. The screen panel still shows the point, the geo
// panel is left as it was, and one message names the routine.
TEST_F(StatusBar, PointsBeyondSixteenBitsAreReported) {
    StatusCoordinates(40000.f, 1.f, text("Image"), answering(true, true, true));
    EXPECT_EQ(panels[kPanelScreen], text("40000, 1"));
    EXPECT_EQ(panels[kPanelGeo], text("old"));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Status.StatusCoordinates")));
}

// Names are matched without regard to case, so "nairobi" picks up both Nairobi (12.5) and NAIROBI
// (7). Entries are joined with " ,". A name not found, or a count of 0 or less, shows the name
// alone, and an empty selection shows "(none)".
TEST_F(StatusBar, FeatureSelectionWithValues) {
    const QStringList names = {text("Nairobi"), text("Mombasa"), text("NAIROBI")};
    const QList<float> values = {12.5f, 3.0f, 7.0f};
    const struct {
        const char *selection;
        qint16 count;
        const char *shown;
    } cases[] = {
        {"", 3, "(none)"},
        {"Mombasa", 3, "Mombasa=3"},
        {"nairobi,Mombasa", 3, "nairobi=12.5=7 ,Mombasa=3"},
        {"Kisumu", 3, "Kisumu"},
        {"Mombasa", 0, "Mombasa"},
        {"a, b", -1, "a ,b"},
    };
    for (const auto &c : cases) {
        StatusFeature(text(c.selection), names, values, c.count);
        EXPECT_EQ(panels[kPanelNotify], text(c.shown)) << c.selection;
    }
}

// ClearNotify empties the notify panel. ClearStatusPanels empties all six panels and hides the
// batch panel while BatchMode holds its starting value.
TEST_F(StatusBar, NotifyAndClearing) {
    SetNotify(text("Click the first corner"));
    EXPECT_EQ(panels[kPanelNotify], text("Click the first corner"));
    ClearNotify();
    EXPECT_EQ(panels[kPanelNotify], QString());
    panels[kPanelBatch] = text("Recording");
    visible[kPanelBatch] = true;
    ClearStatusPanels();
    for (const QString &key : {kPanelScreen, kPanelGeo, kPanelImage, kPanelValue, kPanelNotify, kPanelBatch})
        EXPECT_EQ(panels[key], QString()) << key.toStdString();
    EXPECT_FALSE(visible[kPanelBatch]);
}

// Only recording, playing and debugging keep the batch panel's text and visibility; idle and
// halted clear it like the others.
TEST_F(StatusBar, ClearingKeepsTheBatchPanelWhileABatchGoesOn) {
    const struct {
        qint16 mode;
        bool kept;
    } cases[] = {{kBatchIdle, false},
                 {kBatchRecording, true},
                 {kBatchPlaying, true},
                 {kBatchDebugging, true},
                 {kBatchHalted, false}};
    for (const auto &c : cases) {
        // Restores BatchMode at the end of each pass, so no mode leaks into the next case or test.
        const QScopedValueRollback mode(BatchMode, c.mode);
        panels[kPanelBatch] = text("Recording");
        visible[kPanelBatch] = true;
        panels[kPanelScreen] = text("old");
        ClearStatusPanels();
        EXPECT_EQ(panels[kPanelScreen], QString()) << c.mode;
        EXPECT_EQ(panels[kPanelBatch], c.kept ? text("Recording") : QString()) << c.mode;
        EXPECT_EQ(visible[kPanelBatch], c.kept) << c.mode;
    }
}

// The status line's messages, set and cleared each by what it tells of:
// the closing text stands over the waiting text, which stands over the
// busy text; clearing one gives the line back to the next one set.
TEST_F(StatusBar, TheClosingTextStandsOverTheWaitingAndBusyTexts) {
    const QString busy = text("Busy: wait for Batch Play to finish, or press Stop");
    const QString waiting = text("Waiting for a.img, in use by another command");
    const QString closing = text("Closing: the program ends once Batch Play has finished, or press Stop");
    const struct {
        StatusMessage kind;
        QString text;
        QString shown;
    } steps[] = {
        {StatusMessage::Busy, busy, busy},
        {StatusMessage::Closing, closing, closing},
        {StatusMessage::Waiting, waiting, closing},
        {StatusMessage::Closing, QString(), waiting},
        {StatusMessage::Closing, closing, closing},
        {StatusMessage::Waiting, QString(), closing},
        {StatusMessage::Busy, QString(), closing},
        {StatusMessage::Closing, QString(), QString()},
    };
    for (const auto &step : steps) {
        SetStatusMessage(step.kind, step.text);
        // The line shows the highest-ranked kind that still has text. Step four clears Closing,
        // and the Waiting text set in step three shows.
        EXPECT_EQ(StatusMessageText(), step.shown);
        EXPECT_EQ(panels[kPanelMessage], step.shown);
        // Each kind keeps its own text whichever one is shown.
        EXPECT_EQ(StatusMessageText(step.kind), step.text);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
