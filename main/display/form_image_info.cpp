/*
 * A modal dialog that shows the image file of the current child window and its four pixel and line
 * bounds. The constructor builds the widgets with their designed English texts and then runs
 * Form_Load. Form_Load swaps in the language's texts, sizes the box, calls LoadFormSettings and
 * sets every value to a dash before asking the engine, so a value the engine cannot give stays a
 * dash. done calls SaveFormSettings on each close.
 */
#include "display/form_image_info.h"

#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "dialogs/form_placement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

constexpr qint16 kTextCaption = 8960;
constexpr qint16 kTextFilename = 8961;
constexpr qint16 kTextImageSize = 8962;
constexpr std::array<qint16, 4> kTextBounds = {8963, 8964, 8965, 8966};  // Pixel X1, Line Y1, Pixel X2, Line Y2
constexpr qint16 kTextOK = 7420;

// The designed texts, which stay where the interface language has none.
const char *const kDesignedCaption = "Image Information";
const char *const kDesignedFilename = "Filename";
const char *const kDesignedImageSize = "Image Size";
constexpr std::array<const char *, 4> kDesignedBounds = {"Pixel X1", "Line Y1", "Pixel X2", "Line Y2"};
const char *const kDesignedOK = "&OK";

const QString kFormName = QStringLiteral("FormImageInfo");
const QString kDash = QStringLiteral("-");

// A bound as shown: a leading blank when it is not negative.
QString boundText(qint16 value) { return (value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value); }

}  // namespace

FormImageInfo::FormImageInfo(std::function<qint16()> windowCurrent, std::function<FormSub *(qint16)> subWinList,
                             QWidget *parent)
    : QDialog(parent), windowCurrent_(std::move(windowCurrent)), subWinList_(std::move(subWinList)) {
    setObjectName(kFormName);
    // The dialog is fixed in size, with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QString::fromLatin1(kDesignedCaption));

    auto *layout = new QVBoxLayout(this);
    lblFilename = new QLabel(QString::fromLatin1(kDesignedFilename), this);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    layout->addWidget(lblFilename);
    lblFilename1 = new QPlainTextEdit(this);
    lblFilename1->setObjectName(QStringLiteral("lblFilename1"));
    lblFilename1->setReadOnly(true);
    lblFilename1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblFilename1->setFixedHeight(48);
    // The read-only edit takes the window colour as its base so that it looks like a label. Its
    // fixed 48-pixel height and permanent scroll bar still let a long path be scrolled.
    QPalette grey = lblFilename1->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    lblFilename1->setPalette(grey);
    layout->addWidget(lblFilename1);

    Frame = new QGroupBox(QString::fromLatin1(kDesignedImageSize), this);
    Frame->setObjectName(QStringLiteral("Frame"));
    auto *grid = new QGridLayout(Frame);
    // The four rows follow the order of kTextBounds: X1, Y1, X2, Y2, each label beside its value.
    for (int i = 0; i < 4; ++i) {
        lblLegend[size_t(i)] = new QLabel(QString::fromLatin1(kDesignedBounds[size_t(i)]), Frame);
        lblLegend[size_t(i)]->setObjectName(QStringLiteral("lblLegend%1").arg(i));
        lblSize[size_t(i)] = new QLabel(Frame);
        lblSize[size_t(i)]->setObjectName(QStringLiteral("lblSize%1").arg(i));
        grid->addWidget(lblLegend[size_t(i)], i, 0);
        grid->addWidget(lblSize[size_t(i)], i, 1);
    }
    layout->addWidget(Frame);

    cmdOK = new QPushButton(QString::fromLatin1(kDesignedOK), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);

    // Form_Load uses every widget created above, so it runs last.
    Form_Load();
}

void FormImageInfo::LoadFormImageInfoLang() {
    // A text the interface language lacks is reported once; it and the texts
    // after it keep their designed values, and the box goes on loading.
    try {
        setWindowTitle(GetText(kTextCaption));
        lblFilename->setText(GetText(kTextFilename));
        Frame->setTitle(GetText(kTextImageSize));
        for (size_t i = 0; i < kTextBounds.size(); ++i) lblLegend[i]->setText(GetText(kTextBounds[i]));
        cmdOK->setText(GetText(kTextOK));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Language.LoadFormImageInfoLang"));
    }
}

void FormImageInfo::Form_Load() {
    try {
        LoadFormImageInfoLang();
        // The size is fitted after the language texts are set, and LoadFormSettings runs after
        // that.
        adjustSize();
        LoadFormSettings(*this);
        // Dashes come first, so each early return below leaves a box showing dashes rather than
        // empty labels.
        lblFilename1->setPlainText(kDash);
        for (QLabel *label : lblSize) label->setText(kDash);

        const qint16 current = windowCurrent_ ? windowCurrent_() : qint16(-1);
        // With no current window (0 or less, or no windowCurrent_ hook) only dashes are shown.
        if (current <= 0) return;
        FormSub *form = subWinList_ ? subWinList_(current) : nullptr;
        if (form == nullptr) return;
        const QString file = form->executor().getWindowSubFilename();
        std::array<qint16, 4> bounds{};
        // The engine fills the four bounds and returns nonzero when it knows them.
        const bool known = MVD5(GetImageLinePixel)(
                               LibraryBytes(file).constData(), "", &bounds[0], &bounds[1], &bounds[2], &bounds[3]) != 0;
        // The file name is shown whether or not the bounds are known.
        lblFilename1->setPlainText(file);
        if (!known) {
            // Bounds the engine could not give stay dashes. Its failure is
            // taken here, so that the window's next command does not report
            // it as its own: shown for a named file, dropped for a window
            // that shows no image file.
            if (!file.isEmpty()) {
                DisplayError();
            } else {
                std::array<char, MVD5_TEXT_SIZE> message{};
                std::array<char, MVD5_TEXT_SIZE> routine{};
                // The pending engine error is read into local buffers and then discarded.
                MVD5(mvdGetError)(message.data(), message.size(), routine.data(), routine.size());
            }
            return;
        }
        // A non-negative bound gets a leading blank so that it lines up with negative ones: 640
        // shows as " 640", -3 as "-3".
        for (size_t i = 0; i < bounds.size(); ++i) lblSize[i]->setText(boundText(bounds[i]));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormImageInfo.Form_Load"));
    }
}

void FormImageInfo::done(int result) {
    // QDialog routes accept and reject through done, so the settings are saved however the box
    // closes.
    SaveFormSettings(*this);
    QDialog::done(result);
}
