/*
 * Tests GetOptionsParameters, which takes a command call (a name plus comma-separated parameter
 * text) and spreads its fields over the program's shared parameter variables. SetUp clears the
 * recorded reports and the not-implemented counter, turns off batch mode and any open project, and
 * marks every variable, so each test starts from one known state. The split helper builds the call
 * and runs the split; each test then reads the shared variables and the report recorder. Cases
 * cover rounding of whole numbers, overflow, fields read only in some states, names with no fields
 * or unknown names, and a binding that redirects one variable.
 */
#include "commands/split_params.h"

#include "commands/current_command.h"
#include "commands/parameter_lookup.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "report_recorder.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The program's own parameter variables, each set to a value that no split
// below gives, so that an unchanged variable shows.
void markVariables() {
    ImgName = "old.img";
    DifName = "old";
    ClrName = "old.clr";
    ImgX1 = ImgY1 = ImgX2 = ImgY2 = "9";
    DatName = "d";
    DatField = "f";
    DatColors = "c";
    DrawCoords = "stale";
    for (qint16 *n : {&MapLineColor,
                      &MapLineStyle,
                      &MapFillColor,
                      &MapFillStyle,
                      &LineColor,
                      &LineStyle,
                      &PointColor,
                      &PointSize,
                      &PointStyle,
                      &WindowSelect,
                      &BmpX1,
                      &BmpY1,
                      &BmpX2,
                      &BmpY2,
                      &PrintWidth})
        *n = 9;
    BmpCompress = 9;
    BmpGeoX1 = BmpGeoY1 = BmpGeoX2 = BmpGeoY2 = 9;
}

class Split : public ::testing::Test {
protected:
    void SetUp() override {
        reports().clear();
        notImplementedCalls() = 0;
        BatchMode = 0;
        ProjectOpen = false;
        markVariables();
    }
    // Both texts go in as Latin-1, and CommandCallOf joins them into the call that the split
    // reads.
    void split(const char *name, const char *parameters) {
        GetOptionsParameters(CommandCallOf(QString::fromLatin1(name), QString::fromLatin1(parameters)));
    }
};

}  // namespace

// Fields 1 and 2 set LineColor and LineStyle, and the rest are kept as coordinate text in whole
// pairs. "10,20,30" keeps only "10,20". An empty field in the first pair leaves nothing. In
// "1.5,-2,3,,5,6" the broken pair "3," ends the run, so "1.5,-2" stays exactly as written.
TEST_F(Split, DrawLineCoordinates) {
    struct Case {
        const char *parameters;
        const char *coords;
    } cases[] = {
        {"3,0,10,20,30,40", "10,20,30,40"},
        {"3,0,10,20,30", "10,20"},
        {"3,0,,20,30,40", ""},
        {"3,0", ""},
        {"3,0,1.5,-2,3,,5,6", "1.5,-2"},
    };
    for (const auto &c : cases) {
        split("Draw Line", c.parameters);
        EXPECT_EQ(LineColor, 3);
        EXPECT_EQ(LineStyle, 0);
        EXPECT_EQ(DrawCoords, QString::fromLatin1(c.coords)) << c.parameters;
    }
    EXPECT_TRUE(reports().empty());
}

// PrintWidth is read by skipping leading blanks and taking the leading number: " 12abc" gives 12.
// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), an empty field gives 0, and 32767 is
// the largest value that fits.
TEST_F(Split, WholeNumberFieldsTakeTheLeadingNumberHalvesToEven) {
    struct Case {
        const char *field;
        int16_t value;
    } cases[] = {{" 12abc", 12}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"-7", -7}, {"32767", 32767}};
    for (const auto &c : cases) {
        split("File Print Current Window", c.field);
        EXPECT_EQ(PrintWidth, c.value) << c.field;
    }
    EXPECT_TRUE(reports().empty());
}

// -32769 is one below the 16-bit range and falls in the third field, MapLineStyle. One "Overflow"
// report follows, and that field and every later one keep their marked values (9 and "d").
TEST_F(Split, OverflowIsReportedAndLaterFieldsKeepTheirValues) {
    split("File Open Map", "m.bna,3,-32769,5,6,data.csv");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "Params.GetOptionsParameters");
    EXPECT_EQ(reports()[0].message, "Overflow");
    EXPECT_EQ(MapName, "m.bna");
    EXPECT_EQ(MapLineColor, 3);
    EXPECT_EQ(MapLineStyle, 9);
    EXPECT_EQ(DatName, "d");

    reports().clear();
    // 256 is refused for BmpCompress, so that field holds a narrower range than the 16-bit fields.
    split("File Save Bitmap", "b.jpg,256");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(BmpName, "b.jpg");
    EXPECT_EQ(BmpCompress, 9);
}

// Fields that are absent, as opposed to overflowing, are reset to 0 or empty text rather than left
// marked.
TEST_F(Split, MissingFieldsGiveZeroAndEmptyText) {
    split("File Open Map", "m.bna,3");
    EXPECT_EQ(MapLineStyle, 0);
    EXPECT_EQ(DatName, "");
    EXPECT_EQ(DatField, "");
    EXPECT_EQ(DatColors, "");
}

// The four image-window fields are read only at BatchMode 2 or 8 or with a project open. At modes
// 0, 1 and 4 with no project they keep "9". The empty second field still clears DifName in every
// case.
TEST_F(Split, ImageWindowOnlyWhileABatchRunsOrAProjectIsOpen) {
    struct Case {
        int16_t mode;
        bool project;
        bool read;
    } cases[] = {
        {0, false, false}, {1, false, false}, {4, false, false}, {2, false, true}, {8, false, true}, {0, true, true}};
    for (const auto &c : cases) {
        ImgX1 = "9";
        BatchMode = c.mode;
        ProjectOpen = c.project;
        split("File Open Image", "a.img,,c.clr,1,2,3,4");
        EXPECT_EQ(ImgName, "a.img");
        EXPECT_EQ(DifName, "");
        EXPECT_EQ(ImgX1, c.read ? "1" : "9") << c.mode << c.project;
        EXPECT_EQ(ImgY2, c.read ? "4" : "9");
    }
}

// After the name, four whole-number pixel fields are followed by four float fields, and "-1e3"
// shows that exponent notation is read.
TEST_F(Split, OpenBitmapHasNineFields) {
    split("File Open Bitmap", "b.bmp,1,2,3,4,100.5,200,-1e3,0.25");
    EXPECT_EQ(BmpX2, 3);
    EXPECT_FLOAT_EQ(BmpGeoX1, 100.5f);
    EXPECT_FLOAT_EQ(BmpGeoY1, 200.f);
    EXPECT_FLOAT_EQ(BmpGeoX2, -1000.f);
    EXPECT_FLOAT_EQ(BmpGeoY2, 0.25f);
}

// Retrieving an Idrisi image sets IdrName and also clears ImgName and ClrName.
TEST_F(Split, FileNamesCopiedOrCleared) {
    split("File Open ArcInfo Gen", "x.gen,1,2");
    EXPECT_EQ(MapName, "x.gen");
    split("File Retrieve Idrisi Image", "i.img");
    EXPECT_EQ(IdrName, "i.img");
    EXPECT_EQ(ImgName, "");
    EXPECT_EQ(ClrName, "");
}

// "yes" is stored as "Y", and the fields after the yes/no field become DrawCoords. Window Select
// trims " 3 " to 3. Unlike PrintWidth, an empty field there is reported and leaves the old value.
TEST_F(Split, YesNoAndDirectFields) {
    split("Draw Map Point", "m.bna,1,2,3,p,s,yes,5,6");
    EXPECT_EQ(MapAppend, "Y");
    EXPECT_EQ(DrawCoords, "5,6");
    split("Draw Map Point", "m.bna,1,2,3,p,s,N");
    EXPECT_EQ(MapAppend, "N");

    split("Window Select", " 3 ");
    EXPECT_EQ(WindowSelect, 3);
    EXPECT_TRUE(reports().empty());
    split("Window Select", "");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "Params.GetOptionsParameters");
    EXPECT_EQ(WindowSelect, 3);
}

// Project Init and View Zoom In accept fields silently, and File Open Data only counts a
// not-implemented call. Names are matched with case, so "file open image" is unknown: it is
// reported with no routine, and ImgName keeps its mark.
TEST_F(Split, NamesWithoutFieldsAndUnknownNames) {
    split("Project Init", "x");
    split("View Zoom In", "x");
    EXPECT_TRUE(reports().empty());
    split("File Open Data", "");
    EXPECT_EQ(notImplementedCalls(), 1);
    split("file open image", "z.img");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FALSE(reports()[0].hasRoutine);
    EXPECT_TRUE(reports()[0].message.endsWith("file open image"));
    EXPECT_EQ(ImgName, "old.img");
    split("File Run", "x");
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(Split, ABoundVariableStandsInForTheSharedOne) {
    QString own = "own";
    TxtName = "shared";
    {
        // While the guard lives, the split writes TxtName into own instead of the shared variable;
        // once the guard ends, writes go to the shared one again.
        const SeamGuard bound = veldra::commands::parameterBindings.replace({{"TxtName", &own}});
        split("File Open Text", "t.txt");
        EXPECT_EQ(own, "t.txt");
        EXPECT_EQ(TxtName, "shared");
    }
    split("File Open Text", "u.txt");
    EXPECT_EQ(own, "t.txt");
    EXPECT_EQ(TxtName, "u.txt");
}

TEST_F(Split, CoordinateFieldNumbersStayWithin16Bits) {
    // Coordinates starting at field 32767 give no result, while a start at 32766 gives an empty
    // string rather than a failure.
    EXPECT_FALSE(veldra::commands::coordPairsOf("1,2", 32767));
    EXPECT_EQ(veldra::commands::coordPairsOf("1,2", 32766), QString());
    // A drawn line whose coordinates run on past field 32766 is refused,
    // and its coordinates are not left from before.
    DrawCoords = "stale";
    // Fields 1 and 2 are colour and style, and the loop adds 32764 "1"s for fields 3 to 32766,
    // making 32766 fields in all.
    QStringList fields = {"3", "0"};
    for (int field = 3; field <= 32766; ++field) fields << "1";
    GetOptionsParameters(CommandCallOf("Draw Line", fields.join(',')));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "Params.GetOptionsParameters");
    EXPECT_EQ(reports()[0].message, "Overflow");
    EXPECT_EQ(DrawCoords, "");
}

}  // namespace VELDRA_TEST_FILE
