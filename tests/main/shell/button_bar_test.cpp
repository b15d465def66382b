/*
 * Checks, for each window type text, which button groups ButtonEnabledFor turns on. The Always
 * group is expected on for every type, even NONE, while Print, Clipboard, ImageView and Draw
 * follow the expected flags in the table. Data turns on only Print, and Text adds Clipboard. Only
 * the Image, idrisi and Erdas rows turn on ImageView, and the idrisi row is written in lower case.
 */
#include "shell/button_bar.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

TEST(ButtonBar, GroupsEnabledByWindowType) {
    using G = ButtonGroup;
    const struct {
        const char *type;
        bool print, clipboard, imageView, draw;
    } cases[] = {
        {"NONE", false, false, false, false},
        {"Image", true, true, true, true},
        {"idrisi", true, true, true, true},  // compared upper-cased
        {"Erdas", true, true, true, true},
        {"Map", true, true, false, true},
        {"Bitmap", true, true, false, true},
        {"Text", true, true, false, false},
        {"Data", true, false, false, false},
        {"Graph", true, true, false, true},
        {"New", true, true, false, true},
    };
    // All rows run inside one test, so each expectation streams c.type to name the failing row in
    // its message.
    for (const auto &c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_TRUE(ButtonEnabledFor(G::Always, type)) << c.type;
        EXPECT_EQ(ButtonEnabledFor(G::Print, type), c.print) << c.type;
        EXPECT_EQ(ButtonEnabledFor(G::Clipboard, type), c.clipboard) << c.type;
        EXPECT_EQ(ButtonEnabledFor(G::ImageView, type), c.imageView) << c.type;
        EXPECT_EQ(ButtonEnabledFor(G::Draw, type), c.draw) << c.type;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
