/*
 * Tests the dialog seams with real widgets. Each test swaps a real message box or file dialog into
 * the seam through a SeamGuard that holds only for that test. It then drives the modal from a
 * zero-interval timer, which finds the dialog once the blocking call runs the dialog's own event
 * loop. whenModalShows must therefore be armed before the call that opens the dialog. main sends
 * the written settings to a temporary config home and picks the offscreen platform, both before
 * the QApplication exists.
 */
#include "dialogs/dialog_seams.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/parameters.h"
#include "core/settings_store.h"
#include "dialogs/form_placement.h"

#include "qt_print.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace VELDRA_TEST_FILE {

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// Runs `act` on the modal dialog as soon as it shows.
void whenModalShows(std::function<void(QWidget *)> act) {
    // The timer has no parent and checks on every pass of the event loop. It stops and frees
    // itself only once some modal widget is active, so a call that never opens a modal leaves it
    // running.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            // deleteLater rather than delete, because the timer is still inside its own timeout
            // when this runs.
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

TEST(DialogSeams, ErrorReportsShowAWarningBox) {
    const SeamGuard sink = messageSink.replace(MessageBoxSink(nullptr));  // the box lasts for this test only
    QString title, shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Armed before ErrorMessage, since ErrorMessage does not return until the box is accepted
    // here.
    whenModalShows([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        shown = box->text();
        icon = box->icon();
        box->accept();
    });
    ErrorMessage(text("File not found"), text("Routines.FileOpen"));
    EXPECT_EQ(title, text("ERROR"));
    // The expected text is the error line and the routine line joined by CR LF, with two spaces
    // after each '='.
    EXPECT_EQ(shown, text("Error =  File not found\r\nRoutine =  Routines.FileOpen"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(DialogSeams, ReportsAreShownAsPlainTextWhateverTheyHold) {
    const SeamGuard sink = messageSink.replace(MessageBoxSink(nullptr));  // the box lasts for this test only
    // Each message holds markup, a tag or bare '<' and '&'. The box must keep it as plain text, so
    // it comes back unchanged and is never rendered.
    const QString messages[] = {
        text("<b>NAME</b> Data field not found in file<i>x.csv</i>"),
        text("<img src=\"x.png\">, \"a.img\""),
        text("a < b & c > d"),
    };
    for (const QString &message : messages) {
        QString shown;
        // Starts at AutoText, so the check fails if the lambda never ran as well as when the box
        // is not plain text.
        Qt::TextFormat format = Qt::AutoText;
        whenModalShows([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->text();
            format = box->textFormat();
            box->accept();
        });
        ErrorMessage(message);
        EXPECT_EQ(shown, message);
        EXPECT_EQ(format, Qt::PlainText) << message.toStdString();
    }
}

// A long program output goes behind the box's details button; the box's
// text stays short.
TEST(DialogSeams, DetailsAreAClickAwayFromTheText) {
    const SeamGuard sink = messageSink.replace(MessageBoxSink(nullptr));  // the box lasts for this test only
    QString shown, details;
    whenModalShows([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        details = box->detailedText();
        box->accept();
    });
    // The short reason becomes the box's text and the full output its detailed text, as the checks
    // below expect.
    ShowMessage(text("veldra51"), text("the reason"), text("tried one\ntried two\nthe reason"), MessageIcon::Warning);
    EXPECT_EQ(shown, text("the reason"));
    EXPECT_EQ(details, text("tried one\ntried two\nthe reason"));
}

TEST(DialogSeams, FileDialogReturnsTheChosenFile) {
    // Puts the parameters in their start state so the chosen filters do not depend on earlier
    // tests.
    InitParameters();
    const SeamGuard chooser = fileChooser.replace(FileDialogChooser(nullptr));  // the dialog lasts for this test only
    QTemporaryDir dir;
    QString filters;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters().join(u';');
        dialog->selectFile(dir.path() + text("/out.img"));
        // Called through QDialog, where accept is public; being virtual, it still runs the file
        // dialog's own accept, which takes the selected file.
        static_cast<QDialog *>(dialog)->accept();
    });
    QString path = dir.path() + text("/scene.img");
    // On acceptance GetFileName returns true and overwrites the preset path with the chosen file.
    EXPECT_TRUE(GetFileName(path, kFileDialogSave, text("Save")));
    EXPECT_EQ(path, dir.path() + text("/out.img"));
    EXPECT_TRUE(filters.startsWith(text("Image (*.im? *.IM?)")));

    // The second round dismisses the dialog: GetFileName returns false and leaves the string it
    // was given as it was.
    whenModalShows([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    QString kept = text("*.img");
    EXPECT_FALSE(GetFileName(kept, kFileDialogOpen, text("Open")));
    EXPECT_EQ(kept, text("*.img"));
}

TEST(DialogSeams, SelectAllOnFocusSelectsTheFocusedText) {
    QWidget window;
    auto *filled = new QLineEdit(text("scene.img"), &window);
    auto *empty = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    filled->setFocus();
    QApplication::processEvents();
    // The offscreen platform may not hand out focus; without it SelectAllOnFocus has nothing to
    // act on, so the test is skipped rather than failed.
    if (QApplication::focusWidget() != filled) GTEST_SKIP() << "the platform gives no focus";
    SelectAllOnFocus();
    EXPECT_EQ(filled->selectedText(), text("scene.img"));
    empty->setFocus();
    QApplication::processEvents();
    // Focus has moved to the empty edit, so select-all leaves no selected text there.
    SelectAllOnFocus();
    EXPECT_FALSE(empty->hasSelectedText());
}

TEST(FormPlacement, WindowsComeBackToTheirStoredPlace) {
    QWidget form;
    form.setObjectName(text("FormHeader"));
    form.resize(100, 80);
    form.move(37, 41);
    SaveFormSettings(form);
    const auto store = OpenSettingsStore();
    // The position is stored under a group named after the widget's object name, as the strings
    // "37" and "41".
    EXPECT_EQ(ReadSetting(*store, text("FormHeader"), text("Left"), QString()), text("37"));
    EXPECT_EQ(ReadSetting(*store, text("FormHeader"), text("Top"), QString()), text("41"));

    QWidget again;
    again.setObjectName(text("FormHeader"));
    again.resize(100, 80);
    // A fresh widget with the same object name is moved to the stored place; its own position
    // plays no part.
    LoadFormSettings(again);
    EXPECT_EQ(again.pos(), QPoint(37, 41));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    // Set before QApplication exists, so settings written by the tests land in this temporary
    // folder on platforms that read XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // Only when no platform is chosen does offscreen apply, so the tests run without a display yet
    // an explicit choice still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
