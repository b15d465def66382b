#include "form_opts.h"

#include "browse_field.h"
#include "current_command.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace veldra::commands {

namespace {

// Geometry in pixels (15 twips to the pixel).
constexpr int kRowTop = 4;
constexpr int kRowStep = 20;
constexpr int kLabelLeft = 4;
constexpr int kValueWidth = 218;
constexpr int kValueHeight = 19;
constexpr int kBrowseSize = 22;
constexpr int kButtonTop = 172;
constexpr int kDesignWidth = 449;
constexpr int kDesignHeight = 197;
constexpr int kGap = 4;
constexpr int kYesNoListWidth = 48;

// Captions of the dialog.
constexpr qint16 kTextTitle = 7407;   // "Options"
constexpr qint16 kTextSave = 7427;    // "&Save parameters"
constexpr qint16 kTextHelp = 7428;    // "&Help"
constexpr qint16 kTextOk = 7420;      // "&OK"
constexpr qint16 kTextCancel = 7421;  // "&Cancel"

const QString kFormName = QStringLiteral("FormOpts");

QString caption(qint16 id, const char *english) {
    try {
        return GetText(id);
    } catch (const LanguageError &) {
        return QString::fromLatin1(english);
    }
}

// The window the dialog centres on: the program's main window, found among
// the top-level windows by its name, so that the dialog sits over it also
// when another window is active or none is (a command line, a batch).
QWidget *programMainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormMain")) return w;
    return QApplication::activeWindow();
}

}  // namespace

FormOptsWindow::FormOptsWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(kFormName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(caption(kTextTitle, "Options"));
    setFixedHeight(kDesignHeight);
    resize(kDesignWidth, kDesignHeight);
    for (int k = 0; k < kOptionRows; ++k) {
        const std::size_t i = std::size_t(k);
        label_[i] = new QLabel(this);
        text_[i] = new QLineEdit(this);
        list_[i] = new QComboBox(this);
        list_[i]->setEditable(true);
        browse_[i] = new QPushButton(QStringLiteral("..."), this);
        browse_[i]->setAutoDefault(false);
        const int top = kRowTop + kRowStep * k;
        label_[i]->move(kLabelLeft, top + 2);
        text_[i]->setGeometry(0, top, kValueWidth, kValueHeight);
        list_[i]->setGeometry(0, top, kValueWidth, kValueHeight);
        browse_[i]->setGeometry(0, top, kBrowseSize, kValueHeight);
        connect(text_[i], &QLineEdit::textChanged, this, [this, k](const QString &t) { onTextChanged(k, t); });
        connect(list_[i], &QComboBox::currentTextChanged, this, [this, k](const QString &t) { onListChanged(k, t); });
        connect(browse_[i], &QPushButton::clicked, this, [this, k] { onBrowse(k); });
        text_[i]->installEventFilter(this);
    }
    save_ = new QPushButton(caption(kTextSave, "&Save parameters"), this);
    help_ = new QPushButton(caption(kTextHelp, "&Help"), this);
    ok_ = new QPushButton(caption(kTextOk, "&OK"), this);
    cancel_ = new QPushButton(caption(kTextCancel, "&Cancel"), this);
    for (QPushButton *b : {save_, help_, cancel_}) b->setAutoDefault(false);
    ok_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [] { pressSave(); });
    connect(help_, &QPushButton::clicked, this, [] {
        if (optionsHelpHandler) optionsHelpHandler(FormOpts().helpContext);
    });
    connect(ok_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    LoadFormSettings(*this);
}

void FormOptsWindow::loadRows() {
    loading_ = true;
    setWindowTitle(FormOpts().caption);
    for (int k = 0; k < kOptionRows; ++k) refreshRow(k);
    loading_ = false;
    for (int k = 0; k < kOptionRows; ++k)
        if (FormOpts().rows[std::size_t(k)].visible) validateRow(k);
    layoutRows();
    text_[0]->setFocus();
}

void FormOptsWindow::refreshRow(int k) {
    const OptionRow &row = FormOpts().rows[std::size_t(k)];
    const std::size_t i = std::size_t(k);
    const bool wasLoading = loading_;
    loading_ = true;
    label_[i]->setText(row.prompt);
    label_[i]->adjustSize();
    label_[i]->setVisible(row.visible);
    text_[i]->setText(row.text);
    text_[i]->setVisible(row.visible);
    if (wasLoading) {
        // A row set up for a new command starts black; its check colours it.
        for (QWidget *w : {static_cast<QWidget *>(text_[i]), static_cast<QWidget *>(list_[i])}) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::Text, Qt::black);
            w->setPalette(palette);
        }
    }
    // A yes/no row's value box is two letters wide, its list stands in front
    // of it at the same right edge; every other value box and list is full width.
    const int narrow = 2 * text_[i]->fontMetrics().horizontalAdvance(QLatin1Char('Y')) + 8;
    text_[i]->resize(row.type == YesNoType ? narrow : kValueWidth, kValueHeight);
    list_[i]->resize(row.type == YesNoType ? kYesNoListWidth : kValueWidth, kValueHeight);
    const bool dropDown = row.visible && hasDropDown(row.type);
    list_[i]->clear();
    if (dropDown) {
        list_[i]->addItems(row.listItems);
        list_[i]->setEditText(row.text);
    }
    list_[i]->setVisible(dropDown);
    browse_[i]->setVisible(row.visible && hasBrowse(row.type));
    loading_ = wasLoading;
}

void FormOptsWindow::validateRow(int k) {
    OptionRow &row = FormOpts().rows[std::size_t(k)];
    if (row.type == YesNoType && row.text.size() > 1) {
        row.text = yesNoCut(row.text);
        refreshRow(k);
    }
    const FieldCheck check = checkField(row.type, row.text, checkContextOf(row));
    if (check.colour == FieldColour::Unchanged) return;
    const QColor colour = fieldColourRgb(check.colour);
    for (QWidget *w : {static_cast<QWidget *>(text_[std::size_t(k)]), static_cast<QWidget *>(list_[std::size_t(k)])}) {
        if (w == list_[std::size_t(k)] && row.type != ListType) continue;
        QPalette palette = w->palette();
        palette.setColor(QPalette::Text, colour);
        w->setPalette(palette);
    }
}

void FormOptsWindow::onTextChanged(int k, const QString &text) {
    if (loading_) return;
    FormOpts().rows[std::size_t(k)].text = text;
    validateRow(k);
}

void FormOptsWindow::onListChanged(int k, const QString &text) {
    if (loading_) return;
    FormOpts().rows[std::size_t(k)].text = text;
    const bool wasLoading = loading_;
    loading_ = true;
    text_[std::size_t(k)]->setText(text);
    loading_ = wasLoading;
    validateRow(k);
}

void FormOptsWindow::onBrowse(int k) {
    BrowseField(k);
    refreshRow(k);
    validateRow(k);
    if (FormOpts().rows[std::size_t(k)].type == CropType && k > 0) refreshRow(k - 1);
}

void FormOptsWindow::onOk() {
    OkHooks hooks;
    hooks.focus = [this](int k) { text_[std::size_t(k)]->setFocus(); };
    hooks.beep = [] { QApplication::beep(); };
    hooks.mark = [this](int k, FieldColour colour) {
        QPalette palette = text_[std::size_t(k)]->palette();
        palette.setColor(QPalette::Text, fieldColourRgb(colour));
        text_[std::size_t(k)]->setPalette(palette);
    };
    hooks.browse = [](int k) { BrowseField(k); };
    const bool close = pressOk(hooks);
    // A browse opened by the OK button may have changed rows.
    for (int k = 0; k < kOptionRows; ++k) {
        if (text_[std::size_t(k)]->text() != FormOpts().rows[std::size_t(k)].text) {
            refreshRow(k);
            validateRow(k);
        }
    }
    if (close) {
        SaveFormSettings(*this);
        accept();
    }
}

void FormOptsWindow::reject() {
    pressCancel();
    SaveFormSettings(*this);
    QDialog::reject();
}

void FormOptsWindow::closeEvent(QCloseEvent *event) {
    // No control box: the window closes only through OK and Cancel.
    event->ignore();
}

bool FormOptsWindow::eventFilter(QObject *watched, QEvent *event) {
    // A value box that takes the focus selects its whole text, so typing
    // replaces it.
    if (event->type() == QEvent::FocusIn && isVisible())
        if (auto *box = qobject_cast<QLineEdit *>(watched)) QTimer::singleShot(0, box, [] { SelectAllOnFocus(); });
    return QDialog::eventFilter(watched, event);
}

void FormOptsWindow::layoutRows() {
    int labelWidth = 0, valueWidth = 0;
    for (int k = 0; k < kOptionRows; ++k) {
        if (!FormOpts().rows[std::size_t(k)].visible) continue;
        labelWidth = std::max(labelWidth, label_[std::size_t(k)]->width());
        valueWidth = std::max(valueWidth, text_[std::size_t(k)]->width());
    }
    int width = kLabelLeft + labelWidth + valueWidth + kBrowseSize + 3 * kGap + kGap;
    save_->adjustSize();
    help_->adjustSize();
    ok_->adjustSize();
    cancel_->adjustSize();
    save_->move(kLabelLeft, kButtonTop);
    help_->move(save_->x() + save_->width() + kGap, kButtonTop);
    const int buttons = help_->x() + help_->width() + ok_->width() + cancel_->width() + 4 * kGap;
    width = std::max(width, buttons);
    for (int k = 0; k < kOptionRows; ++k) {
        const std::size_t i = std::size_t(k);
        browse_[i]->move(width - kBrowseSize - kGap, browse_[i]->y());
        // Values and lists end at one right edge, left of the browse buttons.
        const int rightEdge = browse_[i]->x() - kGap;
        text_[i]->move(rightEdge - text_[i]->width(), text_[i]->y());
        list_[i]->move(rightEdge - list_[i]->width(), list_[i]->y());
    }
    cancel_->move(width - cancel_->width() - kGap, kButtonTop);
    ok_->move(cancel_->x() - ok_->width(), kButtonTop);
    setFixedWidth(width);
    // The dialog opens where it was last closed, kept on the screen for its
    // new width; only when no place is stored is it centred on the main
    // window.
    if (QWidget *main = parentWidget() ? parentWidget() : programMainWindow()) {
        if (main != this) {
            const QRect frame = main->frameGeometry();
            move(frame.left() + (frame.width() - width) / 2, frame.top() + (frame.height() - height()) / 2);
        }
    }
    LoadFormSettings(*this);
}

namespace {

// The window of the showing under way (or made ahead of it); null between
// showings.
FormOptsWindow *currentWindow = nullptr;
// Showings under way, a showing within another one counted too.
int showings = 0;

}  // namespace

FormOptsWindow &formOptsWindow() {
    if (currentWindow == nullptr) currentWindow = new FormOptsWindow;
    return *currentWindow;
}

bool showFormOpts(OptionsForm &) {
    FormOptsWindow &window = formOptsWindow();
    ++showings;
    window.loadRows();
    window.exec();
    --showings;
    // The window goes once it has closed and stored its place: the next
    // showing is a new window, placed from the store before it is first
    // shown, where its place is its frame's as the window system sees it. A
    // window kept hidden and moved again is placed by its client area on
    // some window managers, and the dialog would open lower by its title bar
    // each time.
    if (showings == 0) {
        delete currentWindow;
        currentWindow = nullptr;
    }
    return OptionsOK;
}

bool runOptionsDialog() {
    // Nobody is there to fill in a dialog while a request is served: the
    // answer says so, naming the dialog, and it counts as cancelled, which
    // halts the play; the halt report names the command.
    if (RefuseDialogWhileServing(FormOpts().caption, QStringLiteral("Options.GetOptions"))) {
        pressCancel();
        return false;
    }
    return optionsDialogRunner ? optionsDialogRunner(FormOpts()) : showFormOpts(FormOpts());
}

}  // namespace veldra::commands
