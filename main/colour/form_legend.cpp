/*
 * Shows a LegendEditor's nine values (editor.boxes) in three editable lists and six boxes. Values
 * flow to the editor through boxTexts before each command, the Exit item and every close. They
 * flow back to the widgets through refresh after each command. Commands pass the editor's command
 * gate and run under the hourglass. The legend type list also updates the category hint directly.
 * instance_ keeps a single window and is emptied when a close is accepted.
 */
#include "colour/form_legend.h"

#include "colour/editor_widgets.h"
#include "commands/close_question.h"
#include "commands/form_opts.h"
#include "commands/user_command.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "dialogs/form_placement.h"
#include "display/colour_schemes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <exception>

namespace colour {

// A QPointer that also empties itself when the window is deleted.
QPointer<FormLegend> FormLegend::instance_;

namespace {

constexpr int kHelpLegendEditor = 7200;
constexpr qint16 kTextLabelFirst = 7510;  // 7510 to 7518, in the order of lblLegend 0 to 8

// What the user starts in the editor goes through the gate as a command of
// the editor's own record (commands/user_command.h): refused while another
// command runs.
bool startInEditor(const std::function<void()> &act) {
    return StartUserCommand(CommandCall{.record = FindCommand(CommandId::OptionsEditLegendFile)}, act);
}

QComboBox *editableList(QWidget *parent, const char *name) {
    // NoInsert keeps typed text out of the list's entries; the widest entry shown is at least 18
    // characters.
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(18);
    return combo;
}

QLineEdit *box(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton *browseButton(QWidget *parent, const char *name) {
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // The button is fixed at the width of four dots plus 12 pixels.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    return button;
}

// Shows a text in an editable list: its entry when one reads the same,
// else the text as typed.
void showInList(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // With no exact, case-sensitive match, the index is -1, which clears the choice; setEditText
    // then shows the text anyway.
    combo->setCurrentIndex(index);
    combo->setEditText(text);
}

}  // namespace

FormLegend *FormLegend::instance() { return instance_.data(); }

FormLegend::FormLegend(QWidget *parent) : QDialog(parent) {
    instance_ = this;
    setObjectName(QStringLiteral("FormLegend"));
    // Deleted on close; instance_ then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog frame: no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    menuBar = new QMenuBar(this);
    LegendTypeCombo = editableList(this, "LegendTypeCombo");
    NrOfCategoriesBox = box(this, "NrOfCategoriesBox");
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ColorSchemeCombo = editableList(this, "ColorSchemeCombo");
    LegendRangeCombo = editableList(this, "LegendRangeCombo");
    LegendTitleBox = box(this, "LegendTitleBox");
    DataMinBox = box(this, "DataMinBox");
    DataMaxBox = box(this, "DataMaxBox");
    TextColorBox = box(this, "TextColorBox");
    BrowseText = browseButton(this, "BrowseText");
    FontBox = box(this, "FontBox");
    // FontBox is kept wide enough for a sample font description.
    FontBox->setMinimumWidth(FontBox->fontMetrics().horizontalAdvance(QStringLiteral("Arial/8/NoStrikeThru/NoUnder")));
    BrowseFont = browseButton(this, "BrowseFont");

    // Lays out the controls and hands back the nine caption labels to be filled below.
    const std::array<QLabel *, 9> labels = arrangeControls();

    // activated fires only on a choice by the person, not when refresh sets the list, so loaded
    // category values are not overwritten.
    connect(LegendTypeCombo, &QComboBox::activated, this, &FormLegend::LegendTypeCombo_Click);
    // The browse buttons go through run, so the typed values reach the editor before browsing and
    // the results are shown after.
    connect(BrowseText, &QPushButton::clicked, this, [this] { run([this] { editor.browseText(); }); });
    connect(BrowseFont, &QPushButton::clicked, this, [this] { run([this] { editor.browseFont(); }); });

    {
        // The hourglass lasts until editor.load has finished.
        BusyPointer busy;
        try {
            // Captions, place, the three lists; then the file LegName names.
            for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(GetText(qint16(kTextLabelFirst + i)));
            buildMenus();
            LoadFormSettings(*this);
            LegendTypeCombo->addItems(LegendTypeChoices());
            // The scheme and range choices each arrive as one comma-separated text.
            ColorSchemeCombo->addItems(ColorSchemeChoices().split(u','));
            LegendRangeCombo->addItems(LegendRangeChoices().split(u','));
        } catch (const std::exception &e) {
            ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLegend.FormLoad"));
        }
        // load runs outside the try, so it still runs after a failure in the captions, menus or
        // lists.
        editor.load();
    }
    // Writes the loaded values into the widgets.
    refresh();
    LegendTypeCombo->setFocus();
}

FormLegend::~FormLegend() = default;

std::array<QLabel *, 9> FormLegend::arrangeControls() {
    auto *grid = new QGridLayout(this);
    grid->setMenuBar(menuBar);
    // The dialog takes the layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    std::array<QLabel *, 9> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(this);
        labels[i]->setObjectName(QStringLiteral("lblLegend%1").arg(i));
    }
    auto pair = [](QWidget *a, QWidget *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        row->addStretch();
        return row;
    };
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(LegendTypeCombo, 0, 1);
    grid->addWidget(labels[1], 1, 0);
    grid->addLayout(pair(NrOfCategoriesBox, Label1), 1, 1);
    grid->addWidget(labels[2], 2, 0);
    grid->addWidget(ColorSchemeCombo, 2, 1);
    grid->addWidget(labels[3], 3, 0);
    grid->addWidget(LegendRangeCombo, 3, 1);
    grid->addWidget(labels[4], 4, 0);
    // The title spans the three columns to its right. The other fields sit in two label and field
    // column pairs: labels 0 to 4 on the left, 5 to 8 on the right.
    grid->addWidget(LegendTitleBox, 4, 1, 1, 3);
    grid->addWidget(labels[5], 0, 2);
    grid->addWidget(DataMinBox, 0, 3, Qt::AlignLeft);
    grid->addWidget(labels[6], 1, 2);
    grid->addWidget(DataMaxBox, 1, 3, Qt::AlignLeft);
    // Label 8 (text colour) sits above label 7 (font), following where their fields are placed.
    grid->addWidget(labels[8], 2, 2);
    grid->addLayout(pair(TextColorBox, BrowseText), 2, 3);
    grid->addWidget(labels[7], 3, 2);
    grid->addLayout(pair(FontBox, BrowseFont), 3, 3);
    const int narrow = DataMinBox->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    // The four short boxes share one fixed width of ten digits.
    for (QLineEdit *e : {NrOfCategoriesBox, DataMinBox, DataMaxBox, TextColorBox}) e->setFixedWidth(narrow);
    // A buddy lets a mnemonic in a label's caption move the focus to its field.
    labels[0]->setBuddy(LegendTypeCombo);
    labels[1]->setBuddy(NrOfCategoriesBox);
    labels[2]->setBuddy(ColorSchemeCombo);
    labels[3]->setBuddy(LegendRangeCombo);
    labels[4]->setBuddy(LegendTitleBox);
    labels[5]->setBuddy(DataMinBox);
    labels[6]->setBuddy(DataMaxBox);
    labels[7]->setBuddy(FontBox);
    labels[8]->setBuddy(TextColorBox);
    QWidget *const order[] = {LegendTypeCombo,
                              NrOfCategoriesBox,
                              ColorSchemeCombo,
                              LegendRangeCombo,
                              LegendTitleBox,
                              DataMinBox,
                              DataMaxBox,
                              TextColorBox,
                              BrowseText,
                              FontBox,
                              BrowseFont};
    // Tab moves through the fields in screen order, each browse button after its box.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    return labels;
}

void FormLegend::buildMenus() {
    auto item = [this](QMenu *menu, const char *name, qint16 caption, std::function<void()> command) {
        QAction *action = menu->addAction(GetText(caption));
        action->setObjectName(QLatin1String(name));
        // Each action runs through run, so the boxes are read before the command and redrawn after
        // it.
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        return action;
    };
    LegendEditor &e = editor;
    QMenu *file = menuBar->addMenu(GetText(6000));
    file->setObjectName(QStringLiteral("mnuFile"));
    item(file, "mnuFileNew", 6005, [&e] { e.fileNew(); });
    item(file, "mnuFileOpen", 6010, [&e] { e.fileOpen(); });
    file->addSeparator();
    item(file, "mnuFileSave", 6015, [&e] { e.fileSave(); });
    item(file, "mnuFileSaveAs", 6020, [&e] { e.fileSaveAs(); });
    file->addSeparator();
    QAction *exit = file->addAction(GetText(1085));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(exit, &QAction::triggered, this, [this] {
        startInEditor([this] {
            // Exit copies the boxes into the editor and compares them before close. closeEvent
            // then reads them again before asking.
            editor.boxes = boxTexts();
            editor.compareBoxes();
            close();
        });
    });
    // Help is an action straight on the menu bar, not a menu.
    QAction *help = menuBar->addAction(GetText(1800));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, [] {
        startInEditor([] {
            if (veldra::commands::optionsHelpHandler) veldra::commands::optionsHelpHandler(kHelpLegendEditor);
        });
    });
}

LegendFileValues FormLegend::boxTexts() const {
    // The order has to match the kLegend indices that setBoxText switches on, because refresh
    // writes boxes[i] back through setBoxText(i).
    return {LegendTypeCombo->currentText(),
            NrOfCategoriesBox->text(),
            ColorSchemeCombo->currentText(),
            LegendRangeCombo->currentText(),
            LegendTitleBox->text(),
            DataMinBox->text(),
            DataMaxBox->text(),
            FontBox->text(),
            TextColorBox->text()};
}

void FormLegend::setBoxText(int index, const QString &text) {
    switch (index) {
        case kLegendType:
            showInList(LegendTypeCombo, text);
            break;
        case kLegendCategories:
            NrOfCategoriesBox->setText(text);
            break;
        case kLegendScheme:
            showInList(ColorSchemeCombo, text);
            break;
        case kLegendRange:
            showInList(LegendRangeCombo, text);
            break;
        case kLegendTitle:
            LegendTitleBox->setText(text);
            break;
        case kLegendDataMin:
            DataMinBox->setText(text);
            break;
        case kLegendDataMax:
            DataMaxBox->setText(text);
            break;
        case kLegendFont:
            FontBox->setText(text);
            break;
        case kLegendTextColor:
            TextColorBox->setText(text);
            break;
        default:
            // Indices outside the nine values are ignored.
            break;
    }
}

void FormLegend::refresh() {
    for (int i = 0; i < int(editor.boxes.size()); ++i) setBoxText(i, editor.boxes[std::size_t(i)]);
    // A type from a file shows its hint; a text that names no type leaves
    // the category box open for typing.
    const int entry = LegendTypeEntry(editor.boxes[kLegendType]);
    // Entry 0 means the text names no type. Only the hint and visibility are used here, so a
    // loaded category count stays in its box.
    const CategoryHint hint = entry == 0 ? CategoryHint{QString(), true, std::nullopt} : LegendTypeHint(entry);
    Label1->setText(hint.hint);
    NrOfCategoriesBox->setVisible(hint.shown);
    // A failure building the title is reported; the boxes are already filled.
    try {
        setWindowTitle(editor.title());
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLegend.FillOptionBoxes"));
    }
}

void FormLegend::run(const std::function<void()> &command) {
    startInEditor([&] {
        // The command sees what was typed. Its results are written back by refresh after the
        // hourglass ends.
        editor.boxes = boxTexts();
        {
            BusyPointer busy;
            command();
        }
        refresh();
        activateWindow();
    });
}

void FormLegend::LegendTypeCombo_Click(int index) {
    try {
        // The list index counts from 0 and hint entries from 1: index 2 asks for entry 3, and -1
        // (no entry) asks for entry 0.
        const CategoryHint hint = LegendTypeHint(index < 0 ? 0 : index + 1);
        Label1->setText(hint.hint);
        // A hint that carries a text replaces what is in the category box.
        if (hint.text) NrOfCategoriesBox->setText(*hint.text);
        NrOfCategoriesBox->setVisible(hint.shown);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLegend.LegendTypeCombo_Click"));
    }
}

void FormLegend::closeEvent(QCloseEvent *event) {
    // The boxes are read first, so queryClose compares what is on screen.
    editor.boxes = boxTexts();
    // A refused close refreshes, keeps the window and brings it to the front.
    if (!editor.queryClose()) {
        refresh();
        event->ignore();
        veldra::commands::BringToFront(*this);
        return;
    }
    SaveFormSettings(*this);
    // The command opens a new window from now on, also before this one is
    // deleted.
    instance_ = nullptr;
    event->accept();
    // done ends a modal exec with Accepted; the window is deleted on close.
    QDialog::done(QDialog::Accepted);
}

// Escape and other rejects go through close and the same question.
void FormLegend::reject() { close(); }

void OptionsEditLegendFile() {
    // An open window is brought forward instead of opening a second one.
    if (FormLegend *open = FormLegend::instance()) {
        veldra::commands::BringToFront(*open);
        return;
    }
    auto *form = new FormLegend(nullptr);
    form->show();
    // The keyboard goes to the new window also where no window manager
    // hands it over.
    form->activateWindow();
}

}  // namespace colour
