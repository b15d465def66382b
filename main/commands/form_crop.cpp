/*
 * A modal list of a table's field or row names. loadNames fills it and decides whether it shows at
 * all. onOk stores the topmost selected name in FieldChoice, and done saves the form's settings on
 * every close. showFormCrop runs them in that order: build, load, then exec only when loading
 * succeeded.
 */
#include "form_crop.h"

#include "picker_choices.h"
#include "table_names.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

namespace veldra::commands {

namespace {

constexpr qint16 kTextTitle = 7419;     // "Field Names"
constexpr qint16 kTextOk = 7420;        // "&OK"
constexpr qint16 kTextCancel = 7421;    // "&Cancel"
constexpr qint16 kTextFile = 8710;      // "File "
constexpr qint16 kTextNotFound = 8711;  // " not found"
const QString kFormName = QStringLiteral("FormCrop");

}  // namespace

FormCropWindow::FormCropWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(kFormName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(GetText(kTextTitle));
    // The size is fixed and every widget is placed by hand at pixel positions inside it.
    setFixedSize(194, 273);  // 2910 x 4095 twips
    list_ = new QListWidget(this);
    list_->setGeometry(0, 0, 193, 225);
    // Several names may be selected, but onOk keeps only the topmost.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ok_ = new QPushButton(GetText(kTextOk), this);
    cancel_ = new QPushButton(GetText(kTextCancel), this);
    ok_->setGeometry(8, 236, 84, 28);
    cancel_->setGeometry(102, 236, 84, 28);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { onOk(); });
    LoadFormSettings(*this);
}

bool FormCropWindow::loadNames(const QString &file) {
    list_->clear();
    if (file.isEmpty()) return false;
    // FileExistsOrEmpty is true for the empty name, so the empty test above must come first for
    // that case to stay silent.
    if (!FileExistsOrEmpty(file)) {
        ErrorMessage(MissingFileMessage(file, GetText(kTextFile) + ShownName(file) + GetText(kTextNotFound)),
                     QStringLiteral("FormCrop.Form_Load"));
        return false;
    }
    // Any FieldListKind other than "Rows" lists field names.
    list_->addItems(FieldListKind == QLatin1String("Rows") ? GetRowNames(file) : GetFieldNames(file));
    return true;
}

void FormCropWindow::onOk() {
    // The entry nearest the top among the selected ones.
    for (int i = 0; i < list_->count(); ++i) {
        // With nothing selected, OK does nothing and the dialog stays open.
        if (list_->item(i)->isSelected()) {
            FieldChoice = list_->item(i)->text();
            accept();
            return;
        }
    }
}

void FormCropWindow::done(int result) {
    // OK, Cancel and Escape all end in done, so each close saves the settings once.
    SaveFormSettings(*this);
    QDialog::done(result);
}

void showFormCrop(const QString &table) {
    FormCropWindow window(QApplication::activeWindow());
    // When loading fails the window is destroyed without being shown; done never runs, so its
    // settings are not saved.
    if (window.loadNames(table)) window.exec();
}

}  // namespace veldra::commands
