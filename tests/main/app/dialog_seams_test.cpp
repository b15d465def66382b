/*
 * Exercises the real Qt dialogs behind the error reporter and the file-name chooser. A
 * zero-interval timer finds the modal widget once the blocking call opens it, reads its contents
 * and closes it. Each test switches off any sink or chooser with a null install first and clears
 * the seam with an empty function afterwards.
 */
#include "app/dialog_seams.h"
#include "app/error_reporter.h"
#include "app/file_dialog.h"
#include "app/parameters.h"

#include "qt_print.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// Runs `act` on the modal dialog as soon as it shows.
void whenModalShows(std::function<void(QWidget *)> act) {
    // The timer is started before the blocking call and keeps firing inside the dialog's own event
    // loop. It polls until a modal widget exists, then stops and deletes itself so that a later
    // dialog is not answered by it.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

TEST(DialogSeams, ErrorReportsShowAWarningBox) {
    InstallMessageBoxSink(nullptr);
    QString title, shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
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
    // Both labels are followed by two blanks, and the two lines are joined by CRLF.
    EXPECT_EQ(shown, text("Error =  File not found\r\nRoutine =  Routines.FileOpen"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    SetMessageSink({});
}

TEST(DialogSeams, FileDialogReturnsTheChosenFile) {
    InitParameters();
    InstallFileDialogChooser(nullptr);
    QTemporaryDir dir;
    QString filters;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters().join(u';');
        dialog->selectFile(dir.path() + text("/out.img"));
        static_cast<QDialog *>(dialog)->accept();
    });
    QString path = dir.path() + text("/scene.img");
    // The dialog accepts out.img, so the call returns true and overwrites path with that
    // selection.
    EXPECT_TRUE(GetFileName(path, kFileDialogSave, text("Save")));
    EXPECT_EQ(path, dir.path() + text("/out.img"));
    EXPECT_TRUE(filters.startsWith(text("Image (*.im? *.IM?)")));

    // A rejected dialog makes the call return false and leaves the incoming pattern untouched.
    whenModalShows([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    QString kept = text("*.img");
    EXPECT_FALSE(GetFileName(kept, kFileDialogOpen, text("Open")));
    EXPECT_EQ(kept, text("*.img"));
    SetFileChooser({});
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    // Points the XDG settings location at an empty temporary directory so the dialogs never read
    // or write the user's own configuration; the offscreen default lets the tests run without a
    // display.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
