#include "commands/split_params.h"

#include "app/language.h"

#include "app/batch_state.h"
#include "app/preferences.h"
#include "app/settings_store.h"
#include "commands/project_state.h"
#include "commands/current_command.h"
#include "commands/parameter_lookup.h"
#include "report_recorder.h"

#include <gtest/gtest.h>

using namespace veldra::commands;

namespace {

// A few parameter variables of each kind, bound under their keys.
struct Variables {
  QString ImgName = "old.img", DifName = "old", ClrName = "old.clr";
  QString ImgX1 = "9", ImgY1 = "9", ImgX2 = "9", ImgY2 = "9";
  QString MapName, DatName = "d", DatField = "f", DatColors = "c", GenName, DrawCoords = "stale";
  QString IdrName, BmpName, MapAppend, MapPriFeature, MapSecFeature;
  int16_t MapLineColor = 9, MapLineStyle = 9, MapFillColor = 9, MapFillStyle = 9;
  int16_t LineColor = 9, LineStyle = 9, PointColor = 9, PointSize = 9, PointStyle = 9, WindowSelect = 9;
  int16_t BmpX1 = 9, BmpY1 = 9, BmpX2 = 9, BmpY2 = 9, PrintWidth = 9;
  uint8_t BmpCompress = 9;
  float BmpGeoX1 = 9, BmpGeoY1 = 9, BmpGeoX2 = 9, BmpGeoY2 = 9;

  Variables() {
    clearParameterVariables();
#define BIND(name) bindParameterVariable(#name, &name)
    BIND(ImgName); BIND(DifName); BIND(ClrName); BIND(ImgX1); BIND(ImgY1); BIND(ImgX2); BIND(ImgY2);
    BIND(MapName); BIND(DatName); BIND(DatField); BIND(DatColors); BIND(GenName); BIND(DrawCoords);
    BIND(IdrName); BIND(BmpName); BIND(MapAppend); BIND(MapPriFeature); BIND(MapSecFeature);
    BIND(MapLineColor); BIND(MapLineStyle); BIND(MapFillColor); BIND(MapFillStyle);
    BIND(LineColor); BIND(LineStyle); BIND(PointColor); BIND(PointSize); BIND(PointStyle);
    BIND(WindowSelect); BIND(BmpX1); BIND(BmpY1); BIND(BmpX2); BIND(BmpY2); BIND(PrintWidth);
    BIND(BmpCompress); BIND(BmpGeoX1); BIND(BmpGeoY1); BIND(BmpGeoX2); BIND(BmpGeoY2);
#undef BIND
  }
};

class Split : public ::testing::Test {
 protected:
  void SetUp() override {
    reports().clear();
    notImplementedCalls() = 0;
    BatchMode = 0;
    ProjectOpen = false;
  }
  void TearDown() override { clearParameterVariables(); }
  void split(const char *name, const char *parameters) {
    CurrentParameters = QString::fromLatin1(parameters);
    GetOptionsParameters(QString::fromLatin1(name));
  }
  Variables v;
};

}  // namespace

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
    EXPECT_EQ(v.LineColor, 3);
    EXPECT_EQ(v.LineStyle, 0);
    EXPECT_EQ(v.DrawCoords, QString::fromLatin1(c.coords)) << c.parameters;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Split, WholeNumberFieldsTakeTheLeadingNumberHalvesToEven) {
  struct Case {
    const char *field;
    int16_t value;
  } cases[] = {{" 12abc", 12}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"-7", -7}, {"32767", 32767}};
  for (const auto &c : cases) {
    split("File Print Current Window", c.field);
    EXPECT_EQ(v.PrintWidth, c.value) << c.field;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Split, OverflowIsReportedAndLaterFieldsKeepTheirValues) {
  split("File Open Map", "m.bna,3,-32769,5,6,data.csv");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].routine, "Params.GetOptionsParameters");
  EXPECT_EQ(reports()[0].message, "Overflow");
  EXPECT_EQ(v.MapName, "m.bna");
  EXPECT_EQ(v.MapLineColor, 3);
  EXPECT_EQ(v.MapLineStyle, 9);
  EXPECT_EQ(v.DatName, "d");

  reports().clear();
  split("File Save Bitmap", "b.jpg,256");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(v.BmpName, "b.jpg");
  EXPECT_EQ(v.BmpCompress, 9);
}

TEST_F(Split, MissingFieldsGiveZeroAndEmptyText) {
  split("File Open Map", "m.bna,3");
  EXPECT_EQ(v.MapLineStyle, 0);
  EXPECT_EQ(v.DatName, "");
  EXPECT_EQ(v.DatField, "");
  EXPECT_EQ(v.DatColors, "");
}

TEST_F(Split, ImageWindowOnlyWhileABatchRunsOrAProjectIsOpen) {
  struct Case {
    int16_t mode;
    bool project;
    bool read;
  } cases[] = {{0, false, false}, {1, false, false}, {4, false, false}, {2, false, true},
               {8, false, true},  {0, true, true}};
  for (const auto &c : cases) {
    v.ImgX1 = "9";
    BatchMode = c.mode;
    ProjectOpen = c.project;
    split("File Open Image", "a.img,,c.clr,1,2,3,4");
    EXPECT_EQ(v.ImgName, "a.img");
    EXPECT_EQ(v.DifName, "");
    EXPECT_EQ(v.ImgX1, c.read ? "1" : "9") << c.mode << c.project;
    EXPECT_EQ(v.ImgY2, c.read ? "4" : "9");
  }
}

TEST_F(Split, OpenBitmapHasNineFields) {
  split("File Open Bitmap", "b.bmp,1,2,3,4,100.5,200,-1e3,0.25");
  EXPECT_EQ(v.BmpX2, 3);
  EXPECT_FLOAT_EQ(v.BmpGeoX1, 100.5f);
  EXPECT_FLOAT_EQ(v.BmpGeoY1, 200.f);
  EXPECT_FLOAT_EQ(v.BmpGeoX2, -1000.f);
  EXPECT_FLOAT_EQ(v.BmpGeoY2, 0.25f);
}

TEST_F(Split, FileNamesCopiedOrCleared) {
  split("File Open ArcInfo Gen", "x.gen,1,2");
  EXPECT_EQ(v.MapName, "x.gen");
  split("File Retrieve Idrisi Image", "i.img");
  EXPECT_EQ(v.IdrName, "i.img");
  EXPECT_EQ(v.ImgName, "");
  EXPECT_EQ(v.ClrName, "");
}

TEST_F(Split, YesNoAndDirectFields) {
  split("Draw Map Point", "m.bna,1,2,3,p,s,yes,5,6");
  EXPECT_EQ(v.MapAppend, "Y");
  EXPECT_EQ(v.DrawCoords, "5,6");
  split("Draw Map Point", "m.bna,1,2,3,p,s,N");
  EXPECT_EQ(v.MapAppend, "N");

  split("Window Select", " 3 ");
  EXPECT_EQ(v.WindowSelect, 3);
  EXPECT_TRUE(reports().empty());
  split("Window Select", "");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].routine, "Params.GetOptionsParameters");
  EXPECT_EQ(v.WindowSelect, 3);
}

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
  EXPECT_EQ(v.ImgName, "old.img");
  split("File Run", "x");
  EXPECT_EQ(reports().size(), 2u);
}
