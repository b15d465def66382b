// The entry dialog of the calibrated colour-table editor: the texts of its
// boxes, their conversion back into the four exchange values, and the dialog
// itself offscreen (OK, cancel, a box that does not convert, the colour box
// and its colour dialog).
#include "colour/lut_entry.h"
#include "colour/form_lut_change.h"
#include "colour/lut_editor.h"

#include "core/language.h"
#include "report_recorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// The exchange values as a caller leaves them, put back after each test.
class ExchangeValues : public ::testing::Test {
protected:
    // Gives the four exchange values known starting values. Tests with a loop call SetUp again to
    // reset them before each case.
    void SetUp() override {
        reports().clear();
        LUTEntryFrom = 11;
        LUTEntryTo = 99.5;
        LUTEntryColor = 65280;
        LUTEntryLegend = QStringLiteral("low");
    }
    // These members are built before SetUp runs, so they keep the values from before the fixture
    // and restore them after each test.
    QScopedValueRollback<double> from{LUTEntryFrom};
    QScopedValueRollback<double> to{LUTEntryTo};
    QScopedValueRollback<qint32> color{LUTEntryColor};
    QScopedValueRollback<QString> legend{LUTEntryLegend};
};

TEST(LutEntryText, ValuesShowAsOrdinaryDecimalTextWithFifteenDigits) {
    struct Case {
        double value;
        QChar point;
        const char *text;
    } cases[] = {
        {0.1, u'.', "0.1"},
        {-10, u'.', "-10"},
        {0, u'.', "0"},
        {-0.0, u'.', "0"},
        {99.5, u',', "99,5"},
        {123456789012345.0, u'.', "123456789012345"},
        {1e15, u'.', "1E+15"},
        {0.0001, u'.', "0.0001"},
        {0.00001, u'.', "1E-05"},
        {1.0 / 3.0, u'.', "0.333333333333333"},
        {0.12345678901234567, u'.', "0.123456789012346"},
        {-2.5e-7, u',', "-2,5E-07"},
    };
    // At most 15 significant digits are shown, and -0 shows as "0". 123456789012345 (15 digits)
    // stays plain, but 1e15 turns to "1E+15", and 0.00001 turns to "1E-05" with a signed two-digit
    // exponent. The decimal mark is the one passed in.
    for (const Case &c : cases) EXPECT_EQ(LutEntryNumberText(c.value, c.point), c.text) << c.value;
}

TEST(LutEntryText, BoxesReadBackWithTheUsersDecimalMark) {
    struct Case {
        const char *text;
        QChar point;
        NumberError error;
        double value;
    } cases[] = {
        {"0.1", u'.', NumberError::None, 0.1},
        {"  -10 ", u'.', NumberError::None, -10},
        {"99,5", u',', NumberError::None, 99.5},
        {"99.5", u',', NumberError::None, 99.5},
        {"1E+15", u'.', NumberError::None, 1e15},
        {"", u'.', NumberError::TypeMismatch, 0},
        {"abc", u'.', NumberError::TypeMismatch, 0},
        {"12abc", u'.', NumberError::TypeMismatch, 0},
        {"1E+400", u'.', NumberError::Overflow, 0},
    };
    // Blanks around the text are ignored, and a dot is read even when the user's mark is a comma.
    // Empty text and trailing letters are a type mismatch, and 1E+400 is beyond double range,
    // giving an overflow. The value is checked only when there is no error.
    for (const Case &c : cases) {
        double value = 0;
        EXPECT_EQ(LutEntryNumber(QString::fromUtf8(c.text), c.point, value), c.error) << c.text;
        if (c.error == NumberError::None) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(LutEntryText, ColourBoxReadsAWholeNumberRoundingHalvesToEven) {
    struct Case {
        const char *text;
        NumberError error;
        qint32 value;
    } cases[] = {
        {"255", NumberError::None, 255},
        {"2.5", NumberError::None, 2},
        {"3.5", NumberError::None, 4},
        {"-1", NumberError::None, -1},
        {"16777216", NumberError::None, 16777216},
        {"2147483647", NumberError::None, 2147483647},
        {"2147483648", NumberError::Overflow, 0},
        {"-2147483649", NumberError::Overflow, 0},
        {"x", NumberError::TypeMismatch, 0},
        {"", NumberError::TypeMismatch, 0},
    };
    // Fractions round half to even: 2.5 gives 2 and 3.5 gives 4. Any qint32 passes, including -1
    // and 16777216. One past either end of the qint32 range is an overflow.
    for (const Case &c : cases) {
        qint32 value = 0;
        EXPECT_EQ(LutEntryColour(QString::fromUtf8(c.text), value), c.error) << c.text;
        if (c.error == NumberError::None) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(LutEntryText, ColourValuesPaintRedInTheLowByte) {
    // Red is the low byte, green the next and blue the third, so 0x123456 paints as red 0x56,
    // green 0x34, blue 0x12.
    EXPECT_EQ(LutEntryRgb(255), QColor(255, 0, 0));
    EXPECT_EQ(LutEntryRgb(65280), QColor(0, 255, 0));
    EXPECT_EQ(LutEntryRgb(16711680), QColor(0, 0, 255));
    EXPECT_EQ(LutEntryRgb(0x123456), QColor(0x56, 0x34, 0x12));
    // Values below 0 or above 0xFFFFFF give no colour.
    EXPECT_FALSE(LutEntryRgb(-1));
    EXPECT_FALSE(LutEntryRgb(16777216));
}

TEST(LutEntryText, LineBreaksInTheLegendBecomeBlanks) {
    struct Case {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"  low  ", "low"},
        {"two\nlines", "two lines"},
        {"two\r\nlines", "two lines"},
        {"a\rb\n\nc", "a b  c"},
        {"ends\n", "ends"},
        {"\ttab kept", "\ttab kept"},
    };
    // Blanks at both ends are dropped, and each CR, LF or CRLF becomes one blank, so "\n\n" gives
    // two blanks. A leading tab stays.
    for (const Case &c : cases) EXPECT_EQ(LutEntryLegendText(QString::fromUtf8(c.typed)), c.kept) << c.typed;
}

TEST_F(ExchangeValues, UnchangedBoxesGiveBackTheValuesAsShown) {
    LUTEntryFrom = 0.1;
    LUTEntryTo = 0.12345678901234567;
    // LutEntryBoxTexts formats the four exchange values as the dialog's boxes would show them.
    const LutEntryTexts texts = LutEntryBoxTexts(u'.');
    EXPECT_EQ(texts.from, "0.1");
    EXPECT_EQ(texts.color, "65280");
    EXPECT_EQ(texts.legend, "low");
    // An empty result means every box converted. The values are then written back as read from the
    // texts, so To returns rounded to 15 digits.
    EXPECT_FALSE(AcceptLutEntry(texts, u'.'));
    EXPECT_EQ(LUTEntryFrom, 0.1);
    EXPECT_EQ(LUTEntryTo, 0.123456789012346);  // rounded to 15 digits
    EXPECT_EQ(LUTEntryColor, 65280);
    EXPECT_EQ(LUTEntryLegend, "low");
}

TEST_F(ExchangeValues, ABoxThatDoesNotConvertStopsAtItKeepingTheValuesBefore) {
    struct Case {
        LutEntryTexts texts;
        LutEntryBox box;
        const char *message;
        double from, to;
    } cases[] = {
        {{"", "5", "1", "x"}, LutEntryBox::From, "Type mismatch", 11, 99.5},
        {{"1", "abc", "1", "x"}, LutEntryBox::To, "Type mismatch", 1, 99.5},
        {{"1", "2", "x", "x"}, LutEntryBox::Color, "Type mismatch", 1, 2},
        {{"1", "2", "99999999999", "x"}, LutEntryBox::Color, "Overflow", 1, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        // Boxes convert in the order From, To, Color. Each value is written as soon as it
        // converts, and the first failure stops the rest. In the third case From 1 and To 2 are
        // written while the colour stays 65280, and the legend is never reached.
        const auto failure = AcceptLutEntry(c.texts, u'.');
        ASSERT_TRUE(failure) << c.texts.from.toStdString();
        EXPECT_EQ(failure->box, c.box);
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(LUTEntryFrom, c.from);
        EXPECT_EQ(LUTEntryTo, c.to);
        EXPECT_EQ(LUTEntryColor, 65280);
        EXPECT_EQ(LUTEntryLegend, "low");
    }
}

TEST_F(ExchangeValues, NoCheckOfTheRowItselfFromAboveToAndAnyColourPass) {
    // No check across boxes is made: a From of 50 above a To of 10 and a colour of -5 are both
    // written.
    EXPECT_FALSE(AcceptLutEntry({"50", "10", "-5", " two\nlines "}, u'.'));
    EXPECT_EQ(LUTEntryFrom, 50);
    EXPECT_EQ(LUTEntryTo, 10);
    EXPECT_EQ(LUTEntryColor, -5);
    EXPECT_EQ(LUTEntryLegend, "two lines");
}

// The dialog offscreen.
class Dialog : public ExchangeValues {
protected:
    void SetUp() override {
        ExchangeValues::SetUp();
        // The dialog opens on the exchange values set by ExchangeValues::SetUp.
        form = new FormLUTchange;
        form->show();
    }
    // `form` is a QPointer, so if the dialog is already destroyed it is null here and delete does
    // nothing.
    void TearDown() override { delete form.data(); }
    // The swatch is the Base colour of the colour box's palette.
    QColor colourBox() const { return form->txtColor->palette().color(QPalette::Base); }
    QPointer<FormLUTchange> form;
};

TEST_F(Dialog, OpensCaptionedWithTheRowsValues) {
    EXPECT_EQ(form->windowTitle(), "Change LUT Entry");
    EXPECT_EQ(form->lblFrom->text(), "From:");
    EXPECT_EQ(form->lblLegend->text(), "Legend:");
    EXPECT_EQ(form->cmdColor->text(), "Color:");
    EXPECT_EQ(form->cmdOK->text(), "&OK");
    EXPECT_TRUE(form->cmdOK->isDefault());
    EXPECT_EQ(form->txtValFrom->text(), "11");
    EXPECT_EQ(form->txtValTo->text(), "99.5");
    EXPECT_EQ(form->txtColor->text(), "65280");
    // 65280 paints as green.
    EXPECT_EQ(colourBox(), QColor(0, 255, 0));
    EXPECT_EQ(form->txtLegend->toPlainText(), "low");
    // The dialog is not confirmed until OK succeeds.
    EXPECT_FALSE(form->confirmed());
}

TEST(DialogLanguage, FrenchAndSpanishShowTheirCaptions) {
    const struct {
        qint16 offset;
        const char *title;
        const char *to;
        const char *colour;
        const char *cancel;
    } cases[] = {
        {kOffsetFrench, "Modifier une entrée de la table de couleurs", "À :", "Couleur :", "&Annuler"},
        {kOffsetSpanish, "Cambiar una entrada de la tabla de colores", "Hasta:", "Color:", "&Cancelar"},
    };
    for (const auto &c : cases) {
        // The language offset applies for one case only. Captions come from it when the form is
        // built.
        QScopedValueRollback<qint16> language(LanguageOffset, c.offset);
        FormLUTchange form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.lblTo->text(), QString::fromUtf8(c.to));
        EXPECT_EQ(form.lblColor->text(), QString::fromUtf8(c.colour));
        EXPECT_EQ(form.cmdCancel->text(), QString::fromUtf8(c.cancel));
    }
    // Building the form in either language reports nothing.
    EXPECT_TRUE(reports().empty());
}

TEST_F(Dialog, TheColourBoxIsPaintedAsItsNumberChanges) {
    form->txtColor->setText("255");
    EXPECT_EQ(colourBox(), QColor(255, 0, 0));
    // A text that does not convert leaves the last colour painted.
    form->txtColor->setText("x");
    EXPECT_EQ(colourBox(), QColor(255, 0, 0));
    form->txtColor->setText("16711679.6");  // rounds to 16711680, blue
    EXPECT_EQ(colourBox(), QColor(0, 0, 255));
    form->txtColor->setText("-1");  // paints nothing
    EXPECT_EQ(colourBox(), QColor(0, 0, 255));
    EXPECT_TRUE(reports().empty());
}

TEST_F(Dialog, TheColourDialogStartsAtTheRowsColourAndACancelPutsItBack) {
    qint32 started = -1;
    QString title;
    std::optional<qint32> answer;
    // The colour dialog is faked: it records the starting colour and the title, and returns
    // `answer`, where nullopt means cancel.
    auto chooser = colourChooser.replace([&](qint32 start, const QString &t) {
        started = start;
        title = t;
        return answer;
    });
    form->txtColor->setText("255");
    form->cmdColor_Click();  // cancelled
    // The dialog starts at the exchange colour 65280, not at the 255 typed in the box. The cancel
    // then puts the box back to that colour.
    EXPECT_EQ(started, 65280);
    EXPECT_EQ(title, "Select color");
    EXPECT_EQ(form->txtColor->text(), "65280");
    EXPECT_EQ(colourBox(), QColor(0, 255, 0));
    answer = 0x123456;
    // Clicking the button takes the same path as calling cmdColor_Click.
    form->cmdColor->click();
    EXPECT_EQ(form->txtColor->text(), QString::number(0x123456));
    EXPECT_EQ(colourBox(), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(LUTEntryColor, 65280);  // only OK writes it
}

TEST_F(Dialog, OkWritesTheFourValuesAndConfirms) {
    form->txtValFrom->setText(" 20 ");
    form->txtValTo->setText("30.25");
    form->txtColor->setText("255");
    // The text holds a line break and blanks at both ends, so it must read back as "first second".
    form->txtLegend->setPlainText("  first\nsecond ");
    form->cmdOK->click();
    EXPECT_TRUE(form->confirmed());
    // A confirmed OK also hides the dialog.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(LUTEntryFrom, 20);
    EXPECT_EQ(LUTEntryTo, 30.25);
    EXPECT_EQ(LUTEntryColor, 255);
    EXPECT_EQ(LUTEntryLegend, "first second");
}

TEST_F(Dialog, ABoxThatDoesNotConvertIsReportedSelectedAndTheDialogStays) {
    form->txtValFrom->setText("20");
    form->txtValTo->setText("abc");
    form->cmdOK->click();
    EXPECT_FALSE(form->confirmed());
    EXPECT_TRUE(form->isVisible());
    // The failure is reported once, under the dialog's OK routine.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, "Type mismatch");
    EXPECT_EQ(reports()[0].routine, "FormLUTchange.cmdOK_Click");
    // The failing box's text is left selected for the user.
    EXPECT_EQ(form->txtValTo->selectedText(), "abc");
    EXPECT_EQ(LUTEntryFrom, 20);  // written before the To box failed
    EXPECT_EQ(LUTEntryTo, 99.5);
}

TEST_F(Dialog, EscAndCancelCloseWithoutTouchingTheValues) {
    form->txtValFrom->setText("1");
    form->txtColor->setText("2");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to a box, not to the dialog, and still closes it. Nothing typed is written.
    QCoreApplication::sendEvent(form->txtValFrom, &escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->confirmed());
    EXPECT_EQ(LUTEntryFrom, 11);
    EXPECT_EQ(LUTEntryColor, 65280);
    // Shown again, Cancel likewise closes without writing.
    form->show();
    form->cmdCancel->click();
    EXPECT_FALSE(form->confirmed());
    EXPECT_EQ(LUTEntryTo, 99.5);
}

TEST_F(ExchangeValues, TheRowDialogHandsTheEntryOverAndTakesItBackWhenConfirmed) {
    LutEntry entry{20, 30.5, 255, QStringLiteral("wet")};
    // OK typed on the shown dialog.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<FormLUTchange *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->txtValFrom->text(), "20");
        EXPECT_EQ(dialog->txtValTo->text(), "30.5");
        EXPECT_EQ(dialog->txtColor->text(), "255");
        EXPECT_EQ(dialog->txtLegend->toPlainText(), "wet");
        dialog->txtValTo->setText("100");
        dialog->txtLegend->setPlainText("very\nwet");
        dialog->cmdOK->click();
    });
    // The entry's values go into the dialog. On OK they come back, with the legend's line break
    // turned into a blank.
    EXPECT_TRUE(ChangeLutEntry(entry));
    EXPECT_EQ(entry.From, 20);
    EXPECT_EQ(entry.To, 100);
    EXPECT_EQ(entry.Color, 255);
    EXPECT_EQ(entry.Legend, "very wet");
    // A closed dialog leaves the entry as it was.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<FormLUTchange *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtValTo->setText("5");
        // Closing without OK reports false, and the "5" typed into To is not taken.
        dialog->close();
    });
    EXPECT_FALSE(ChangeLutEntry(entry));
    EXPECT_EQ(entry.To, 100);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
