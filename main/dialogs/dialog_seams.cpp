/*
 * Builds the Qt Widgets implementations of the core's seams. MessageBoxSink returns three
 * callables: a plain message, the beep and a report with details. The two that show text share one
 * lambda, which runs a modal plain-text QMessageBox. FileDialogChooser returns a callable that
 * turns a FileDialogRequest into a modal QFileDialog and yields the chosen path, or nothing.
 */
#include "dialogs/dialog_seams.h"

#include "core/error_reporter.h"
#include "core/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

MessageSink MessageBoxSink(QWidget *parent) {
    // A guarded pointer: if the parent is destroyed first, data() gives null and the box opens
    // without a parent.
    QPointer<QWidget> owner(parent);
    const auto show = [owner](const QString &title, const QString &text, const QString &details, MessageIcon icon) {
        QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                        title,
                        text,
                        QMessageBox::Ok,
                        owner.data());
        // Reports carry file names, field names and command lines as
        // typed: shown as they are, never read as markup.
        box.setTextFormat(Qt::PlainText);
        // Behind the box's "Show Details..." button.
        box.setDetailedText(details);
        box.exec();
    };
    // Aggregate initialisation in member order: a message with empty details, the attention sound,
    // then the full report.
    return {
        [show](const QString &title, const QString &text, MessageIcon icon) { show(title, text, QString(), icon); },
        [] { QApplication::beep(); },
        show,
    };
}

FileChooser FileDialogChooser(QWidget *parent) {
    QPointer<QWidget> owner(parent);
    return [owner](const FileDialogRequest &request) -> std::optional<QString> {
        QFileDialog dialog(owner.data(), request.title);
        dialog.setAcceptMode(request.action == kFileDialogSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.action == kFileDialogSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setNameFilters(request.filters);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // The request asks for confirmation, whereas the Qt option turns it off, hence the
        // negation.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        // An empty directory leaves the dialog's own starting folder.
        if (!request.initialDirectory.isEmpty()) dialog.setDirectory(request.initialDirectory);
        dialog.selectFile(request.fileName);
        // Cancel, or an accepted dialog with no selection, both give nothing.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
}

void SelectAllOnFocus() {
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // An empty edit is left alone; a focus change that is not to a QLineEdit does nothing.
    if (edit && !edit->text().isEmpty()) edit->selectAll();
}
