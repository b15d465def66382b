// The Qt Widgets side of the core's seams: the message box behind the error
// reporter and the file dialog behind GetFileName. Linked by the program
// only; the core library itself has no widgets.
#pragma once

#include "core/error_reporter.h"
#include "core/file_dialog.h"

class QWidget;

// Error reports and messages show in a modal QMessageBox over `parent` (the
// warning icon for errors, none for plain messages, a single OK button); the
// attention sound is the application's beep.
MessageSink MessageBoxSink(QWidget *parent);

// GetFileName shows a QFileDialog over `parent`: open or save mode, the
// request's title, filters, directory and file-name pattern.
FileChooser FileDialogChooser(QWidget *parent);

// Selects the whole text of the line edit that has the focus, when it holds
// any; the focus events of the parameter dialog's and the header editor's
// text boxes call it.
void SelectAllOnFocus();
