/*
 * Drives the header editor dialog the way a user would and checks what reaches the image file.
 * Each test writes an image with HeaderImages and opens the dialog through the fixture's open,
 * which sets ImgName, shows the form and calls FormActivate. It then types into boxes or picks
 * combo entries, clicks OK or Exit, and reads the file back to compare it field by field.
 * MessageRecorder collects every shown message, and a replaced yes/no seam logs each question and
 * answers it from the fixture's answer flag. BatchMode, BatchLine and ImgName are shared globals
 * that tests set and the fixture resets, so their order of setting matters.
 */
#include "projects/form_header.h"

#include "../../engine/not_images.h"
#include "batch/batch_recording.h"
#include "batch/batch_store.h"
#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "header_images.h"
#include "message_recorder.h"
#include "projects/header_engine.h"
#include "qt_print.h"

#include "common/system_reason.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// The fields of a header as "name=value" texts, for whole comparisons.
QStringList fields(const ImageHeader &h) {
    // One "name=value" text per field, so a failed comparison names the field that differs rather
    // than reporting unequal structs; the title goes through HeaderTitle rather than the raw
    // member.
    return {
        QStringLiteral("Title=") + HeaderTitle(h),
        QStringLiteral("ImageType=%1").arg(h.ImageType),
        QStringLiteral("Projection=%1").arg(h.Projection),
        QStringLiteral("Height=%1").arg(h.Height),
        QStringLiteral("Width=%1").arg(h.Width),
        QStringLiteral("LatCenter=%1").arg(h.LatCenter),
        QStringLiteral("LongCenter=%1").arg(h.LongCenter),
        QStringLiteral("XCenter=%1").arg(h.XCenter),
        QStringLiteral("YCenter=%1").arg(h.YCenter),
        QStringLiteral("DX=%1").arg(h.DX),
        QStringLiteral("DY=%1").arg(h.DY),
        QStringLiteral("Parallel1=%1").arg(h.Parallel1),
        QStringLiteral("Parallel2=%1").arg(h.Parallel2),
        QStringLiteral("LowerLimit=%1").arg(h.LowerLimit),
        QStringLiteral("UpperLimit=%1").arg(h.UpperLimit),
        QStringLiteral("MissingValue=%1").arg(h.MissingValue),
        QStringLiteral("Slope=%1").arg(h.Slope),
        QStringLiteral("Intercept=%1").arg(h.Intercept),
        QStringLiteral("Decimals=%1").arg(h.Decimals),
    };
}

// A change made by the user: the box's text replaced as if typed.
void type(QLineEdit *box, const QString &text) {
    // Replaces the whole text through editing operations rather than setText; an empty text leaves
    // the box empty, which the Exit and recording tests use.
    box->selectAll();
    box->del();
    box->insert(text);
}

// findText needs an exact match, and a missing entry fails the test at once. setCurrentIndex alone
// does not emit activated, which Qt emits only for user picks, so it is emitted by hand to make
// the dialog react as it would to a click.
void choose(QComboBox *list, const QString &entry) {
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// A batch being recorded into a level of its own, dropped at the end.
class Recording {
public:
    // Each test's recorded lines live in the current batch level in memory; lines() reads them
    // from there.
    Recording() {
        BatchRecordStart(QStringLiteral("/nowhere/recorded.cmd"));
        BatchMode = kBatchRecording;
    }
    // Pops the level and returns to idle, so a later test never starts in recording mode or sees
    // this test's lines.
    ~Recording() {
        BatchPopLevel(false);
        BatchMode = kBatchIdle;
    }
    // Gives an empty list when no level is current.
    QStringList lines() const { return BatchCurrentLevel() ? BatchCurrentLevel()->Lines : QStringList(); }
};

// former_ is default-constructed before the constructor body runs, and a default QLocale is the
// default of that moment, so it captures the old default before setDefault replaces it.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(former_); }

private:
    QLocale former_;
};

class HeaderEditor : public ::testing::Test {
protected:
    // Every test starts idle. The yes/no seam logs each question as "title|text", for example
    // "Header Exit|Save changes?", and returns whatever answer holds when it is asked.
    void SetUp() override {
        BatchMode = kBatchIdle;
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &text, const QString &title) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    void TearDown() override { BatchMode = kBatchIdle; }

    // ImgName must be set before construction. The header is loaded in FormActivate, as the faulty
    // batch line's message naming Form_Activate shows, so the tests call it right after show.
    std::unique_ptr<FormHeader> open(const QString &path) {
        ImgName = path;
        auto form = std::make_unique<FormHeader>(HeaderEditCall());
        form->show();
        form->FormActivate();
        return form;
    }
    // The six boxes of the value group: shown for the 200-range types used here, hidden for types
    // 1 and 7.
    QList<QLineEdit *> valueBoxes(const FormHeader &f) const {
        return {f.LowerLimitBox, f.UpperLimitBox, f.MissingValueBox, f.SlopeBox, f.InterceptBox, f.DecimalsBox};
    }
    QStringList texts(const QList<QLineEdit *> &boxes) const {
        QStringList t;
        for (const QLineEdit *box : boxes) t << box->text();
        return t;
    }
    // Which of labels 11 to 18 are enabled, as a text of 1 and 0.
    QString rightLabels(const FormHeader &f) const {
        QString s;
        // Indices 11 to 18 inclusive give eight characters. "00111111" means labels 11 and 12 are
        // off and 13 to 18 are on, which is what a Geographic projection with a value group shows.
        for (std::size_t i = 11; i <= 18; ++i) s += f.lblHeader[i]->isEnabled() ? u'1' : u'0';
        return s;
    }

    HeaderImages images;
    MessageRecorder messages;
    SeamScope seams;
    QStringList questions;
    bool answer = false;
};

}  // namespace

// Type 1 with projection 3 hides every optional box. With nothing edited, Exit closes without
// asking a question.
TEST_F(HeaderEditor, KoviGeographicHidesBothGroupsAndExitAsksNothing) {
    const QString path = images.image("kovi.img", TestHeader(1, 3));
    auto form = open(path);
    EXPECT_EQ(form->windowTitle(), "Header - " + path);
    EXPECT_EQ(form->ImageTypeCombo->count(), 18);
    EXPECT_EQ(form->ProjectionCombo->count(), 8);
    EXPECT_EQ(form->ImageTypeCombo->currentText(), "1, KOVI NDVI");
    EXPECT_EQ(form->ProjectionCombo->currentText(), "3, Geographic");
    EXPECT_EQ(form->TitleBox->text(), "Test image");
    EXPECT_EQ(texts({form->Heightbox,
                     form->WidthBox,
                     form->LatCenterBox,
                     form->LongCenterBox,
                     form->XCenterBox,
                     form->YCenterBox,
                     form->DXBox,
                     form->DYbox}),
              (QStringList{"2", "3", "12.5", "-3.25", "1.5", "1.0", "1000.0", "0.125"}));
    for (QLineEdit *box : valueBoxes(*form) + QList<QLineEdit *>{form->ParallelBox, form->OtherParallelBox})
        EXPECT_FALSE(box->isVisible()) << box->objectName().toStdString();
    // All eight right-hand labels are off, yet label 13 still carries its text.
    EXPECT_EQ(rightLabels(*form), "00000000");
    EXPECT_TRUE(form->lblHeader[10]->isEnabled());
    EXPECT_EQ(form->lblHeader[13]->text(), "Lower limit (0-255)");
    EXPECT_FALSE(form->ButtonOK->isEnabled());
    // Enter goes to Export, not to OK, which is disabled here.
    EXPECT_TRUE(form->btnExport->isDefault());  // Enter exports

    form->ButtonCancel->click();
    EXPECT_TRUE(form->Closed());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(HeaderEditor, UserDefinedChosenShowsTheInitialValuesAndSavesThem) {
    const QString path = images.image("kovi.img", TestHeader(1, 3));
    ImageHeader expected = HeaderImages::read(path);
    auto form = open(path);
    // Picking 200 enables OK and fills the value group with 0, 255, 0, 1, 0, 0. The projection
    // stays Geographic, so labels 11 and 12 stay off.
    choose(form->ImageTypeCombo, "200, user-defined");
    EXPECT_TRUE(form->ButtonOK->isEnabled());
    for (QLineEdit *box : valueBoxes(*form)) EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(texts(valueBoxes(*form)), (QStringList{"0", "255", "0", "1", "0", "0"}));
    EXPECT_EQ(rightLabels(*form), "00111111");

    form->ButtonOK->click();
    EXPECT_TRUE(form->Closed());
    // expected was read before the dialog opened, and only the fields the dialog set are changed,
    // so any other field that moved fails the comparison.
    expected.ImageType = 200;
    expected.LowerLimit = 0;
    expected.UpperLimit = 255;
    expected.MissingValue = 0;
    expected.Slope = 1;
    expected.Intercept = 0;
    expected.Decimals = 0;
    EXPECT_EQ(fields(HeaderImages::read(path)), fields(expected));
}

// Type 216 with projection 8 shows both parallels and all eight labels. Switching to Geographic
// hides the parallel boxes but keeps their text, and the save still writes zero.
TEST_F(HeaderEditor, GeographicChosenFor216HidesTheParallelsAndSavesZero) {
    const QString path = images.image("user16.img", TestHeader(216, 8));
    ImageHeader expected = HeaderImages::read(path);
    auto form = open(path);
    EXPECT_EQ(form->ProjectionCombo->currentText(), "8, Albers Equal-Area Conic");
    EXPECT_EQ(texts({form->ParallelBox, form->OtherParallelBox}), (QStringList{"20.0", "60.0"}));
    EXPECT_EQ(texts(valueBoxes(*form)), (QStringList{"1", "250", "0", "0.5", "-10.0", "2"}));
    EXPECT_EQ(rightLabels(*form), "11111111");

    choose(form->ProjectionCombo, "3, Geographic");
    EXPECT_FALSE(form->ParallelBox->isVisible());
    EXPECT_EQ(form->ParallelBox->text(), "20.0");  // hiding keeps the text
    EXPECT_EQ(rightLabels(*form), "00111111");
    form->ButtonOK->click();
    expected.Projection = 3;
    expected.Parallel1 = 0;
    expected.Parallel2 = 0;
    EXPECT_EQ(fields(HeaderImages::read(path)), fields(expected));
}

// A non-number in a hidden box is not checked; the save goes through with no message. In a shown
// box it gives exactly one message, puts focus back in that box and leaves the file byte for byte.
TEST_F(HeaderEditor, ANonNumberStopsSaveOnlyInAShownBox) {
    struct Case {
        qint16 type, projection;
        QLineEdit *FormHeader::*box;
        bool saves;
    };
    const Case cases[] = {
        {1, 3, &FormHeader::LowerLimitBox, true},     // value group hidden: written as 0
        {1, 3, &FormHeader::OtherParallelBox, true},  // parallels hidden
        {200, 4, &FormHeader::LowerLimitBox, false},
        {200, 4, &FormHeader::OtherParallelBox, false},
        {1, 3, &FormHeader::DXBox, false},
        {1, 3, &FormHeader::WidthBox, false},
    };
    for (const Case &c : cases) {
        messages.messages.clear();
        const QString path = images.image("boxes.img", TestHeader(c.type, c.projection));
        // The bytes taken before opening are what prove a refused save wrote nothing.
        const QByteArray before = images.bytes("boxes.img");
        auto form = open(path);
        // Applies the member pointer from the case to this form's boxes.
        QLineEdit *box = (*form).*c.box;
        const std::string name = box->objectName().toStdString();
        type(box, "abc");
        form->ButtonOK->click();
        EXPECT_EQ(form->Closed(), c.saves) << name;
        if (c.saves) {
            EXPECT_TRUE(messages.messages.isEmpty()) << name;
            continue;
        }
        ASSERT_EQ(messages.messages.size(), 1) << name;
        EXPECT_EQ(messages.messages[0].title, form->windowTitle());
        EXPECT_EQ(messages.messages[0].text, GetText(8242));
        EXPECT_EQ(form->focusWidget(), box) << name;
        EXPECT_EQ(images.bytes("boxes.img"), before) << name;
    }
}

// The cases show rounding half to even (12.5 gives 12, 13.5 gives 14, 2.5 gives 2) and trimmed
// spaces. 40000 is above qint16's 32767 and reports Overflow instead.
TEST_F(HeaderEditor, WholeNumbersRoundHalvesToEvenAndOverflowIsReported) {
    const struct {
        const char *typed;
        qint16 height;  // 0: the conversion fails
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"2.5", 2}, {" 7 ", 7}, {"32767.4", 32767}, {"40000", 0}};
    // An image that holds the pixels of every height typed.
    ImageHeader tall = TestHeader(1, 3);
    // The save refuses a height that announces more rows than the file holds, so the image is made
    // 32767 rows tall; every height typed then fits.
    tall.Height = 32767;
    for (const auto &c : cases) {
        messages.messages.clear();
        const QString path = images.image("round.img", tall);
        auto form = open(path);
        type(form->Heightbox, QString::fromLatin1(c.typed));
        form->ButtonOK->click();
        if (c.height != 0) {
            EXPECT_TRUE(form->Closed()) << c.typed;
            EXPECT_EQ(HeaderImages::read(path).Height, c.height) << c.typed;
            continue;
        }
        EXPECT_FALSE(form->Closed());
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text, "Error =  Overflow\r\nRoutine =  FormHeader.ButtonOK_Click");
        EXPECT_EQ(HeaderImages::read(path).Height, 32767);
    }
}

// An empty title is stored as one space, and the recorded line shows it as a blank between commas.
// The line lists every field in order, with 1.0 written as "1" and eight zeros for the hidden
// parallels and value group.
TEST_F(HeaderEditor, RecordingAppendsOneLineWithABlankForAnEmptyTitle) {
    Recording recording;
    const QString path = images.image("rec.img", TestHeader(1, 3));
    {
        auto form = open(path);
        type(form->TitleBox, "");
        form->ButtonOK->click();
        ASSERT_TRUE(form->Closed());
    }
    EXPECT_EQ(HeaderTitle(HeaderImages::read(path)), " ");
    const QStringList expected{"Process Header Edit, \"" + path +
                               ",  , 1, 3, 2, 3, 12.5, -3.25, 1.5, 1, 1000, 0.125, 0, 0, 0, 0, 0, 0, 0, 0\""};
    EXPECT_EQ(recording.lines(), expected);

    // Exit without saving adds nothing.
    answer = false;
    // Answering No to Exit's question closes the dialog, records nothing and leaves the title on
    // disk as it was.
    auto form = open(path);
    type(form->TitleBox, "changed");
    form->ButtonCancel->click();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(questions, (QStringList{"Header Exit|Save changes?"}));
    EXPECT_EQ(recording.lines(), expected);
    EXPECT_EQ(HeaderTitle(HeaderImages::read(path)), " ");
}

// Yes at Exit runs the same check as OK. The empty DX box stops it, so the dialog stays open, and
// the next Escape asks a second time and saves.
TEST_F(HeaderEditor, ExitsYesSavesAndAFailedCheckKeepsTheDialogOpen) {
    const QString path = images.image("exit.img", TestHeader(1, 3));
    answer = true;
    auto form = open(path);
    type(form->TitleBox, "Saved on exit");
    type(form->DXBox, "");
    form->ButtonCancel->click();  // Yes: Save, which the empty box stops
    EXPECT_FALSE(form->Closed());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, GetText(8242));
    type(form->DXBox, "250");
    form->reject();  // the Escape key
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(questions.size(), 2);
    const ImageHeader saved = HeaderImages::read(path);
    EXPECT_EQ(HeaderTitle(saved), "Saved on exit");
    EXPECT_EQ(saved.DX, 250);
}

// Escape at Exit's question ("Save changes?") backs out: the dialog stays
// open with its edits, the file is left as it was, and the next Exit asks
// again.
TEST_F(HeaderEditor, EscapeAtExitsQuestionKeepsTheDialogWithItsEdits) {
    const QString path = images.image("escaped.img", TestHeader(1, 3));
    // Reads the file as it was before any edit; an unopenable file gives an empty array.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto form = open(path);
    type(form->TitleBox, "Not yet saved");
    // StayOpen stands for Escape pressed at the question itself, as distinct from a yes or no
    // answer.
    const SeamGuard escape = veldra::commands::closeAsker.replace([this](const QString &text, const QString &title) {
        questions << title + QLatin1Char('|') + text;
        return veldra::commands::CloseAnswer::StayOpen;
    });
    form->reject();  // the Escape key: Exit
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(form->TitleBox->text(), "Not yet saved");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(questions.size(), 1);
}

// While debugging, the header comes from BatchLine, not the file. ImgName is taken from the line,
// the file is neither read nor created until OK, and the title keeps the space that follows the
// comma.
TEST_F(HeaderEditor, DebuggingShowsTheBatchLineReadsNoFileAndRecordsNothing) {
    const QString path = images.path("debugged.img");
    BatchLine = "Process Header Edit, \"" + path +
                ", Debugged, 200, 4, 10, 20, 1.5, -2.25, 5, 6, 1000, 1000.5, 30, 60, 1, 250, 0, 0.5, -10, 2\"";
    BatchMode = kBatchDebugging;
    auto form = open(QStringLiteral("/elsewhere/old.img"));
    EXPECT_EQ(ImgName, path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(form->ImageTypeCombo->currentText(), "200, user-defined");
    EXPECT_EQ(form->ProjectionCombo->currentText(), "4, Lambert Conic");
    EXPECT_EQ(texts({form->TitleBox, form->Heightbox, form->LatCenterBox, form->DYbox, form->ParallelBox}),
              (QStringList{" Debugged", "10", "1.5", "1000.5", "30.0"}));
    EXPECT_EQ(texts(valueBoxes(*form)), (QStringList{"1", "250", "0", "0.5", "-10.0", "2"}));
    EXPECT_TRUE(form->ButtonOK->isEnabled());

    form->ButtonOK->click();
    EXPECT_TRUE(form->Closed());
    // Saving does not change the batch state it was opened in.
    EXPECT_EQ(BatchMode, kBatchDebugging);
    const ImageHeader saved = HeaderImages::read(path);
    EXPECT_EQ(saved.Width, 20);
    EXPECT_EQ(saved.UpperLimit, 250);
    EXPECT_EQ(saved.DY, 1000.5);
}

// "x" where the projection code belongs makes loading fail: one message from FormActivate, and the
// batch halts. The empty boxes then stop OK, and no file is created.
TEST_F(HeaderEditor, DebuggingAFaultyLineHaltsAndSaveIsRefused) {
    BatchLine = "Process Header Edit, \"" + images.path("bad.img") + ", t, 200, x\"";
    BatchMode = kBatchDebugging;
    auto form = open(QString());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.endsWith("Routine =  FormHeader.Form_Activate"));
    EXPECT_EQ(BatchMode, kBatchHalted);
    form->ButtonOK->click();
    ASSERT_EQ(messages.messages.size(), 2);
    EXPECT_EQ(messages.messages[1].text, GetText(8242));
    EXPECT_FALSE(QFile::exists(images.path("bad.img")));
}

// Codes missing from the lists show as a bare number entry. The edited title and YCenter are the
// only fields that change, and the three bytes after the header survive the save.
TEST_F(HeaderEditor, ASavedHeaderDiffersInTheEditedFieldsOnly) {
    const struct {
        qint16 type, projection;
        const char *typeEntry, *projectionEntry;
        bool values;
    } cases[] = {
        {1, 3, "1, KOVI NDVI", "3, Geographic", false},
        {200, 4, "200, user-defined", "4, Lambert Conic", true},
        {204, 8, "204", "8, Albers Equal-Area Conic", true},  // codes the lists lack keep their own entry
        {208, 7, "208", "7", true},
        {7, 0, "7", "0, None", false},
    };
    for (const auto &c : cases) {
        const QString path = images.image("edit.img", TestHeader(c.type, c.projection), "\x07\x08\x09");
        ImageHeader expected = HeaderImages::read(path);
        auto form = open(path);
        EXPECT_EQ(form->ImageTypeCombo->currentText(), c.typeEntry);
        EXPECT_EQ(form->ProjectionCombo->currentText(), c.projectionEntry);
        EXPECT_EQ(form->SlopeBox->isVisible(), c.values) << c.type;
        type(form->TitleBox, "Edited");
        type(form->YCenterBox, "4");
        form->ButtonOK->click();
        ASSERT_TRUE(form->Closed()) << c.type;
        SetHeaderTitle(expected, "Edited");
        expected.YCenter = 4;
        EXPECT_EQ(fields(HeaderImages::read(path)), fields(expected)) << c.type;
        EXPECT_TRUE(images.bytes("edit.img").endsWith("\x07\x08\x09")) << c.type;
    }
}

// A missing file reports the engine's open error with the system's text for ENOENT. Both combos
// stay unselected and both groups show, so OK is refused.
TEST_F(HeaderEditor, AnUnreadableHeaderIsReportedWithTheEnginesMessage) {
    const QString missing = images.path("missing.img");
    auto form = open(missing);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Error =  Unable to open file \"" + missing +
                  "\": " + QString::fromLocal8Bit(engine::system_reason(ENOENT)) + ".\r\nRoutine =  Common.OpenFile");
    EXPECT_EQ(form->windowTitle(), "Header - " + missing);
    EXPECT_EQ(form->ImageTypeCombo->currentIndex(), -1);
    EXPECT_EQ(form->ProjectionCombo->currentIndex(), -1);
    EXPECT_TRUE(form->ParallelBox->isVisible());
    EXPECT_TRUE(form->SlopeBox->isVisible());
    EXPECT_TRUE(form->ButtonOK->isEnabled());
    form->ButtonOK->click();
    EXPECT_EQ(messages.messages.back().text, GetText(8242));
    EXPECT_FALSE(QFile::exists(missing));
    // Exit asks even with nothing typed here, and the No answer closes the dialog.
    form->ButtonCancel->click();  // asks; No closes
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(form->Closed());
    // The error did not stay pending in the engine.
    ImageHeader h{};
    // Loading a good header right after succeeds, which it would not if the earlier failure were
    // still pending.
    EXPECT_TRUE(LoadImageHeader(images.image("good.img", TestHeader(1, 3)), h, QString()));
}

// The editor opens only a header of this system: a text, a vector map, a
// colour table or a workbook is refused with the engine's reason, shown as
// an unreadable header is, and Save writes nothing into it. The header
// alone, as the editor's own save makes it for a missing name, opens and
// is saved; so does an image whose header announces more pixels than it
// holds, once its height is made to fit them.
TEST_F(HeaderEditor, OnlyAHeaderOfThisSystemIsOpened) {
    const QByteArray lines = QByteArray::fromStdString(not_images::text_lines());
    images.write("notes.txt", lines);
    images.write("map.bna", QByteArray::fromStdString(not_images::vector_map()));
    images.write("grey.clr", QByteArray::fromStdString(not_images::colour_table()));
    images.write("table.xlsx", QByteArray::fromStdString(not_images::workbook()));
    // An empty workbook would make its case meaningless, so its bytes are checked first.
    ASSERT_FALSE(images.bytes("table.xlsx").isEmpty());
    const QString whole = images.image("whole.img", TestHeader(1, 3));
    // One byte short of the two rows of three 8-bit pixels that the header announces.
    images.write("short.img", images.bytes("whole.img").chopped(1));

    const struct {
        const char *file, *refusal;  // the refusal after the file's path
    } cases[] = {
        {"notes.txt", " is a text file, not an ORB image."},
        {"map.bna", " is a text file, not an ORB image."},
        {"grey.clr", " is a text file, not an ORB image."},
        {"table.xlsx", " is a zip package (a workbook), not an ORB image."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        messages.messages.clear();
        questions.clear();
        const QString path = images.path(QString::fromLatin1(c.file));
        const QByteArray before = images.bytes(QString::fromLatin1(c.file));
        auto form = open(path);
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text,
                  "Error =  " + path + QString::fromLatin1(c.refusal) + "\r\nRoutine =  ProcessImageCheck");
        EXPECT_EQ(form->ImageTypeCombo->currentIndex(), -1);
        EXPECT_TRUE(form->Heightbox->text().isEmpty());
        form->ButtonOK->click();
        EXPECT_EQ(messages.messages.back().text, GetText(8242));
        form->ButtonCancel->click();  // asks; No closes
        EXPECT_TRUE(form->Closed());
        // Neither the refused open nor the refused save touched the file.
        EXPECT_EQ(images.bytes(QString::fromLatin1(c.file)), before);
    }
    // The header alone.
    messages.messages.clear();
    const QString alone = images.path("alone.img");
    ASSERT_TRUE(SaveImageHeader(alone, TestHeader(1, 3), QString()));
    auto opened = open(alone);
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(opened->Heightbox->text(), "2");
    type(opened->TitleBox, "Alone");
    opened->ButtonOK->click();
    ASSERT_TRUE(opened->Closed());
    EXPECT_EQ(HeaderTitle(HeaderImages::read(alone)), "Alone");
    // A header alone is 512 bytes, and saving keeps it that size.
    EXPECT_EQ(images.bytes("alone.img").size(), 512);

    // An image one byte short of its second row: opened; saved as it stands
    // it is refused, kept byte for byte; with one row it is saved.
    messages.messages.clear();
    const QString shortImage = images.path("short.img");
    const QByteArray shortBytes = images.bytes("short.img");
    auto mended = open(shortImage);
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(mended->Heightbox->text(), "2");
    type(mended->TitleBox, "Mended");
    mended->ButtonOK->click();
    ASSERT_EQ(messages.messages.size(), 1);
    // Two rows of 3 pixels at 8 bits need 6 bytes, but the file holds 5 after its 512-byte header,
    // so the save is refused.
    EXPECT_EQ(messages.messages[0].text,
              "Error =  Header not written: it would announce 2 rows of 3 pixels of 8 bits (6 bytes), and " +
                  shortImage + " holds 5 after its first 512.\r\nRoutine =  ProcessHeaderSave");
    EXPECT_FALSE(mended->Closed());
    EXPECT_EQ(images.bytes("short.img"), shortBytes);
    // One row needs 3 bytes, which the 5 cover, so this save goes through and leaves the pixel
    // bytes untouched.
    type(mended->Heightbox, "1");
    mended->ButtonOK->click();
    ASSERT_TRUE(mended->Closed());
    EXPECT_EQ(HeaderImages::read(shortImage).Height, 1);
    EXPECT_EQ(HeaderTitle(HeaderImages::read(shortImage)), "Mended");
    EXPECT_EQ(images.bytes("short.img").mid(512), shortBytes.mid(512));

    // While a batch is debugged the header comes from the line, and the save
    // refuses the file the line names.
    messages.messages.clear();
    const QString notes = images.path("notes.txt");
    BatchLine = "Process Header Edit, \"" + notes +
                ", Debugged, 200, 4, 10, 20, 1.5, -2.25, 5, 6, 1000, 1000.5, 30, 60, 1, 250, 0, 0.5, -10, 2\"";
    // A debugged line needs no file to open, so the refusal comes only at save time, from
    // ProcessHeaderSave.
    BatchMode = kBatchDebugging;
    auto form = open(notes);
    EXPECT_TRUE(messages.messages.isEmpty());
    form->ButtonOK->click();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Error =  " + notes + " is a text file, not an ORB image.\r\nRoutine =  ProcessHeaderSave");
    EXPECT_EQ(images.bytes("notes.txt"), lines);
}

// An upper limit of 300 fails the engine's range check at save. The dialog keeps the typed text,
// records nothing and leaves the file as it was; 200 then saves and records one line.
TEST_F(HeaderEditor, AFailedSaveKeepsTheEditsAndRecordsNothing) {
    Recording recording;
    const QString path = images.image("range.img", TestHeader(200, 4));
    const QByteArray before = images.bytes("range.img");
    auto form = open(path);
    type(form->UpperLimitBox, "300");
    form->ButtonOK->click();
    EXPECT_FALSE(form->Closed());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_TRUE(messages.messages[0].text.contains("Range check error")) << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.endsWith("Routine =  ProcessHeaderSave"))
        << messages.messages[0].text.toStdString();
    EXPECT_EQ(form->UpperLimitBox->text(), "300");
    EXPECT_TRUE(form->ButtonOK->isEnabled());
    EXPECT_TRUE(recording.lines().isEmpty());
    EXPECT_EQ(images.bytes("range.img"), before);

    type(form->UpperLimitBox, "200");
    form->ButtonOK->click();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(HeaderImages::read(path).UpperLimit, 200);
    EXPECT_EQ(recording.lines().size(), 1);
}

// The box stops at 80 characters of the 90 typed, and the file's title is exactly those 80.
TEST_F(HeaderEditor, TheTitleBoxHoldsEightyCharacters) {
    const QString path = images.image("long.img", TestHeader(1, 3));
    auto form = open(path);
    type(form->TitleBox, QString(90, u'a'));
    EXPECT_EQ(form->TitleBox->text().size(), 80);
    form->ButtonOK->click();
    EXPECT_EQ(HeaderTitle(HeaderImages::read(path)), QString(80, u'a'));
}

// Under the French locale, 12.5 shows as "12,5". A point is not read as a decimal mark, so OK
// refuses it and focuses the box; "7,25" saves as 7.25. The scope puts the old locale back at the
// end.
TEST_F(HeaderEditor, BoxesShowAndReadTheLocalesDecimalMark) {
    const LocaleScope french(QLocale(QLocale::French, QLocale::France));
    const QString path = images.image("locale.img", TestHeader(1, 3));
    auto form = open(path);
    EXPECT_EQ(form->LatCenterBox->text(), "12,5");
    EXPECT_EQ(form->YCenterBox->text(), "1,0");
    type(form->LatCenterBox, "7.25");  // no number in this locale
    form->ButtonOK->click();
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(form->focusWidget(), form->LatCenterBox);
    type(form->LatCenterBox, "7,25");
    form->ButtonOK->click();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(HeaderImages::read(path).LatCenter, 7.25);
}

// Moves by (-13, -17) and exits with no edits. A new dialog that is only constructed, never shown
// or activated, already stands at that place.
TEST_F(HeaderEditor, OpensWhereItLastClosed) {
    const QString path = images.image("place.img", TestHeader(1, 3));
    QPoint closedAt;
    {
        auto form = open(path);
        form->move(form->pos() - QPoint(13, 17));
        closedAt = form->pos();
        form->ButtonCancel->click();
    }
    FormHeader again(HeaderEditCall());
    EXPECT_EQ(again.pos(), closedAt);
}

}  // namespace VELDRA_TEST_FILE
