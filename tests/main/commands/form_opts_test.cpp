// The parameter dialog as a window (offscreen): a person's typing and button
// presses are played into it while it runs modally.
#include "commands/form_opts.h"
#include "commands/browse_field.h"
#include "commands/get_options.h"
#include "commands/option_sets.h"

#include "command_fixture.h"

#include "core/parameters.h"
#include "named_command.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <utility>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

class Window : public CommandBench {
protected:
    void SetUp() override {
        CommandBench::SetUp();
        seams.replace(optionsDialogRunner, {});  // the real window
    }
    // Runs `person` once the dialog shows.
    void whenShown(std::function<void(FormOptsWindow &)> person) {
        QTimer::singleShot(0, [person] { person(formOptsWindow()); });
    }
};

}  // namespace

TEST_F(Window, FillOkAndSaveStoreTheKeys) {
    QTemporaryDir dir;
    const QString project = dir.filePath("Rain Season.prj");
    QFile(project).open(QIODevice::WriteOnly);
    bool sawRows = false;
    whenShown([&](FormOptsWindow &w) {
        sawRows = w.promptLabel(0)->text() == GetText(4000) && w.promptLabel(2)->isVisibleTo(&w) &&
                  !w.promptLabel(3)->isVisibleTo(&w) && w.browseButton(0)->isVisibleTo(&w) &&
                  !w.browseButton(1)->isVisibleTo(&w) && w.windowTitle() == "File Open Project";
        w.valueBox(0)->setText(project);
        w.valueBox(1)->setText("1.0");
        EXPECT_EQ(w.valueBox(1)->palette().color(QPalette::Text), QColor(0, 127, 0));  // green: not a whole number
        w.valueBox(1)->setText("3");
        EXPECT_EQ(w.valueBox(1)->palette().color(QPalette::Text), QColor(0, 0, 0));
        w.valueBox(2)->setText("2");
        w.saveButton()->click();
        w.okButton()->click();
    });
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Project")));
    EXPECT_TRUE(sawRows);
    EXPECT_EQ(PrjName, project);
    EXPECT_EQ(PrjWindowsAcross, 3);
    EXPECT_EQ(PrjWindowsDown, 2);
    EXPECT_EQ(CurrentParameters, project + ",3,2");
    EXPECT_EQ(stored("PrjName"), project);
    EXPECT_EQ(stored("PrjWindowsAcross"), "3");
    EXPECT_EQ(stored("PrjWindowsDown"), "2");
    // The dialog's place is kept for the next time.
    const auto store = OpenSettingsStore();
    EXPECT_NE(ReadSetting(*store, "FormOpts", "Left", "<none>"), "<none>");
}

TEST_F(Window, TheDialogIsCentredOnTheMainWindowWhateverWindowIsActive) {
    QWidget main;
    main.setObjectName("FormMain");
    main.setGeometry(200, 150, 800, 600);
    main.show();
    QWidget other;  // another window, active when the command comes
    other.setGeometry(0, 0, 100, 100);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    QPoint centre;
    QPoint mainCentre;
    whenShown([&](FormOptsWindow &w) {
        centre = w.frameGeometry().center();
        mainCentre = main.frameGeometry().center();
        w.cancelButton()->click();
    });
    SelectOptions(NamedCall("File Open Image"));
    EXPECT_LE(std::abs(centre.x() - mainCentre.x()), 2);
    EXPECT_LE(std::abs(centre.y() - mainCentre.y()), 2);
}

TEST_F(Window, TheDialogOpensWhereItWasLastClosed) {
    QWidget main;
    main.setObjectName("FormMain");
    main.setGeometry(200, 150, 800, 600);
    main.show();
    QApplication::processEvents();
    const QPoint place(37, 41);
    QPoint opened;
    whenShown([&](FormOptsWindow &w) {
        w.move(place);
        w.cancelButton()->click();
    });
    SelectOptions(NamedCall("File Open Image"));
    // Commands of other widths open at the same place, again and again.
    for (const char *command : {"File Open Project", "File Open Image", "File Open Map"}) {
        whenShown([&](FormOptsWindow &w) {
            opened = w.pos();
            w.cancelButton()->click();
        });
        SelectOptions(NamedCall(command));
        EXPECT_EQ(opened, place) << command;
    }
    // A stored place off the screen is brought back onto it.
    {
        const auto store = OpenSettingsStore();
        WriteSetting(*store, "FormOpts", "Left", "30000");
        WriteSetting(*store, "FormOpts", "Top", "20");
    }
    QRect frame;
    whenShown([&](FormOptsWindow &w) {
        frame = w.frameGeometry();
        w.cancelButton()->click();
    });
    SelectOptions(NamedCall("File Open Image"));
    const QRect screen(QPoint(0, 0), main.screen()->availableSize());
    EXPECT_EQ(frame.top(), 20);
    EXPECT_LE(frame.right(), screen.right());
}

// Each showing is a window of its own, placed from the stored place before
// it first shows, as after a restart; none is kept hidden between showings
// (a hidden window moved again is placed by its client area on some window
// managers and crept down by its title bar each time).
TEST_F(Window, TheDialogStandsWhereItWasLeftAgainAndAfterARestart) {
    QWidget main;
    main.setObjectName("FormMain");
    main.setGeometry(200, 150, 800, 600);
    main.show();
    QApplication::processEvents();
    auto dialogsLeft = [] {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) count += w->objectName() == QLatin1String("FormOpts");
        return count;
    };
    auto storedPlace = [] {
        const auto store = OpenSettingsStore();
        return QPoint(ReadSetting(*store, "FormOpts", "Left", "-1").toInt(),
                      ReadSetting(*store, "FormOpts", "Top", "-1").toInt());
    };
    // Where each showing stands: its frame (the place kept) and its client
    // area below the title bar.
    auto open = [&](const char *command, std::optional<QPoint> moveTo = std::nullopt) {
        QRect frame, client;
        whenShown([&](FormOptsWindow &w) {
            QApplication::processEvents();
            frame = w.frameGeometry();
            client = w.geometry();
            if (moveTo) w.move(*moveTo);
            w.cancelButton()->click();
        });
        SelectOptions(NamedCall(command));
        EXPECT_EQ(dialogsLeft(), 0) << command;
        return std::pair{frame, client};
    };
    const QPoint left(137, 141);
    const auto [firstFrame, firstClient] = open("File Open Image", left);
    EXPECT_EQ(storedPlace(), left);
    for (const char *command : {"File Open Image", "File Open Project", "File Open Image"}) {
        const auto [frame, client] = open(command);
        EXPECT_EQ(frame.topLeft(), left) << command;
        // The client area sits in the frame as at the first showing.
        EXPECT_EQ(client.topLeft() - frame.topLeft(), firstClient.topLeft() - firstFrame.topLeft()) << command;
        EXPECT_EQ(storedPlace(), left) << command;
    }
    // A restart finds only the store: the dialog opens at the place stored
    // by the last run, and is left at a new one.
    {
        const auto store = OpenSettingsStore();
        WriteSetting(*store, "FormOpts", "Left", "150");
        WriteSetting(*store, "FormOpts", "Top", "90");
    }
    const QPoint moved(210, 200);
    EXPECT_EQ(open("File Open Map", moved).first.topLeft(), QPoint(150, 90));
    EXPECT_EQ(storedPlace(), moved);
    EXPECT_EQ(open("File Open Map").first.topLeft(), moved);
}

TEST_F(Window, CancelAfterSaveStillSavesAndKeepsTheVariables) {
    whenShown([](FormOptsWindow &w) {
        w.valueBox(0)->setText("/elsewhere/x.txt");
        w.saveButton()->click();
        w.cancelButton()->click();
    });
    TxtName = "before.txt";
    EXPECT_FALSE(SelectOptions(NamedCall("File Save Text")));
    EXPECT_EQ(TxtName, "before.txt");
    EXPECT_EQ(stored("TxtName"), "before.txt");
    EXPECT_TRUE(CurrentParameters.isEmpty());
}

TEST_F(Window, ABadValueKeepsTheDialogOpenUntilItIsMended) {
    int presses = 0;
    whenShown([&](FormOptsWindow &w) {
        w.valueBox(0)->setText("12.5");
        w.okButton()->click();  // refused: message 8624, still open
        ++presses;
        EXPECT_TRUE(w.isVisible());
        w.valueBox(0)->setText("7");
        w.okButton()->click();
    });
    EXPECT_TRUE(SelectOptions(NamedCall("File Print All Windows")));
    EXPECT_EQ(presses, 1);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8624));
    EXPECT_EQ(reports()[0].routine, "File Print All Windows");
    EXPECT_EQ(PrintWidth, 7);
}

TEST_F(Window, OkOnAMissingFileOpensTheRowsFileDialog) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.img");
    QFile(chosen).open(QIODevice::WriteOnly);
    seams.replace(rowPickers, *rowPickers);
    std::vector<QString> asked;
    rowPickers->files = [&](const RowFileRequest &request) -> std::optional<QStringList> {
        asked.push_back(request.title);
        return QStringList{chosen};
    };
    QString image = dir.filePath("gone.img");
    CurrentFunction = "Test Missing File";
    SetupOptionField(0, "Image", &image, ExistFileType, "");
    ParamSlots values = dummySlots();
    values[0] = &image;
    bool stayedOpen = false;
    whenShown([&](FormOptsWindow &w) {
        w.okButton()->click();  // the file is missing: its dialog opens instead
        stayedOpen = w.isVisible();
        EXPECT_EQ(w.valueBox(0)->text(), chosen);
        w.okButton()->click();
        if (w.isVisible()) w.reject();  // a failure above must not leave the dialog waiting
    });
    int16_t n = 1;
    EXPECT_TRUE(GetOptions(played, n, values));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(asked, std::vector<QString>{"Image"});
    EXPECT_EQ(image, chosen);
}

TEST_F(Window, DropDownRowsCopyTheirChoiceIntoTheValue) {
    QString answer = "N";
    QString scheme = "2 Green";
    CurrentFunction = "Test Lists";
    SetupOptionField(0, "Append", &answer, YesNoType, "");
    SetupOptionField(1, "Scheme", &scheme, ListType, "1 Red,2 Green");
    ParamSlots values = dummySlots();
    values[0] = &answer;
    values[1] = &scheme;
    whenShown([](FormOptsWindow &w) {
        EXPECT_TRUE(w.dropDown(0)->isVisibleTo(&w));
        EXPECT_EQ(w.dropDown(1)->count(), 2);
        w.dropDown(0)->setEditText("Yes");
        EXPECT_EQ(w.valueBox(0)->text(), "Y");  // cut to its first letter
        w.dropDown(1)->setCurrentIndex(0);
        w.okButton()->click();
    });
    int16_t n = 2;
    EXPECT_TRUE(GetOptions(played, n, values));
    EXPECT_EQ(answer, "Y");
    EXPECT_EQ(scheme, "1 Red");
    EXPECT_EQ(CurrentParameters, "Y,1 Red");
}

TEST_F(Window, EscapeCancelsAndHaltsAPlayingDialog) {
    QString value = "v";
    CurrentFunction = "Test Escape";
    SetupOptionField(0, "Value", &value, StringType, "");
    ParamSlots values = dummySlots();
    values[0] = &value;
    BatchMode = 2;
    whenShown([](FormOptsWindow &w) { w.reject(); });
    int16_t n = 1;
    EXPECT_FALSE(GetOptions(played, n, values, false));
    EXPECT_EQ(BatchMode, 4);
}

TEST_F(Window, EnterPressesOkOnce) {
    whenShown([](FormOptsWindow &w) {
        w.valueBox(0)->setText("1.5");  // not a whole number: OK refuses with a message
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.valueBox(0), &enter);
        w.valueBox(0)->setText("2");
        QApplication::sendEvent(w.valueBox(0), &enter);
    });
    EXPECT_TRUE(SelectOptions(NamedCall("File Print Current Window")));
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_EQ(PrintWidth, 2);
}

TEST_F(Window, BitmapCornersAreCheckedBeforeAnythingIsRecorded) {
    QTemporaryDir dir;
    const QString bitmap = dir.filePath("scan.bmp");
    QFile(bitmap).open(QIODevice::WriteOnly);
    BatchMode = 1;
    whenShown([&](FormOptsWindow &w) {
        w.valueBox(0)->setText(bitmap);
        w.valueBox(5)->setText("100");  // a single number is not a corner
        w.okButton()->click();
        EXPECT_TRUE(w.isVisible());
        w.valueBox(5)->setText("100.5,200");
        w.okButton()->click();
    });
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Bitmap")));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8623));
    // The refused corner never reached the batch file; the recording went on
    // and holds the corrected command alone.
    EXPECT_EQ(BatchMode, 1);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].values, QStringList({bitmap, "0", "0", "0", "0", "100.5,200", "0,0"}));
    EXPECT_FLOAT_EQ(BmpGeoX1, 100.5f);
    EXPECT_EQ(CurrentParameters, bitmap + ",0,0,0,0,100.5,200,0,0");

    BatchMode = 1;
    reports().clear();
    recorded.clear();
    whenShown([&](FormOptsWindow &w) {
        w.valueBox(6)->setText("300,-4.5");
        w.okButton()->click();
    });
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Bitmap")));
    EXPECT_TRUE(reports().empty());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].values, QStringList({bitmap, "0", "0", "0", "0", "100.5,200", "300,-4.5"}));
}

TEST_F(Window, TorvaDefaultsPassTheirOwnDialog) {
    // A fresh settings store: only the two input files are chosen, every
    // other row keeps its default, the delimiter included.
    QTemporaryDir dir;
    const QString stations = dir.filePath("rain.dat");
    const QString background = dir.filePath("ndvi.img");
    QFile(stations).open(QIODevice::WriteOnly);
    QFile(background).open(QIODevice::WriteOnly);
    int presses = 0;
    whenShown([&](FormOptsWindow &w) {
        EXPECT_EQ(w.valueBox(5)->text(), GetText(4926));
        w.valueBox(1)->setText(stations);
        w.valueBox(2)->setText(background);
        w.okButton()->click();
        ++presses;
        if (w.isVisible()) w.cancelButton()->click();
    });
    EXPECT_TRUE(SelectOptions(NamedCall("Process TORVA Automatic A")));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
    EXPECT_EQ(TorvaDelimiter, GetText(4926));
}

}  // namespace VELDRA_TEST_FILE
