/*
 * Tests the dialog in its two roles, splash and about box, plus closing on a click and the picture
 * and title chosen by language. A construction while SplashDone is false acts as the splash: it
 * arms a 5000 ms timer and sets SplashDone, so any later construction is the plain about box with
 * its timer idle. Each test starts from an empty settings store, freshly initialised preferences
 * and LanguageOffset 0. TearDown leaves SplashDone true, so the next test's forms are about boxes
 * unless the test clears it.
 */
#include "shell/form_about.h"
#include "core/language.h"
#include "core/preferences.h"
#include "shell/startup.h"

#include "shell_test_support.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class FormAboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        InitPreferences(Preferences);
        LanguageOffset = 0;
    }
    // Setting SplashDone here stops the next test's first FormAbout from turning into a splash.
    void TearDown() override {
        SplashDone = true;
        LanguageOffset = 0;
        InitPreferences(Preferences);
    }
    // Handed to each form as the program directory. It holds no pictures unless a test writes one,
    // so by default no language picture is found.
    QTemporaryDir programDir;
};

// Both forms are built in one test so the second one sees the SplashDone that the first
// construction set.
TEST_F(FormAboutTest, SplashArmsItsTimerAndTheAboutBoxDoesNot) {
    SplashDone = false;
    FormAbout splash(nullptr, programDir.path());
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 5000);
    EXPECT_TRUE(SplashDone);
    FormAbout about(nullptr, programDir.path());
    EXPECT_FALSE(about.Timer1->isActive());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Release 5.12"));
    EXPECT_EQ(about.size(), QSize(500, 400));
}

TEST_F(FormAboutTest, ClickCloses) {
    FormAbout about(nullptr, programDir.path());
    about.show();
    // The press is in widget coordinates, with a matching global position, and is sent straight to
    // the dialog. It must hide it with the Rejected result.
    QMouseEvent press(QEvent::MouseButtonPress,
                      QPointF(10, 10),
                      about.mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&about, &press);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
}

TEST_F(FormAboutTest, LanguagePictures) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Only the French picture file exists, so only that case may load a picture.
    ASSERT_TRUE(picture.save(programDir.filePath(QStringLiteral("splash_f.bmp")), "BMP"));
    const struct {
        const char *language;
        qint16 offset;
        bool ownPicture;
        const char *title;
    } cases[] = {
        {"French", 10000, true, "A propos..."},
        {"Spanish", 20000, false, "Acerca de..."},  // no splash_s.bmp: the built-in picture
        {"English", 0, false, "About..."},
    };
    // Each case builds a new form because the picture and title are chosen at construction from
    // LangName and LanguageOffset, which are set together.
    for (const auto &c : cases) {
        Preferences.LangName = QString::fromLatin1(c.language);
        LanguageOffset = c.offset;
        FormAbout about(nullptr, programDir.path());
        EXPECT_EQ(!about.picture().isNull(), c.ownPicture) << c.language;
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.title)) << c.language;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
