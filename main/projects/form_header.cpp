/*
 * A modal dialog that shows one image's header, lets the user edit it and writes it back. The
 * constructor builds every control at fixed design coordinates and loads the interface texts. The
 * first show defers FormActivate, which reads the header into header_ from the file, or from the
 * current batch line while debugging, and copies it into the boxes with fill(). Choosing a type or
 * projection shows or hides the matching group. Save validates the shown boxes with
 * CheckBoxValues, builds a fresh ImageHeader, writes it, records it while a batch is recorded, and
 * closes. Exit, Escape and a window close all pass through ButtonCancel_Click, and done() stores
 * the window settings once.
 */
#include "projects/form_header.h"

#include "batch/batch_header.h"
#include "batch/batch_recording.h"
#include "commands/close_question.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/form_placement.h"
#include "projects/header_engine.h"
#include "projects/header_export.h"
#include "projects/header_fields.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace {

// String-table ids passed to GetText; the 19 labels take consecutive ids starting at
// kTextFirstLabel, so label i uses kTextFirstLabel + i.
constexpr qint16 kTextCaption = 7404;        // "Image Header"
constexpr qint16 kTextCaptionPrefix = 7415;  // "Header - "
constexpr qint16 kTextSave = 7423;           // "&Save"
constexpr qint16 kTextExport = 1685;         // "&Export"
constexpr qint16 kTextExit = 7424;           // "&Exit"
constexpr qint16 kTextFirstLabel = 7470;     // "Title", then the other 18 labels
constexpr qint16 kTextSaveChanges = 8240;    // "Save changes?"
constexpr qint16 kTextHeaderExit = 8241;     // "Header Exit"
constexpr qint16 kTextNotNumeric = 8242;     // "Must be a numeric value!!!!"
// Prefix of the routine names given to ErrorMessage; for example, routine("Form_Load") gives
// "FormHeader.Form_Load".
const char *const kFormName = "FormHeader";

// Places and sizes of the design, in pixels (15 twips each).
constexpr QSize kFormSize(624, 237);
constexpr QPoint kFormPlace(202, 208);
// Entry i is the top y of the i-th box in the matching pointer list in the constructor;
// kRightBoxes also places labels 11 to 18.
constexpr int kLeftBoxes[] = {69, 90, 110, 130, 150, 170, 190, 210};  // Height to DY
constexpr int kRightBoxes[] = {26, 46, 66, 86, 106, 126, 146, 166};   // parallels, then the six values

QString routine(const char *name) { return QString::fromLatin1(kFormName) + u'.' + QString::fromLatin1(name); }

// Creates a line edit owned by `parent`, so Qt deletes it with the dialog; the object name lets
// the box be found by name.
QLineEdit *textBox(QWidget *parent, const char *name, const QRect &place, const QString &text = {}) {
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    return box;
}

QComboBox *listBox(QWidget *parent, const char *name, const QRect &place) {
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(place);
    return list;
}

// All three buttons share row y 207 and a 74 by 23 size, so only x tells them apart.
QPushButton *button(QWidget *parent, const char *name, const QString &text, int x) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 207, 74, 23);
    return b;
}

// Falls back to '.' when the locale reports an empty decimal point, so front() is never called on
// an empty string.
QChar localeDecimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? u'.' : point.front();
}

QString shownReal(double value) { return HeaderRealText(value, localeDecimalPoint()); }

// Chooses the entry of `code`; a code the list lacks gets an entry of its
// own number, so that it is shown and written back as it stands.
void chooseCode(QComboBox *list, qint16 code) {
    // Item data holds the code as an int, so the lookup must also pass an int.
    int index = list->findData(int(code));
    if (index < 0) {
        list->addItem(QString::number(code), int(code));
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

// The code of the chosen entry, 0 when none is chosen.
qint16 chosenCode(const QComboBox *list) {
    // After FormActivate resets the lists to index -1, a list the user never chose from still
    // reads 0 until chooseCode sets it.
    return list->currentIndex() < 0 ? qint16(0) : qint16(list->currentData().toInt());
}

// Text that HeaderBoxNumber rejects reads as 0.0; save runs CheckBoxValues first, so only the
// hidden boxes, which save never reads, can hold such text.
double boxValue(const QLineEdit *box) { return HeaderBoxNumber(box->text()).value_or(0.0); }

// A value that roundToInteger16 cannot store throws, and save's catch reports it under
// "ButtonOK_Click", returns false and leaves the dialog open.
qint16 boxInteger(const QLineEdit *box) {
    qint16 value = 0;
    const NumberError error = roundToInteger16(boxValue(box), value);
    if (error != NumberError::None) throw std::runtime_error(numberErrorText(error).toStdString());
    return value;
}

// The 20 values of a "Process Header Edit" line, numbers with "." whatever
// the locale.
QStringList lineValues(const QString &imageName, const ImageHeader &h) {
    // Order: name, title, the four 16-bit codes and sizes, eight reals, three limits, then slope,
    // intercept and decimals, which is 2 + 4 + 8 + 3 + 3 = 20. An empty title becomes one space so
    // that the field still has text.
    const QString title = HeaderTitle(h);
    QStringList values{imageName, title.isEmpty() ? QStringLiteral(" ") : title};
    for (qint16 v : {h.ImageType, h.Projection, h.Height, h.Width}) values << QString::number(v);
    for (double v : {h.LatCenter, h.LongCenter, h.XCenter, h.YCenter, h.DX, h.DY, h.Parallel1, h.Parallel2})
        values << doubleToText(v);
    for (qint16 v : {h.LowerLimit, h.UpperLimit, h.MissingValue}) values << QString::number(v);
    values << doubleToText(h.Slope) << doubleToText(h.Intercept) << QString::number(h.Decimals);
    return values;
}

}  // namespace

// Customize plus title hints give a title bar with no close box; a close that still arrives goes
// through closeEvent.
FormHeader::FormHeader(CommandCall call, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), call_(std::move(call)) {
    setObjectName(QString::fromLatin1(kFormName));
    // An English placeholder; the load below replaces it with GetText, and FormActivate adds the
    // image name.
    setWindowTitle(QStringLiteral("Image Header"));
    setModal(true);
    setFixedSize(kFormSize);
    move(kFormPlace);

    TitleBox = textBox(this, "TitleBox", {48, 4, 568, 19});
    TitleBox->setMaxLength(MVP5_TITLE_SIZE - 1);
    ImageTypeCombo = listBox(this, "ImageTypeCombo", {118, 25, 208, 19});
    ProjectionCombo = listBox(this, "ProjectionCombo", {118, 46, 208, 19});
    // Pointers to the members let one loop create and assign each field. This list, leftNames and
    // kLeftBoxes must stay in the same order.
    QLineEdit **left[] = {
        &Heightbox, &WidthBox, &LatCenterBox, &LongCenterBox, &XCenterBox, &YCenterBox, &DXBox, &DYbox};
    const char *leftNames[] = {
        "Heightbox", "WidthBox", "LatCenterBox", "LongCenterBox", "XCenterBox", "YCenterBox", "DXBox", "DYbox"};
    for (std::size_t i = 0; i < std::size(left); ++i)
        *left[i] = textBox(this, leftNames[i], {176, kLeftBoxes[i], 150, 19});
    QLineEdit **right[] = {&ParallelBox,
                           &OtherParallelBox,
                           &LowerLimitBox,
                           &UpperLimitBox,
                           &MissingValueBox,
                           &SlopeBox,
                           &InterceptBox,
                           &DecimalsBox};
    const char *rightNames[] = {"ParallelBox",
                                "OtherParallelBox",
                                "LowerLimitBox",
                                "UpperLimitBox",
                                "MissingValueBox",
                                "SlopeBox",
                                "InterceptBox",
                                "DecimalsBox"};
    // Defaults for the right column; fill overwrites only the shown groups, so a hidden group
    // keeps these texts.
    const char *rightTexts[] = {"0", "0", "0", "255", "0", "1", "0", "0"};
    for (std::size_t i = 0; i < std::size(right); ++i)
        *right[i] = textBox(this, rightNames[i], {516, kRightBoxes[i], 102, 19}, QString::fromLatin1(rightTexts[i]));

    // Labels 0 to 10 in the left column beside their boxes, 11 to 18 in the
    // right one.
    const int leftLabelRows[] = {4, 25, 46, 69, 90, 110, 130, 150, 170, 190, 210};
    // Labels 0 to 10 sit at x 4 with width 42 for label 0, 112 for labels 1 and 2, and 170 after
    // that. Label i from 11 on takes kRightBoxes[i - 11]; for example, label 13 gets y 66, the row
    // of LowerLimitBox.
    for (std::size_t i = 0; i < lblHeader.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblHeader%1").arg(i));
        if (i < std::size(leftLabelRows))
            label->setGeometry(4, leftLabelRows[i], i == 0 ? 42 : (i < 3 ? 112 : 170), 19);
        else
            label->setGeometry(340, kRightBoxes[i - std::size(leftLabelRows)], 174, 19);
        lblHeader[i] = label;
    }

    // Export gets its text from GetTextOr with a fallback; Save and Exit get English texts until
    // the load below. Export is the default button, so Enter exports.
    btnExport = button(this, "btnExport", GetTextOr(kTextExport, "&Export"), 386);
    ButtonOK = button(this, "ButtonOK", QStringLiteral("&Save"), 465);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("&Exit"), 543);
    btnExport->setDefault(true);

    connect(btnExport, &QPushButton::clicked, this, &FormHeader::btnExport_Click);
    connect(ButtonOK, &QPushButton::clicked, this, &FormHeader::ButtonOK_Click);
    connect(ButtonCancel, &QPushButton::clicked, this, &FormHeader::ButtonCancel_Click);
    // activated fires only on a user choice, never on setCurrentIndex, so filling the lists does
    // not enable Save.
    connect(ImageTypeCombo, &QComboBox::activated, this, &FormHeader::typeChosen);
    connect(ProjectionCombo, &QComboBox::activated, this, &FormHeader::projectionChosen);
    // A change by the user (never the filling) enables Save; entering a box
    // selects its text.
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        // ButtonOK as the context object ties the connection's life to the button.
        connect(box, &QLineEdit::textEdited, ButtonOK, [this] { ButtonOK->setEnabled(true); });
        box->installEventFilter(this);
    }

    // Load: the stored place, the texts of the interface language.
    try {
        // An exception here skips the remaining texts, which then keep their English placeholders.
        LoadFormSettings(*this);
        setWindowTitle(GetText(kTextCaption));
        for (std::size_t i = 0; i < lblHeader.size(); ++i)
            lblHeader[i]->setText(GetText(qint16(kTextFirstLabel + int(i))));
        ButtonOK->setText(GetText(kTextSave));
        ButtonCancel->setText(GetText(kTextExit));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("Form_Load"));
    }
}

// Filling is posted with a zero-delay timer so that the window shows before the header is read;
// activated_ stops later shows from posting again.
void FormHeader::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (activated_) return;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

// Selection is posted so that it runs after the focus event has been delivered. The base filter's
// result is returned so the event is not consumed.
bool FormHeader::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        QTimer::singleShot(0, this, [] { SelectAllOnFocus(); });
    return QDialog::eventFilter(watched, event);
}

void FormHeader::FormActivate() {
    // The flag is set before the try, so a failed activation is not retried on a later show.
    if (activated_) return;
    activated_ = true;
    try {
        for (const HeaderCodeEntry &entry : ImageTypeEntries())
            ImageTypeCombo->addItem(QString::fromLatin1(entry.text), int(entry.code));
        for (const HeaderCodeEntry &entry : ProjectionEntries())
            ProjectionCombo->addItem(QString::fromLatin1(entry.text), int(entry.code));
        // Index -1 leaves both lists blank until fill chooses the loaded codes.
        ImageTypeCombo->setCurrentIndex(-1);
        ProjectionCombo->setCurrentIndex(-1);
        setWindowTitle(ShownCaption(GetText(kTextCaptionPrefix), ImgName));

        ImageHeader read{};
        // When the check or the load fails, header_ stays zeroed and ImageTypeBox stays empty, so
        // CheckBoxValues later refuses Save.
        if (BatchMode == kBatchDebugging)
            BatchReadHeaderParams(read);  // the current line's values, no file
        else if (!CheckImageFile(ImgName, routine("Form_Activate")) ||
                 !LoadImageHeader(ImgName, read, routine("Form_Activate")))
            return;  // a file that is no image is not shown as one
        header_ = read;
        fill();
        // While debugging, Save starts enabled so that the line's values can be saved unchanged;
        // otherwise it waits for an edit or a choice.
        ButtonOK->setEnabled(BatchMode == kBatchDebugging);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("Form_Activate"));
    }
}

// ImageTypeBox and ProjectionBox keep the loaded codes as text, which is how CheckBoxValues knows
// that a header was loaded.
void FormHeader::fill() {
    const ImageHeader &h = header_;
    TitleBox->setText(HeaderTitle(h));
    chooseCode(ImageTypeCombo, h.ImageType);
    ImageTypeBox = QString::number(h.ImageType);
    chooseCode(ProjectionCombo, h.Projection);
    ProjectionBox = QString::number(h.Projection);
    Heightbox->setText(HeaderIntegerText(h.Height));
    WidthBox->setText(HeaderIntegerText(h.Width));
    LatCenterBox->setText(shownReal(h.LatCenter));
    LongCenterBox->setText(shownReal(h.LongCenter));
    XCenterBox->setText(shownReal(h.XCenter));
    YCenterBox->setText(shownReal(h.YCenter));
    DXBox->setText(shownReal(h.DX));
    DYbox->setText(shownReal(h.DY));
    const bool parallels = UsesParallels(h.Projection);
    if (parallels) {
        ParallelBox->setText(shownReal(h.Parallel1));
        OtherParallelBox->setText(shownReal(h.Parallel2));
    }
    showParallels(parallels);
    const bool values = KeepsStoredValues(h.ImageType);
    if (values) {
        LowerLimitBox->setText(HeaderIntegerText(h.LowerLimit));
        UpperLimitBox->setText(HeaderIntegerText(h.UpperLimit));
        MissingValueBox->setText(HeaderIntegerText(h.MissingValue));
        SlopeBox->setText(shownReal(h.Slope));
        InterceptBox->setText(shownReal(h.Intercept));
        DecimalsBox->setText(HeaderIntegerText(h.Decimals));
    }
    showValues(values);
}

void FormHeader::showParallels(bool shown) {
    ParallelBox->setVisible(shown);
    OtherParallelBox->setVisible(shown);
    // Labels 11 and 12 belong to the two parallel boxes; they are greyed, not hidden.
    for (std::size_t i : {11u, 12u}) lblHeader[i]->setEnabled(shown);
}

void FormHeader::showValues(bool shown) {
    for (QLineEdit *box : {LowerLimitBox, UpperLimitBox, MissingValueBox, SlopeBox, InterceptBox, DecimalsBox})
        box->setVisible(shown);
    // Labels 13 to 18 belong to the six limit and calibration boxes.
    for (std::size_t i = 13; i <= 18; ++i) lblHeader[i]->setEnabled(shown);
}

void FormHeader::typeChosen() {
    try {
        ButtonOK->setEnabled(true);
        // Save is enabled even when the user picks the entry that was already chosen.
        showValues(KeepsStoredValues(chosenCode(ImageTypeCombo)));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("ImageTypeCombo_Click"));
    }
}

void FormHeader::projectionChosen() {
    try {
        ButtonOK->setEnabled(true);
        showParallels(UsesParallels(chosenCode(ProjectionCombo)));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("ProjectionCombo_Click"));
    }
}

// Only the groups shown for the current list choices are checked, matching what save reads. The
// first failing box gets the message and the focus.
bool FormHeader::CheckBoxValues() {
    try {
        auto fails = [this](QLineEdit *box) {
            ShowMessage(windowTitle(), GetText(kTextNotNumeric), MessageIcon::Warning);
            if (box) box->setFocus();
            return false;
        };
        // A header was loaded (the two codes are never shown: no focus).
        if (!HeaderBoxNumber(ImageTypeBox) || !HeaderBoxNumber(ProjectionBox)) return fails(nullptr);
        for (QLineEdit *box : {Heightbox, WidthBox, LatCenterBox, LongCenterBox, XCenterBox, YCenterBox, DXBox, DYbox})
            if (!HeaderBoxNumber(box->text())) return fails(box);
        if (UsesParallels(chosenCode(ProjectionCombo)))
            for (QLineEdit *box : {ParallelBox, OtherParallelBox})
                if (!HeaderBoxNumber(box->text())) return fails(box);
        if (KeepsStoredValues(chosenCode(ImageTypeCombo)))
            for (QLineEdit *box : {LowerLimitBox, UpperLimitBox, MissingValueBox, SlopeBox, InterceptBox, DecimalsBox})
                if (!HeaderBoxNumber(box->text())) return fails(box);
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("CheckBoxValues"));
        return false;
    }
}

void FormHeader::ButtonOK_Click() { save(); }

// h starts zeroed, so the fields of a hidden group are written as zero rather than as the loaded
// values.
bool FormHeader::save() {
    try {
        if (!CheckBoxValues()) return false;
        ImageHeader h{};
        const QString title = TitleBox->text();
        // An empty title is written as one space, the same rule lineValues applies.
        SetHeaderTitle(h, title.isEmpty() ? QStringLiteral(" ") : title);
        h.ImageType = chosenCode(ImageTypeCombo);
        h.Projection = chosenCode(ProjectionCombo);
        h.Height = boxInteger(Heightbox);
        h.Width = boxInteger(WidthBox);
        h.LatCenter = boxValue(LatCenterBox);
        h.LongCenter = boxValue(LongCenterBox);
        h.XCenter = boxValue(XCenterBox);
        h.YCenter = boxValue(YCenterBox);
        h.DX = boxValue(DXBox);
        h.DY = boxValue(DYbox);
        if (UsesParallels(h.Projection)) {
            h.Parallel1 = boxValue(ParallelBox);
            h.Parallel2 = boxValue(OtherParallelBox);
        }
        if (KeepsStoredValues(h.ImageType)) {
            h.LowerLimit = boxInteger(LowerLimitBox);
            h.UpperLimit = boxInteger(UpperLimitBox);
            h.MissingValue = boxInteger(MissingValueBox);
            h.Decimals = boxInteger(DecimalsBox);
            h.Slope = boxValue(SlopeBox);
            h.Intercept = boxValue(InterceptBox);
        }
        // A failed write is reported with the engine's message; the dialog
        // keeps the edits and nothing is recorded.
        if (!SaveImageHeader(ImgName, h, routine("ButtonOK_Click"))) return false;
        header_ = h;
        // The recorded line takes the opening command's name and the 20 values of lineValues.
        if (BatchMode == kBatchRecording) BatchRecordValues(call_.name(), lineValues(ImgName, h));
        // Disabling Save marks the dialog unchanged, so a following Exit does not ask.
        ButtonOK->setEnabled(false);
        closeDialog();
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("ButtonOK_Click"));
        return false;
    }
}

// When CloseAfterQuestion returns false the dialog stays open with its edits; otherwise it closes
// below, or the save has already closed it.
void FormHeader::ButtonCancel_Click() {
    // Exit: a changed header asks first (commands/close_question.h); Yes
    // saves, and the save closes the dialog when it writes.
    if (ButtonOK->isEnabled() && !veldra::commands::CloseAfterQuestion({.text = GetText(kTextSaveChanges),
                                                                        .title = GetText(kTextHeaderExit),
                                                                        .routine = routine("ButtonCancel_Click")},
                                                                       [this] { return save(); }))
        return;
    closeDialog();
}

void FormHeader::btnExport_Click() { ExportImageHeader(ImgName); }

// Escape goes through Exit's question instead of QDialog closing at once.
void FormHeader::reject() { ButtonCancel_Click(); }

void FormHeader::closeEvent(QCloseEvent *event) {
    // Only the buttons close the dialog; a close from the window manager is
    // an Exit.
    event->ignore();
    // After done has run, closed_ stops a late close event from asking again.
    if (!closed_) ButtonCancel_Click();
}

void FormHeader::closeDialog() { done(QDialog::Accepted); }

// closed_ makes the settings store run only once, even when done is reached twice.
void FormHeader::done(int result) {
    if (!closed_) {
        closed_ = true;
        try {
            SaveFormSettings(*this);
        } catch (const std::exception &e) {
            ErrorMessage(QString::fromUtf8(e.what()), routine("Form_Unload"));
        }
    }
    QDialog::done(result);
}

// The dialog lives on the stack, and exec blocks until it finishes, so it is destroyed on return.
void ShowFormHeader(QWidget *parent, const CommandCall &call) {
    FormHeader form(call, parent);
    form.exec();
}
