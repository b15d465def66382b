// Where the print commands put their pictures, without a printer.
#include "shell/print_geometry.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// A Letter page at `dpi` with quarter-inch margins: 8 x 10.5 inches printable.
PrintPage letter(double dpi) { return {dpi, QSizeF(8 * dpi, 10.5 * dpi)}; }

TEST(PrintGeometry, PrintedWidthIsTheSettingInInchesAtThePrintersResolution) {
    const struct {
        double dpi;
        qint16 inches;
        int width;
    } cases[] = {
        {600, 5, 3000},
        {1200, 5, 6000},
        {300, 4, 1200},
        {72, 1, 72},
        {600, 0, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(PrintedWidth(letter(c.dpi), c.inches), c.width) << c.dpi << " " << c.inches;
}

TEST(PrintGeometry, ThePictureKeepsItsProportionsCentredOnThePage) {
    const struct {
        const char *what;
        PrintPage page;
        qint16 inches;
        QSize picture;
        QRectF target;
    } cases[] = {
        // 4800 x 6300 printable: left 2400 - 1500, top 3150 - 1125.
        {"400 x 300 at 600 dpi", letter(600), 5, {400, 300}, {900, 2025, 3000, 2250}},
        // The height is rounded down: 3000 / 300 * 200 = 2000, 3000 / 7 * 3 = 1285.7.
        {"3:2 at 600 dpi", letter(600), 5, {300, 200}, {900, 2150, 3000, 2000}},
        {"7 x 3, height rounded down", letter(600), 5, {7, 3}, {900, 2508, 3000, 1285}},
        // An odd printable width keeps the half pixel of the left edge; the
        // top is rounded.
        {"odd page width", {600, QSizeF(4801, 6301)}, 5, {400, 300}, {900.5, 2026, 3000, 2250}},
        // Wider than the page: the left edge is not limited to the page.
        {"wider than the page", letter(600), 10, {400, 300}, {-600, 900, 6000, 4500}},
        {"empty picture", letter(600), 5, {0, 300}, {}},
        {"no width", letter(600), 0, {400, 300}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(CurrentWindowTarget(c.page, c.inches, c.picture), c.target) << c.what;
}

TEST(PrintGeometry, AllWindowsKeepTheirPlacesInTheMainArea) {
    const struct {
        const char *what;
        PrintPage page;
        QSize area;
        QList<QRect> children;
        QRect block;
        QList<QRect> windows;
    } cases[] = {
        // W 3000, H 1500; the block is centred: (4800 - 3000) / 2, 3150 - 750.
        {"two windows side by side",
         letter(600),
         {800, 400},
         {{0, 0, 400, 400}, {400, 0, 400, 400}},
         {900, 2400, 3000, 1500},
         {{900, 2400, 1500, 1500}, {2400, 2400, 1500, 1500}}},
        // A window partly left of the area lies partly left of the block.
        {"partly left of the area",
         letter(600),
         {800, 400},
         {{-100, 40, 300, 200}},
         {900, 2400, 3000, 1500},
         {{525, 2550, 1125, 750}}},
        // A page narrower and lower than the block: the origin stays at 0.
        {"block larger than the page",
         {600, QSizeF(2000, 1000)},
         {800, 400},
         {{-100, 0, 300, 200}},
         {0, 0, 3000, 1500},
         {{-375, 0, 1125, 750}}},
        // 300 screen pixels are 4500 twips, less than W = 6000 printer
        // pixels: whole-number factors would be 0 here.
        {"small main window at 1200 dpi",
         letter(1200),
         {300, 200},
         {{0, 0, 300, 200}, {150, 100, 75, 50}},
         {1800, 4300, 6000, 4000},
         {{1800, 4300, 6000, 4000}, {4800, 6300, 1500, 1000}}},
    };
    for (const auto &c : cases) {
        const AllWindowsLayout layout = AllWindowsTargets(c.page, 5, c.area, c.children);
        EXPECT_EQ(layout.block, c.block) << c.what;
        EXPECT_EQ(layout.windows, c.windows) << c.what;
    }
    EXPECT_TRUE(AllWindowsTargets(letter(600), 5, {0, 400}, {{0, 0, 10, 10}}).windows.isEmpty());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
