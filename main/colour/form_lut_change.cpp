/*
 * Runs the modal dialog that edits one colour-table row through four exchange values. The
 * constructor captions the controls, lays them out in a fixed-size grid and fills the boxes from
 * LutEntryBoxTexts using the locale's decimal point. OK hands the box texts to AcceptLutEntry,
 * which either takes them back into the exchange values or names the box that failed.
 * ChangeLutEntry copies a LutEntry into the exchange values before Execute and copies them back
 * only when the dialog is confirmed, so a cancelled dialog leaves the entry untouched. The colour
 * box repaints on each text change, and done saves the placement on every way out.
 */
#include "colour/form_lut_change.h"

#include "colour/lut_editor.h"
#include "colour/lut_entry.h"
#include "core/error_reporter.h"
#include "core/text_fallback.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>

namespace colour {

namespace {

constexpr qint16 kTextSelectColour = 9134;  // "Select color"

// Designed sizes are in twips and are divided by this fixed ratio with integer division; for
// example, 708 twips give a minimum text height of 47 pixels.
constexpr int kTwipsPerPixel = 15;

// The texts of this dialog exist in English only: French and Spanish show
// the English wording.
QString caption(qint16 id, const char *english) { return GetTextOr(id, english); }

// Fills the box background with the colour and picks a contrasting text colour: lightness below
// 128 on Qt's 0 to 255 scale gets white text, anything else black, so a dark colour with lightness
// 60 shows white digits.
void paintBox(QLineEdit *box, const QColor &colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, colour.lightness() < 128 ? Qt::white : Qt::black);
    box->setPalette(palette);
}

}  // namespace

FormLUTchange::FormLUTchange(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLUTchange"));
    // A fixed dialog frame: no minimise or maximise button, no taskbar entry.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Only the first character of the locale's decimal point is kept. The same character is used
    // to fill the boxes and to convert them on OK, so a value shown as 1,5 in a comma locale reads
    // back the same.
    decimalPoint_ = QLocale().decimalPoint().at(0);

    lblFrom = new QLabel(this);
    lblTo = new QLabel(this);
    lblColor = new QLabel(this);
    lblLegend = new QLabel(this);
    txtValFrom = new QLineEdit(this);
    txtValFrom->setObjectName(QStringLiteral("txtValFrom"));
    txtValTo = new QLineEdit(this);
    txtValTo->setObjectName(QStringLiteral("txtValTo"));
    txtColor = new QLineEdit(this);
    txtColor->setObjectName(QStringLiteral("txtColor"));
    txtColor->setAutoFillBackground(true);
    cmdColor = new QPushButton(this);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    // Only OK is the default button, so Enter in a box presses OK rather than the colour button or
    // Cancel.
    cmdColor->setAutoDefault(false);
    txtLegend = new QPlainTextEdit(this);
    txtLegend->setObjectName(QStringLiteral("txtLegend"));
    // Tab moves focus out of the legend box instead of inserting a tab character, so the tab order
    // continues on to the buttons.
    txtLegend->setTabChangesFocus(true);
    txtLegend->setMinimumHeight(708 / kTwipsPerPixel);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    lblFrom->setBuddy(txtValFrom);
    lblTo->setBuddy(txtValTo);
    lblColor->setBuddy(txtColor);
    lblLegend->setBuddy(txtLegend);

    auto *grid = new QGridLayout(this);
    // The dialog is held at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(lblFrom, 0, 0);
    grid->addWidget(txtValFrom, 0, 1, 1, 2);
    grid->addWidget(lblTo, 1, 0);
    grid->addWidget(txtValTo, 1, 1, 1, 2);
    grid->addWidget(lblColor, 2, 0);
    grid->addWidget(txtColor, 2, 1);
    grid->addWidget(cmdColor, 2, 2);
    grid->addWidget(lblLegend, 3, 0, Qt::AlignTop);
    grid->addWidget(txtLegend, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    // Minimum column widths come from the designed twips: 852/15 gives 56 pixels for the value
    // column and 900/15 gives 60 pixels for the button column.
    grid->setColumnMinimumWidth(1, 852 / kTwipsPerPixel);
    grid->setColumnMinimumWidth(2, 900 / kTwipsPerPixel);

    connect(txtColor, &QLineEdit::textChanged, this, &FormLUTchange::txtColor_Change);
    connect(cmdColor, &QPushButton::clicked, this, &FormLUTchange::cmdColor_Click);
    connect(cmdOK, &QPushButton::clicked, this, &FormLUTchange::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Restores the saved placement before the captions and values are set; done saves it again on
    // the way out.
    LoadFormSettings(*this);
    setWindowTitle(caption(8980, "Change LUT Entry"));
    lblFrom->setText(caption(8981, "From:"));
    lblTo->setText(caption(8982, "To:"));
    lblColor->setText(caption(8983, "Color:"));
    lblLegend->setText(caption(8984, "Legend:"));
    cmdOK->setText(caption(7420, "&OK"));
    cmdCancel->setText(caption(7421, "&Cancel"));
    cmdColor->setText(caption(8983, "Color:"));

    const LutEntryTexts texts = LutEntryBoxTexts(decimalPoint_);
    txtValFrom->setText(texts.from);
    txtValTo->setText(texts.to);
    txtColor->setText(texts.color);
    // Paints the box explicitly rather than relying on setText, because setText emits textChanged
    // only when the text actually changes.
    txtColor_Change(texts.color);
    txtLegend->setPlainText(texts.legend);
    txtValFrom->setFocus();
}

bool FormLUTchange::Execute() {
    // The dialog lives on the stack and is destroyed on return, after confirmed() has been read.
    FormLUTchange dialog(QApplication::activeWindow());
    dialog.exec();
    return dialog.confirmed();
}

bool ChangeLutEntry(LutEntry &entry) {
    LUTEntryFrom = entry.From;
    LUTEntryTo = entry.To;
    LUTEntryColor = entry.Color;
    LUTEntryLegend = entry.Legend;
    // On refusal the entry is not written at all.
    if (!FormLUTchange::Execute()) return false;
    // On confirmation the whole entry is replaced by the four exchange values, in From, To, Color,
    // Legend order.
    entry = {LUTEntryFrom, LUTEntryTo, LUTEntryColor, LUTEntryLegend};
    return true;
}

void FormLUTchange::txtColor_Change(const QString &text) {
    qint32 value = 0;
    if (LutEntryColour(text, value) != NumberError::None) return;  // the background stays
    // A number that parses but yields no RGB colour also leaves the background unchanged.
    if (const std::optional<QColor> colour = LutEntryRgb(value)) paintBox(txtColor, *colour);
}

void FormLUTchange::cmdColor_Click() {
    try {
        // The dialog starts at the row's colour as it was handed over, not at
        // the number in the box; a cancel puts that colour back.
        const QString title = GetTextOr(kTextSelectColour, "Select color");
        // The program binds the colour dialog; unbound, nothing is chosen.
        const std::optional<qint32> chosen = colourChooser ? colourChooser(LUTEntryColor, title) : std::nullopt;
        // value_or puts the starting colour back when the chooser returns nothing. Writing the box
        // fires txtColor_Change, which repaints it.
        txtColor->setText(QString::number(chosen.value_or(LUTEntryColor)));
    } catch (const std::exception &e) {
        // A failure in the chooser is reported under this method's name, and the box keeps its
        // previous text.
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLUTchange.cmdColor_Click"));
    }
}

void FormLUTchange::cmdOK_Click() {
    const LutEntryTexts texts{txtValFrom->text(), txtValTo->text(), txtColor->text(), txtLegend->toPlainText()};
    // An empty optional means every box converted.
    const std::optional<LutEntryFailure> failure = AcceptLutEntry(texts, decimalPoint_);
    if (!failure) {
        confirmed_ = true;
        accept();
        return;
    }
    ErrorMessage(failure->message, QStringLiteral("FormLUTchange.cmdOK_Click"));
    // Any failing box other than From or To is treated as the colour box.
    QLineEdit *box = failure->box == LutEntryBox::From ? txtValFrom
                     : failure->box == LutEntryBox::To ? txtValTo
                                                       : txtColor;
    box->setFocus();
    // Selecting 0 to 255 covers the whole text of the box, so typing replaces the bad value.
    box->setSelection(0, 255);
}

void FormLUTchange::done(int result) {
    // Runs for accept and reject alike, since both end in done, so the placement is saved however
    // the dialog closes.
    SaveFormSettings(*this);
    QDialog::done(result);
}

}  // namespace colour
