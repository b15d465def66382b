/*
 * Tests the status-line routines against recorded panel text. StatusCoordinates fills the screen,
 * geographic, image and value panels according to the window type. StatusFeature writes the
 * selected features into the notify panel, and ClearStatusPanels, SetNotify and ClearNotify clear
 * or set panels. The fixture routes statusPanels to lambdas that store each panel's last text and
 * visibility, and answers every point query with fixed numbers, so each expectation is a known
 * formatted string. Every panel is seeded with "old" first, so a panel the code never touched
 * still reads "old".
 */
#include "core/language.h"
#include "core/status_panels.h"

#include "shell_test_support.h"

#include <QHash>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Holds the last text and visibility per panel key; reading an absent key through operator[]
// yields an empty string or false.
struct PanelRecorder {
    QHash<QString, QString> texts;
    QHash<QString, bool> shown;
};

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageOffset = 0;
        // Both panel setters write into `panels`; the replacement stays in force until TearDown
        // resets seams_.
        seams_.replace(statusPanels,
                       {[this](const QString &key, const QString &text) { panels.texts[key] = text; },
                        [this](const QString &key, bool on) { panels.shown[key] = on; }});
        // Records every point asked for and always returns latitude 12.345 and longitude -1.5, but
        // reports success only while `geo` is nonzero.
        queries.latLong = [this](int x, int y, double &lat, double &lon) {
            asked.append(QPoint(x, y));
            lat = 12.345;
            lon = -1.5;
            return geo != 0;
        };
        queries.imageCoords = [](int, int, int &column, int &row) {
            column = 120;
            row = 7;
            return true;
        };
        queries.imageValue = [](int, int, double &value) {
            value = 0.456;
            return true;
        };
        // The "old" seed tells an untouched panel from one that was written or emptied.
        for (const char *key : {"screen", "image", "geo", "value", "notify", "batch"})
            panels.texts[QString::fromLatin1(key)] = QStringLiteral("old");
    }
    void TearDown() override { seams_.reset(); }
    PanelRecorder panels;
    PointQueries queries;
    QList<QPoint> asked;
    int geo = 1;

private:
    SeamScope seams_;
};

// Traced: longitude -1.5 gives "-1.50" and latitude 12.345 gives "12.35", both with two decimals
// and longitude first. The value 0.456 gives "0.46". The screen point keeps its own decimals, and
// the query gets (10, 20).
TEST_F(StatusTest, ImageWindowFillsAllFourCoordinatePanels) {
    StatusCoordinates(10.75f, 20.5f, QStringLiteral("Image"), queries);
    EXPECT_EQ(panels.texts["screen"], QStringLiteral("10.75, 20.5"));
    EXPECT_EQ(panels.texts["geo"], QStringLiteral("-1.50, 12.35"));  // longitude, then latitude
    EXPECT_EQ(panels.texts["image"], QStringLiteral("120, 7"));
    EXPECT_EQ(panels.texts["value"], QStringLiteral("0.46"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QPoint(10, 20));  // rounded down
}

TEST_F(StatusTest, MapWindowKeepsImageAndValuePanels) {
    StatusCoordinates(3, 4, QStringLiteral("Map"), queries);
    EXPECT_EQ(panels.texts["screen"], QStringLiteral("3, 4"));
    EXPECT_EQ(panels.texts["geo"], QStringLiteral("-1.50, 12.35"));
    EXPECT_EQ(panels.texts["image"], QStringLiteral("old"));
    EXPECT_EQ(panels.texts["value"], QStringLiteral("old"));
}

// Only "Image" and "Map" reach the geographic query; "Text" leaves `asked` empty.
TEST_F(StatusTest, TextWindowChangesOnlyTheScreenPanel) {
    StatusCoordinates(3, 4, QStringLiteral("Text"), queries);
    EXPECT_EQ(panels.texts["screen"], QStringLiteral("3, 4"));
    EXPECT_EQ(panels.texts["geo"], QStringLiteral("old"));
    EXPECT_TRUE(asked.isEmpty());
    StatusCoordinates(3, 4, QStringLiteral("image"), queries);  // types compare exactly
    EXPECT_EQ(panels.texts["geo"], QStringLiteral("old"));
}

// With geo = 0 the geographic panel is set empty rather than left "old", while the image and value
// queries still fill theirs.
TEST_F(StatusTest, NoGeographicAnswerEmptiesOnlyGeo) {
    geo = 0;
    StatusCoordinates(1, 2, QStringLiteral("Image"), queries);
    EXPECT_EQ(panels.texts["geo"], QString());
    EXPECT_EQ(panels.texts["image"], QStringLiteral("120, 7"));
    EXPECT_EQ(panels.texts["value"], QStringLiteral("0.46"));
}

// 40000 exceeds the qint16 maximum of 32767, so one message box names the routine and the image
// panel is never written.
TEST_F(StatusTest, PointBeyondSixteenBitsIsReported) {
    BoxRecorder boxes;
    StatusCoordinates(40000.0f, 2, QStringLiteral("Image"), queries);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Status.StatusCoordinates")));
    EXPECT_EQ(panels.texts["image"], QStringLiteral("old"));
}

// Traced: an empty selection gives "(none)". Selected names get "=value" and are joined by " ,".
// "Mopti" matches both "MOPTI" and "mopti" regardless of case, so both values follow it. An absent
// name stands alone, and a count of 0 drops every value.
TEST_F(StatusTest, SelectedFeaturesWithTheirValues) {
    const QStringList names{
        QStringLiteral("Kayes"), QStringLiteral("MOPTI"), QStringLiteral("Gao"), QStringLiteral("mopti")};
    const QList<float> values{12.5f, 3.0f, 7.0f, 4.0f};
    const struct {
        const char *selection;
        qint16 count;
        const char *shown;
    } cases[] = {
        {"", 4, "(none)"},
        {"Kayes,Gao", 4, "Kayes=12.5 ,Gao=7"},
        {"Mopti", 4, "Mopti=3=4"},       // stands twice in the table
        {"Segou", 4, "Segou"},           // no data entry
        {"Kayes,Gao", 0, "Kayes ,Gao"},  // no data loaded
    };
    for (const auto &c : cases) {
        StatusFeature(QString::fromLatin1(c.selection), names, values, c.count);
        EXPECT_EQ(panels.texts["notify"], QString::fromLatin1(c.shown)) << c.selection;
    }
}

// The batch panel is marked shown first, so its hiding can only come from ClearStatusPanels.
TEST_F(StatusTest, ClearingHidesTheBatchPanel) {
    panels.texts["batch"] = QStringLiteral("Recording");
    panels.shown["batch"] = true;
    ClearStatusPanels();
    for (const char *key : {"screen", "image", "geo", "value", "notify", "batch"})
        EXPECT_EQ(panels.texts[QString::fromLatin1(key)], QString()) << key;
    EXPECT_FALSE(panels.shown["batch"]);
    SetNotify(QStringLiteral("Click the first corner"));
    EXPECT_EQ(panels.texts["notify"], QStringLiteral("Click the first corner"));
    ClearNotify();
    EXPECT_EQ(panels.texts["notify"], QString());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
