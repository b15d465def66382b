// The calibrated colour-table editor's window offscreen: what it shows over
// an image window, the colour bar's columns, the notice while the ranges
// are inconsistent, help on Esc and closing.
#include "colour/form_lut_editor.h"

#include "colour/editor_seams.h"
#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/process_options.h"
#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/seam.h"
#include "report_recorder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// Builds the calibrated colour-table editor over a temporary image and a two-class table. Seams
// replace the calibration, the active window's files, the histogram, the row-count input, the
// yes/no question and help. The form is not made in SetUp: openForm builds it, so a test can first
// change the table or the histogram.
class LutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reports().clear();
        // Both files must exist on disk, but only the table gets content; the image's calibration
        // and histogram come through the seams.
        for (const char *name : {"image.img", "table.clr"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (QLatin1String(name) == QLatin1String("table.clr"))
                file.write(
                    "From\tTo\tRed\tGreen\tBlue\tLegend\r\n11\t99\t0\t0\t255\tlow\r\n100\t255\t255\t0\t0\thigh\r\n");
        }
        // A slope of 0.5 and an offset of -10 give V = -10 + 0.5 * C, so class 11 shows -4.5 and
        // class 255 shows 117.5.
        seams.replace(calibrationReader, [](const QString &) { return std::optional<Calibration>({0.5, -10}); });
        seams.replace(veldra::commands::spreadActiveWindowFile,
                      [this]() -> std::optional<QString> { return dir.filePath("image.img"); });
        seams.replace(veldra::commands::spreadActiveWindowColorTable,
                      [this]() -> std::optional<QString> { return dir.filePath("table.clr"); });
        // Class c counts c, so the counts differ and the graph has a scale; HistogramCases
        // overwrites this for each case.
        for (std::size_t c = 0; c < histogram.size(); ++c) histogram[c] = qint32(c);
        // Each call is counted. When histogramReadable is false the reader reports through
        // ErrorMessage and returns false without touching counts.
        seams.replace(histogramReader, [this](const QString &, const QString &, Histogram &counts) {
            ++histogramReads;
            if (!histogramReadable) {
                // The reader reports the display engine's own message.
                ErrorMessage(QStringLiteral("cannot read"), QStringLiteral("engine"));
                return false;
            }
            counts = histogram;
            return true;
        });
        // Answers every input prompt with answer, which stays empty until a test sets it.
        seams.replace(inputAsker, [this](const QString &, const QString &, const QString &) { return answer; });
        // Counts each yes/no question and answers No.
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &, const QString &) {
            ++questions;
            return false;
        });
        // Records the help context number that each help request passes.
        seams.replace(veldra::commands::optionsHelpHandler, [this](int context) { helpContexts << context; });
    }
    // Opens the editor over the table (by default the fixture's two classes).
    void openForm(const QByteArray &table = {}) {
        // An empty argument keeps the fixture's two-class table; given bytes replace table.clr
        // before the form reads it.
        if (!table.isEmpty()) {
            QFile file(dir.filePath("table.clr"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(table);
        }
        form = new FormLUTeditor;
        // Delete on close makes the QPointer null after a close, and show() is needed for the
        // isVisible checks.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
    QStringList shown() const {
        QStringList texts;
        // A report with a routine appears as "routine:message", the form the histogram cases
        // expect.
        for (const Report &r : reports()) texts << (r.hasRoutine ? r.routine + u':' + r.message : r.message);
        return texts;
    }
    void TearDown() override {
        if (form) {
            // Clearing the changed flag lets the close go ahead without the yes/no question.
            form->editor.changed = false;
            form->close();
        }
    }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }

    QTemporaryDir dir;
    SeamScope seams;
    QScopedValueRollback<QString> clrName{ClrName}, imgName{ImgName};
    QPointer<FormLUTeditor> form;
    std::optional<QString> answer;
    int questions = 0;
    QList<int> helpContexts;
    Histogram histogram{};
    bool histogramReadable = true;
    int histogramReads = 0;
};

TEST_F(LutWindow, ShowsTheWindowsTableWithItsColourBar) {
    openForm();
    EXPECT_EQ(form->windowTitle(), "Color Table Editor - table");
    ASSERT_EQ(form->GridMain->rowCount(), 2);
    // "-4.5" is -10 + 0.5 * 11, from the first class's From; 117.5 is -10 + 0.5 * 255, from the
    // second class's To.
    EXPECT_EQ(form->GridMain->item(0, 1)->text(), "-4.5");
    EXPECT_EQ(form->GridMain->item(1, 2)->text(), "117.5");
    EXPECT_EQ(form->GridMain->item(1, 3)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(form->lblFunction->text(), "V = -10.0 + 0.5 * C");
    EXPECT_EQ(form->txtCurrentV->text(), "---------");
    // Classes 11-99 and 100-255 in proportion 99:156.
    EXPECT_EQ(form->GridSel->lastWidths, (std::vector<qint16>{2178, 3432}));
    EXPECT_TRUE(form->GridSel->isVisible());
    EXPECT_TRUE(form->GridSel->isEnabled());
    EXPECT_FALSE(form->lblError->isVisible());
    // One bar for each class from 0 to 255.
    EXPECT_EQ(form->HistoBox->bars.size(), 256u);
    // The single border between the two classes lies at the first width. The widths total 5610, or
    // 22 units per class, so 22 * 99 = 2178.
    EXPECT_EQ(form->HistoBox->borders, std::vector<int>({2178}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(LutWindow, RowsDefineShowsTheNoticeInsteadOfTheColourBar) {
    openForm();
    // The asker's "3" sets three rows. The row added beyond the file's two leaves the ranges in
    // error, so the notice replaces the colour bar and the histogram draws no bars.
    answer = "3";
    action("mnuRowsDefine")->trigger();
    EXPECT_EQ(form->GridMain->rowCount(), 3);
    EXPECT_TRUE(form->lblError->isVisible());
    EXPECT_EQ(form->lblError->text(), "Cannot display color distribution (Errors found in ranges)");
    EXPECT_FALSE(form->GridSel->isVisible());
    EXPECT_TRUE(form->HistoBox->bars.empty());
}

TEST_F(LutWindow, EscOpensHelpAndExitClosesAnUnchangedTableWithoutAQuestion) {
    openForm();
    // The key goes straight to the form, which passes help context 7400; the window stays open.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &escape);
    EXPECT_EQ(helpContexts, QList<int>({7400}));
    EXPECT_TRUE(form->isVisible());
    action("mnuFileExit")->trigger();
    // Processing events lets the close finish. With WA_DeleteOnClose the form may be gone or only
    // hidden, so both outcomes pass.
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(questions, 0);
}

TEST_F(LutWindow, ReadoutWhileTheButtonIsHeld) {
    openForm();
    // Setting downX marks the button as held at that x. While it is set, showReadout fills the C
    // and V box; barReleased then clears the box and marks the table changed.
    form->GridSel->downX = 2778;
    form->showReadout(5556 / 2.0);
    EXPECT_EQ(form->txtCurrentV->text(), "C = 128 / V = 53.8");
    form->barReleased(2778);
    EXPECT_EQ(form->txtCurrentV->text(), "---------");
    EXPECT_TRUE(form->editor.changed);
}

TEST_F(LutWindow, HistogramCases) {
    // Each case reopens the form with its own histogram. Equal counts give a report and no bars. A
    // single filled class gives 256 bars, with that class's bar reaching the top at 0. An
    // unreadable histogram gives only the engine's report.
    const struct {
        const char *name;
        bool readable;
        int filled;  // -1: every class the same count
        std::size_t bars;
        QStringList reports;
    } cases[] = {
        {"all classes alike", true, -1, 0, {"FormColorTable.GraphScaleFactors:All values are the same"}},
        {"one class", true, 7, 256, {}},
        {"unreadable", false, 7, 0, {"engine:cannot read"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        histogramReadable = c.readable;
        // For -1, every class gets 5; otherwise every class is 0 except the chosen one, which gets
        // 100.
        histogram.fill(c.filled < 0 ? 5 : 0);
        if (c.filled >= 0) histogram[std::size_t(c.filled)] = 100;
        openForm();
        EXPECT_EQ(form->HistoBox->bars.size(), c.bars);
        EXPECT_EQ(shown(), c.reports);
        // The colour bar is built in every case.
        EXPECT_TRUE(form->GridSel->isVisible());
        EXPECT_EQ(form->GridSel->lastWidths.size(), 2u);
        if (c.bars != 0) {
            EXPECT_DOUBLE_EQ(form->HistoBox->bars[std::size_t(c.filled)].top(), 0);
        }
        // The close deletes the form, so the next case starts from a fresh one.
        form->close();
    }
}

TEST_F(LutWindow, TheHistogramIsReadOnceAndTheBarTakesNoMouseFrom25Classes) {
    // Builds 25 classes of ten values each, 0-9 up to 240-249, black with empty legends. The table
    // goes to many.clr, so openForm still starts from the two-class table.
    QByteArray table = "From\tTo\tRed\tGreen\tBlue\tLegend\r\n";
    for (int c = 0; c < 25; ++c)
        table += QByteArray::number(c * 10) + '\t' + QByteArray::number(c * 10 + 9) + "\t0\t0\t0\t\r\n";
    openForm();
    EXPECT_TRUE(form->GridSel->isEnabled());
    QFile file(dir.filePath("many.clr"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(table);
    file.close();
    // The options dialog comes back accepted, with row 0 naming the new table and row 1 the same
    // image.
    seams.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
        dialog.rows[0].text = dir.filePath("many.clr");
        dialog.rows[1].text = dir.filePath("image.img");
        return true;
    });
    action("mnuFileOpen")->trigger();
    EXPECT_EQ(form->windowTitle(), "Color Table Editor - many");
    EXPECT_EQ(form->GridSel->lastWidths.size(), 25u);
    EXPECT_TRUE(form->GridSel->isVisible());
    EXPECT_FALSE(form->GridSel->isEnabled());
    // The histogram is read once in all, across the first opening and File Open over the same
    // image file.
    EXPECT_EQ(histogramReads, 1);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
