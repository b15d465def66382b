// The style pickers and the table field picker, offscreen.
#include "commands/browse_field.h"
#include "commands/form_crop.h"
#include "commands/picker_choices.h"
#include "commands/style_pickers.h"
#include "commands/table_names.h"

#include "command_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// Sends a synthetic left press at (2,2) of the widget, and with twice also a double-click at the
// same point; no release event is sent.
void clickOn(QWidget *w, bool twice = false) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    if (twice) {
        QMouseEvent dbl(
            QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
    }
}

// Plays `person` into the modal dialog once it shows.
template <class Dialog>
void whenShown(std::function<void(Dialog &)> person) {
    // A zero-delay timer fires once an event loop runs, and the modal dialog's own loop runs it
    // after the dialog shows, so the lambda finds the dialog as the active modal widget.
    QTimer::singleShot(0, [person] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Only the QDialog cast was checked; the cast to Dialog assumes the caller named the right
        // type.
        person(*static_cast<Dialog *>(dialog));
    });
}

// Writes the content to a new file in the directory and returns its path; the file closes when
// QFile leaves scope.
QString writeTable(QTemporaryDir &dir, const char *name, const char *content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

}  // namespace

// Each kind is capped at its highest entry and negatives become 0: colours stop at 15, lines at 9,
// fills and points at 7.
TEST(StylePickers, EntryValuesAreLimitedToTheRange) {
    struct Case {
        PickerKind kind;
        int entry, current;
    } cases[] = {{PickerKind::Colour, 20, 15},
                 {PickerKind::Colour, 0, 0},
                 {PickerKind::Line, -1, 0},
                 {PickerKind::Line, 12, 9},
                 {PickerKind::Fill, 8, 7},
                 {PickerKind::Fill, -3, 0},
                 {PickerKind::Point, 99, 7},
                 {PickerKind::Point, 3, 3}};
    for (const auto &c : cases) EXPECT_EQ(clampPickerChoice(c.kind, c.entry), c.current);
    EXPECT_EQ(paletteColour(9), QColor(0, 0, 255));
    EXPECT_EQ(paletteColour(7), QColor(192, 192, 192));
}

// ColorChoice 20 opens on 15, the capped value; Cancel after clicking sample 3 keeps 20 and sets
// EGACancelled, while OK after the same click stores 3 and clears it.
TEST(StylePickers, ColourPickerOpensOnTheEntryAndCancelLeavesIt) {
    ColorChoice = 20;
    int opened = -1;
    whenShown<StylePicker>([&](StylePicker &p) {
        opened = p.current();
        clickOn(p.sample(3));
        p.reject();
    });
    showStylePicker(PickerKind::Colour);
    EXPECT_EQ(opened, 15);
    EXPECT_EQ(ColorChoice, 20);
    EXPECT_TRUE(EGACancelled);

    whenShown<StylePicker>([&](StylePicker &p) {
        clickOn(p.sample(3));
        p.pressOk();
    });
    showStylePicker(PickerKind::Colour);
    EXPECT_EQ(ColorChoice, 3);
    EXPECT_FALSE(EGACancelled);
}

// A label click moves the selector to the same place as a sample click, 2 pixels up and left of
// the sample; a double-click on label 5 closes the picker with FillChoice 5.
TEST(StylePickers, LabelAndSampleSelectAlikeAndDoubleClickChooses) {
    StylePicker picker(PickerKind::Colour);
    clickOn(picker.numberLabel(6));
    const QPoint byLabel = picker.selector()->pos();
    clickOn(picker.sample(6));
    EXPECT_EQ(picker.selector()->pos(), byLabel);
    EXPECT_EQ(byLabel, picker.sample(6)->pos() - QPoint(2, 2));

    FillChoice = 1;
    whenShown<StylePicker>([](StylePicker &p) { clickOn(p.numberLabel(5), true); });
    showStylePicker(PickerKind::Fill);
    EXPECT_EQ(FillChoice, 5);
}

// Renders each kind of picker offscreen and requires a non-null image.
TEST(StylePickers, EverySampleDraws) {
    for (PickerKind kind : {PickerKind::Colour, PickerKind::Line, PickerKind::Fill, PickerKind::Point}) {
        StylePicker picker(kind);
        const QImage image = picker.grab().toImage();
        EXPECT_FALSE(image.isNull());
    }
}

TEST(StylePickers, NumberLabelsStayClearOfTheSamples) {
    // Each number stands beneath its sample, wholly visible: no sample of the
    // next row covers it and it stays inside the dialog.
    for (PickerKind kind : {PickerKind::Colour, PickerKind::Line, PickerKind::Fill, PickerKind::Point}) {
        StylePicker picker(kind);
        // The sample counts are 16 colours, 10 lines, and 8 each of fills and points, one above
        // each cap in the clamp test.
        const int count = kind == PickerKind::Colour ? 16 : kind == PickerKind::Line ? 10 : 8;
        for (int i = 0; i < count; ++i) {
            const QRect label = picker.numberLabel(i)->geometry();
            // The label's top must lie below its sample's bottom edge.
            EXPECT_GT(label.top(), picker.sample(i)->geometry().bottom()) << int(kind) << " label " << i;
            EXPECT_TRUE(picker.rect().contains(label)) << int(kind) << " label " << i;
            // Checks the label against every sample, its own included.
            for (int j = 0; j < count; ++j)
                EXPECT_FALSE(label.intersects(picker.sample(j)->geometry()))
                    << int(kind) << " label " << i << " sample " << j;
        }
    }
}

// Header names after the first column become field names, upper-cased and unquoted; numbers in the
// first line give column numbers "1", "2"; a one-column table gives no fields and one report of
// text 8712.
TEST(TableNames, FieldNamesFromAHeaderOrTheirNumbers) {
    QTemporaryDir dir;
    EXPECT_EQ(GetFieldNames(writeTable(dir, "h.csv", "NAME,NDVI,\"Rain\"\r\nA,1,2\r\n")),
              QStringList({"NDVI", "RAIN"}));
    EXPECT_EQ(GetFieldNames(writeTable(dir, "n.csv", "A1,0.5,12\nB,1,2\n")), QStringList({"1", "2"}));
    reports().clear();
    EXPECT_TRUE(GetFieldNames(writeTable(dir, "one.csv", "NAME\nA\n")).isEmpty());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8712));
    EXPECT_EQ(reports()[0].routine, "formCrop.Form_Load");
}

// Row names come from the first column, upper-cased and trimmed, skipping a quoted header and
// empty lines; for example "mali " gives "MALI", and a table with no header keeps every row.
TEST(TableNames, RowNamesSkipAQuotedHeaderAndEmptyLines) {
    QTemporaryDir dir;
    EXPECT_EQ(GetRowNames(writeTable(dir, "r.csv", "\"NAME\",\"NDVI\",\"RAIN\"\n\"Kenya\",1,2\n\nmali ,3,4\n")),
              QStringList({"KENYA", "MALI"}));
    EXPECT_EQ(GetRowNames(writeTable(dir, "p.csv", "a,1\nb,2\n")), QStringList({"A", "B"}));
}

class FieldPicker : public CommandBench {};

// Row 0 names the table and FieldSourceRow points at it; with items 2 and 1 selected, FieldChoice
// becomes item 1, "RAIN", and a later Cancel leaves it at "RAIN".
TEST_F(FieldPicker, ListsTheTableOfTheRowAboveAndTakesTheTopmostSelection) {
    QTemporaryDir dir;
    const QString table = writeTable(dir, "t.csv", "NAME,NDVI,RAIN,TEMP\nA,1,2,3\n");
    QString name = table, field = "x";
    SetupOptionField(0, "Table", &name, ExistFileType, "");
    SetupOptionField(1, "Field", &field, CropType, "");
    FieldSourceRow = 0;
    FieldListKind = "Fields";
    FieldChoice = "unchanged";
    QStringList listed;
    whenShown<FormCropWindow>([&](FormCropWindow &w) {
        for (int i = 0; i < w.list()->count(); ++i) listed << w.list()->item(i)->text();
        w.list()->item(2)->setSelected(true);
        w.list()->item(1)->setSelected(true);
        w.okButton()->click();
    });
    ProgramRowPickers().field();
    EXPECT_EQ(listed, QStringList({"NDVI", "RAIN", "TEMP"}));
    EXPECT_EQ(FieldChoice, "RAIN");

    whenShown<FormCropWindow>([](FormCropWindow &w) { w.cancelButton()->click(); });
    ProgramRowPickers().field();
    EXPECT_EQ(FieldChoice, "RAIN");
}

// An empty table name returns with no dialog and no report; a missing file gives one report, text
// 8710, then the path, then text 8711.
TEST_F(FieldPicker, NothingOpensWithoutATable) {
    QString empty, missing = "/no/such/table.csv";
    SetupOptionField(0, "Table", &empty, ExistFileType, "");
    FieldSourceRow = 0;
    ProgramRowPickers().field();  // returns at once: nothing modal was shown
    EXPECT_TRUE(reports().empty());
    SetupOptionField(0, "Table", &missing, ExistFileType, "");
    ProgramRowPickers().field();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8710) + missing + GetText(8711));
    EXPECT_EQ(reports()[0].routine, "FormCrop.Form_Load");
}

}  // namespace VELDRA_TEST_FILE
