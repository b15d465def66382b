/*
 * Checks the window menu's pure helpers: which items are enabled when the menu opens, which window
 * numbers a select accepts and with what message, what step a define request with given counts
 * leads to, and the cells a grid layout gives.
 */
#include "shell/window_menu.h"
#include "core/language.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

TEST(WindowMenu, ItemStatesWhenTheMenuOpens) {
    EXPECT_FALSE(WindowMenuStateFor(true, true).define);
    EXPECT_FALSE(WindowMenuStateFor(true, true).arrange);
    EXPECT_TRUE(WindowMenuStateFor(false, false).define);
    EXPECT_FALSE(WindowMenuStateFor(false, false).arrange);
    EXPECT_TRUE(WindowMenuStateFor(false, true).arrange);
}

TEST(WindowMenu, SelectAcceptsOnlyRegisteredNumbers) {
    LanguageOffset = 0;
    const struct {
        qint16 number;
        bool ok;
        const char *message;
    } cases[] = {
        {1, true, ""},
        {3, true, ""},
        {0, false, "Illegal window number - 0'"},
        {7, false, "Illegal window number - 7'"},
        {-2, false, "Illegal window number - -2'"},
    };
    for (const auto &c : cases) {
        QString message;
        // With 3 windows registered, only numbers 1 to 3 pass, and a rejected one gets its number
        // in the message.
        EXPECT_EQ(CheckWindowSelect(c.number, 3, &message), c.ok) << c.number;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.number;
    }
}

TEST(WindowMenu, DefineChecks) {
    const struct {
        qint16 across, down;
        WindowDefineStep step;
    } cases[] = {
        {0, 5, WindowDefineStep::Nothing},
        {5, 0, WindowDefineStep::Nothing},
        {10, 10, WindowDefineStep::Layout},
        {11, 10, WindowDefineStep::TooMany},
        {200, 200, WindowDefineStep::Overflow},
        {1, 1, WindowDefineStep::Layout},
    };
    // 10 by 10 still lays out while 11 by 10 is too many; a zero on either side does nothing.
    for (const auto &c : cases) EXPECT_EQ(WindowDefineCheck(c.across, c.down), c.step) << c.across << "x" << c.down;
}

TEST(WindowMenu, DefineGridRowByRow) {
    // 401 / 2 and 302 / 3 give 200 by 100 cells (the remainder dropped), filled row by row, so
    // cell 2 starts the second row at y 100.
    const QList<QRect> cells = WindowDefineGrid(401, 302, 2, 3);
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[0], QRect(0, 0, 200, 100));
    EXPECT_EQ(cells[1], QRect(200, 0, 200, 100));
    EXPECT_EQ(cells[2], QRect(0, 100, 200, 100));
    EXPECT_EQ(cells[5], QRect(200, 200, 200, 100));
    // A negative count gives no cells.
    EXPECT_TRUE(WindowDefineGrid(400, 300, -1, 2).isEmpty());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
