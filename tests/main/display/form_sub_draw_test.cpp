// The drawing commands of a child window on a white picture: points,
// lines, regions, boxes, flood fills and text, as the executor runs them
// from their parameter texts, and their replay.
#include "core/draw_styles.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display_fixture.h"

#include "core/parameters.h"
#include "core/status_panels.h"
#include "pixel_colours.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDarkGreen = 0xFF008000;  // palette colour 2

// Pixels of `colour` in the rectangle from (x1, y1) to (x2, y2), both included.
int count(const QImage &image, QRgb colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = std::max(0, y1); y <= std::min(image.height() - 1, y2); ++y)
        for (int x = std::max(0, x1); x <= std::min(image.width() - 1, x2); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

int count(const QImage &image, QRgb colour) { return count(image, colour, 0, 0, image.width(), image.height()); }

// The smallest rectangle holding every pixel that is not white.
QRect drawnArea(const QImage &image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite) area = area.united(QRect(x, y, 1, 1));
    return area;
}

class Drawing : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Preferences.ShowLegends = QStringLiteral("N");
        Preferences.SubWinX1 = Preferences.SubWinY1 = Preferences.SubWinX2 = Preferences.SubWinY2 = 0;
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        seams_.replace(statusPanels,
                       {[this](const QString &key, const QString &text) {
                            if (key == kPanelNotify) notify_ = text;
                        },
                        [](const QString &, bool) {}});
        form_ = new FormSub(&host_);
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form_);
        form_->SetClientSize(QSize(400, 300));
        form_->ChangeWindowID(1);
        form_->show();
        area_->setActiveSubWindow(form_);
        QCoreApplication::processEvents();
        run(QStringLiteral("File New Bitmap"));
        ASSERT_EQ(form_->MapBox()->size(), QSize(400, 300));
    }
    void TearDown() override {
        seams_.reset();
        delete form_;
        area_.reset();
    }

    void run(const QString &name, const QString &parameters = QString()) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form_->LabelBox(CommandCallOf(name, parameters));
    }

    const QImage &picture() { return form_->MapBox()->Picture(); }

    // An empty list and a white picture.
    void clear() {
        form_->commandList().ListFunctions.clear();
        form_->MapBox()->Cls();
    }

    RecordingHost host_;
    ShownMessages shown_;
    std::unique_ptr<QMdiArea> area_;
    FormSub *form_ = nullptr;
    QString notify_;
};

TEST_F(Drawing, WideLineGoesThroughAllItsPoints) {
    // Colour 4, style 6 (solid, 3 pixels) through (10,10), (50,10), (50,50).
    run(QStringLiteral("Draw Line"), QStringLiteral("4,6,10,10,50,10,50,50"));
    EXPECT_TRUE(shown_.list.isEmpty());
    EXPECT_EQ(count(picture(), kDarkRed, 10, 9, 50, 11), 41 * 3);
    EXPECT_EQ(count(picture(), kDarkRed, 49, 10, 51, 50), 41 * 3);
    EXPECT_EQ(count(picture(), kDarkRed, 0, 0, 399, 7), 0);
    EXPECT_EQ(count(picture(), kDarkRed, 53, 0, 399, 299), 0);
    EXPECT_EQ(count(picture(), kDarkRed, 0, 53, 399, 299), 0);
    EXPECT_EQ(count(picture(), kDarkRed, 12, 13, 47, 50), 0);  // no segment back to the start
    // The box's pen is as it was.
    EXPECT_EQ(form_->MapBox()->pen().DrawWidth, 1);
    EXPECT_EQ(form_->MapBox()->pen().DrawStyle, 0);
    EXPECT_EQ(form_->commandList().ListFunctions.size(), 2);
}

TEST_F(Drawing, RegionClosesBackToItsFirstPoint) {
    run(QStringLiteral("Draw Region"), QStringLiteral("0,0,10,10,100,10,100,100"));
    EXPECT_EQ(count(picture(), kBlack, 10, 10, 100, 10), 91);
    EXPECT_EQ(count(picture(), kBlack, 100, 10, 100, 100), 91);
    // The closing diagonal from (100,100) to (10,10).
    for (int k = 10; k <= 100; k += 15) EXPECT_EQ(picture().pixel(k, k), kBlack) << k;
    EXPECT_EQ(form_->drawing().RegionFirstX, QStringLiteral("10"));
}

TEST_F(Drawing, PointsSkipAPairWithoutX) {
    // Colour 9, size 10, symbol 5 (filled square); the second pair has no x.
    run(QStringLiteral("Draw Point"), QStringLiteral("9,10,5,100,100,,200,300,150"));
    EXPECT_EQ(picture().pixel(100, 100), kBlue);
    EXPECT_EQ(picture().pixel(300, 150), kBlue);
    EXPECT_EQ(count(picture(), kBlue, 0, 190, 399, 210), 0);
    EXPECT_EQ(count(picture(), kBlue, 0, 0, 90, 299), 0);
    EXPECT_EQ(form_->drawing().AnchorX, QStringLiteral("100"));
}

TEST_F(Drawing, BoxFillStyleDecidesTheInside) {
    const struct {
        qint16 fillStyle;
        int inside;  // blue pixels inside the outline
    } cases[] = {{kFillTransparent, 0}, {kFillSolid, 59 * 39}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fillStyle);
        clear();
        // Line colour 2, style 0, fill colour 9.
        run(QStringLiteral("Draw Box"), QStringLiteral("2,0,9,%1,20,30,80,70").arg(c.fillStyle));
        EXPECT_EQ(count(picture(), kDarkGreen), 2 * 61 + 2 * 39);
        EXPECT_EQ(count(picture(), kBlue, 21, 31, 79, 69), c.inside);
        EXPECT_EQ(count(picture(), kBlue), c.inside);
        EXPECT_EQ(form_->MapBox()->pen().FillStyle, kFillTransparent);
    }
    // A hatch leaves part of the inside white.
    clear();
    run(QStringLiteral("Draw Box"), QStringLiteral("2,0,9,2,20,30,80,70"));
    const int hatched = count(picture(), kBlue, 21, 31, 79, 69);
    EXPECT_GT(hatched, 0);
    EXPECT_LT(hatched, 59 * 39);
}

TEST_F(Drawing, FillStopsAtTheBorderColour) {
    run(QStringLiteral("Draw Box"), QStringLiteral("0,0,0,1,20,30,80,70"));
    // A dark red line across the inside and one outside: no border.
    run(QStringLiteral("Draw Line"), QStringLiteral("4,0,21,50,79,50"));
    run(QStringLiteral("Draw Line"), QStringLiteral("4,0,100,50,150,50"));
    // Border colour 0 (black), fill colour 9, solid.
    run(QStringLiteral("Draw Fill"), QStringLiteral("0,9,0,30.5,40.5"));
    EXPECT_EQ(count(picture(), kBlue), 59 * 39);
    EXPECT_EQ(count(picture(), kBlue, 21, 31, 79, 69), 59 * 39);
    EXPECT_EQ(count(picture(), kDarkRed), 51);
    EXPECT_EQ(count(picture(), kBlack), 2 * 61 + 2 * 39);
    // The fill settings are put back.
    EXPECT_EQ(form_->MapBox()->pen().FillStyle, kFillTransparent);
    EXPECT_EQ(form_->MapBox()->pen().FillColor, QColor(Qt::black));
}

TEST_F(Drawing, FillPointRoundsHalvesToEven) {
    // A one-pixel-wide pocket at x 21 between black columns 20 and 22: 21.5
    // rounds to 22 (on the border: nothing), 20.5 to 20 (border too), 20.6
    // to 21 (the pocket).
    run(QStringLiteral("Draw Line"), QStringLiteral("0,0,20,0,20,299"));
    run(QStringLiteral("Draw Line"), QStringLiteral("0,0,22,0,22,299"));
    for (const char *x : {"21.5", "20.5"}) {
        run(QStringLiteral("Draw Fill"), QStringLiteral("0,9,0,%1,10").arg(QLatin1String(x)));
        EXPECT_EQ(count(picture(), kBlue), 0) << x;
    }
    run(QStringLiteral("Draw Fill"), QStringLiteral("0,9,0,20.6,10"));
    EXPECT_EQ(count(picture(), kBlue), 300);
}

// Where "Draw Text" puts its text in the 400 x 300 picture.
TEST_F(Drawing, TextPlacement) {
    const QString font = QStringLiteral("DejaVu Sans/12/NoStrikeThru/NoUnderline/NoItalic/NoBold/");
    const QString string = QStringLiteral("Veldra");
    // The text's whole extent in that font.
    form_->annotations().SetDrawFont(*form_->MapBox(), font, 0);
    const int w = int(roundHalfEven(form_->MapBox()->TextWidth(string)));
    const double height = form_->MapBox()->TextHeight(string);
    const int h = int(roundHalfEven(height));
    form_->annotations().RestoreDrawFont();
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 10);
    const struct {
        const char *x, *y;
        int left, top;
    } cases[] = {
        {"50%", "BOTTOM", 200 - w / 2, 300 - h},
        {"20%", "10%", 80 - w / 2, 30 - h / 2},
        {"10", "TOP", 0, 0},  // one keyword: the plain number reads as 0
        {"900", "900", 400 - w, 300 - h},
        {"-30", "-5", 0, 0},
        {"center", "center", (400 - w) / 2, (300 - h) / 2},
        {"RIGHT", "top", 400 - w, 0},
        {"left", "17", 0, 0},
        {"120", "80", 120, 80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y);
        clear();
        run(QStringLiteral("Draw Text"),
            font + QStringLiteral(",9,") + string + u',' + QLatin1String(c.x) + u',' + QLatin1String(c.y));
        EXPECT_TRUE(shown_.list.isEmpty());
        // The print position went to the next line below the text.
        EXPECT_DOUBLE_EQ(form_->MapBox()->pen().CurrentY, c.top + height);
        const QRect drawn = drawnArea(picture());
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_GE(drawn.left(), c.left);
        EXPECT_LE(drawn.left(), c.left + 3);
        EXPECT_GE(drawn.top(), c.top);
        EXPECT_LE(drawn.bottom(), c.top + h);
        EXPECT_LE(drawn.right(), c.left + w + 1);
        EXPECT_GT(count(picture(), kBlue), 0);
    }
}

TEST_F(Drawing, TextFontIsPutBackAfterTheText) {
    const QFont before = form_->MapBox()->font();
    const QColor colour = form_->MapBox()->pen().ForeColor;
    run(QStringLiteral("Draw Text"), QStringLiteral("DejaVu Sans/20/NoStrikeThru/NoUnderline/NoItalic/Bold/,4,A,5,5"));
    EXPECT_EQ(form_->MapBox()->font(), before);
    EXPECT_EQ(form_->MapBox()->pen().ForeColor, colour);
    EXPECT_GT(count(picture(), kDarkRed), 0);
}

TEST_F(Drawing, SetDrawFontAppliesADescriptionAndRestoreDrawFontUndoesIt) {
    PictureBox &box = *form_->MapBox();
    const QFont before = box.font();
    form_->annotations().SetDrawFont(box, QString(), 4);  // empty: nothing changes, not even the colour
    EXPECT_EQ(box.font(), before);
    EXPECT_EQ(box.pen().ForeColor, QColor(Qt::black));
    form_->annotations().SetDrawFont(box, QStringLiteral("MS Sans Serif/14/StrikeThru/Underline/Italic/Bold/"), 4);
    EXPECT_EQ(box.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(box.font().pointSize(), 14);
    EXPECT_TRUE(box.font().strikeOut());
    EXPECT_TRUE(box.font().underline());
    EXPECT_TRUE(box.font().italic());
    EXPECT_TRUE(box.font().bold());
    EXPECT_EQ(box.pen().ForeColor, QColor(kDarkRed));
    form_->annotations().RestoreDrawFont();
    EXPECT_EQ(box.font(), before);
    EXPECT_EQ(box.pen().ForeColor, QColor(Qt::black));
}

TEST_F(Drawing, TooFewCoordinatesSetTheMouseTool) {
    const struct {
        const char *command;
        const char *parameters;
        qint16 mode;
        qint16 prompt;
    } cases[] = {
        {"Draw Line", "4,6,10,10,50", 4, 8809},
        {"Draw Region", "4,6,10,10,50", 6, 8805},
        {"Draw Box", "0,0,9,0,1,2,3", 8, 8803},
        {"Draw Text", ",0,abc,5", 11, 8807},
        {"Draw Fill", "0,9,0,5", 13, 8808},
        {"Draw Point", "4,10,1", 2, 8800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        form_->mouse().ResetMouseMode();
        notify_.clear();
        run(QString::fromLatin1(c.command), QString::fromLatin1(c.parameters));
        EXPECT_EQ(form_->drawing().MouseMode, c.mode);
        EXPECT_EQ(notify_, GetText(c.prompt));
        EXPECT_EQ(count(picture(), kWhite), 400 * 300);
    }
    // With another tool active "Draw Point" only shows its prompt.
    form_->mouse().SetMouseTool(8803, 8, true);
    notify_.clear();
    run(QStringLiteral("Draw Point"), QStringLiteral("4,10,1"));
    EXPECT_EQ(form_->drawing().MouseMode, 8);
    EXPECT_EQ(notify_, GetText(8800));
}

TEST_F(Drawing, EmptyCoordinatesDrawAtTheLastOnes) {
    run(QStringLiteral("Draw Box"), QStringLiteral("0,0,9,1,10,10,30,30"));
    clear();
    form_->annotations().DrawBox(QString());
    EXPECT_EQ(picture().pixel(10, 10), kBlack);
    EXPECT_EQ(picture().pixel(30, 30), kBlack);
}

// A replay draws the same picture, pixel for pixel.
TEST_F(Drawing, ReplayGivesTheSamePicture) {
    run(QStringLiteral("Draw Box"), QStringLiteral("0,7,9,3,20,30,180,170"));
    run(QStringLiteral("Draw Fill"), QStringLiteral("0,12,0,100,100"));
    run(QStringLiteral("Draw Line"), QStringLiteral("4,6,10,10,50,10,50,50"));
    run(QStringLiteral("Draw Region"), QStringLiteral("2,1,200,200,300,200,250,280"));
    run(QStringLiteral("Draw Point"), QStringLiteral("5,9,2,300,40,320,60"));
    run(QStringLiteral("Draw Text"),
        QStringLiteral("DejaVu Sans/10/NoStrikeThru/NoUnderline/NoItalic/NoBold/,1,Hello,50%,BOTTOM"));
    const QImage before = picture().copy();
    ASSERT_EQ(form_->commandList().ListFunctions.size(), 7);
    // Another size and back replays the whole list.
    form_->SetClientSize(QSize(300, 200));
    QCoreApplication::processEvents();
    EXPECT_NE(picture().size(), before.size());
    form_->SetClientSize(QSize(400, 300));
    QCoreApplication::processEvents();
    ASSERT_EQ(picture().size(), before.size());
    EXPECT_TRUE(picture() == before);
    EXPECT_TRUE(shown_.list.isEmpty());
}

// "Draw Labels": the values of a data field at the centres of their
// features, or the engine's feature names without a data table.
TEST_F(Drawing, LabelsWriteValuesAtTheirFeatures) {
    // Four unit squares in a row, two units apart.
    QByteArray bna;
    for (int k = 0; k < 4; ++k) {
        const QByteArray x0 = QByteArray::number(2 * k), x1 = QByteArray::number(2 * k + 1);
        bna += "\"" + QByteArray(1, char('A' + k)) + "\",\"\",5\r\n" + x0 + ",0\r\n" + x1 + ",0\r\n" + x1 + ",1\r\n" +
               x0 + ",1\r\n" + x0 + ",0\r\n";
    }
    const QString map = writeFile(QStringLiteral("squares.bna"), bna);
    // C has no value; Z is no feature of the map.
    const QString data = writeFile(QStringLiteral("values.csv"), "NAME,VAL\r\nA,10\r\nB,30\r\nC,\r\nD,100\r\nZ,5\r\n");
    run(QStringLiteral("File Open Map"), map + QStringLiteral(",0,0,15,1,,,"));
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QImage before = picture().copy();
    const QFont font = form_->MapBox()->font();

    run(QStringLiteral("Draw Labels"),
        map + u',' + data + QStringLiteral(",VAL,DejaVu Sans/10/NoStrikeThru/NoUnderline/NoItalic/NoBold/,9"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(form_->MapBox()->font(), font);
    // Blue text near the centres of A, B and D, none near C, none elsewhere.
    QList<QRect> near;
    for (const char *feature : {"A", "B", "C", "D"}) {
        qint16 x = 0, y = 0;
        ASSERT_NE(MVD5(GetFileFeatureCenter)(map.toUtf8().constData(), feature, &x, &y), 0) << feature;
        near.append(QRect(x - 20, y - 10, 41, 21));
    }
    EXPECT_GT(count(picture(), kBlue, near[0].left(), near[0].top(), near[0].right(), near[0].bottom()), 0);
    EXPECT_GT(count(picture(), kBlue, near[1].left(), near[1].top(), near[1].right(), near[1].bottom()), 0);
    EXPECT_EQ(count(picture(), kBlue, near[2].left(), near[2].top(), near[2].right(), near[2].bottom()), 0);
    EXPECT_GT(count(picture(), kBlue, near[3].left(), near[3].top(), near[3].right(), near[3].bottom()), 0);
    int inBoxes = 0;
    for (const QRect &r : near) inBoxes += count(picture(), kBlue, r.left(), r.top(), r.right(), r.bottom());
    EXPECT_EQ(count(picture(), kBlue), inBoxes);

    // Without a data table the engine writes the feature names.
    clear();
    run(QStringLiteral("File Open Map"), map + QStringLiteral(",0,0,15,1,,,"));
    ASSERT_TRUE(picture() == before);
    run(QStringLiteral("Draw Labels"), map + QStringLiteral(",,,,0"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_FALSE(picture() == before);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
