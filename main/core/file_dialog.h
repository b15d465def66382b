// GetFileName: the program's common file dialog, opened on the pattern of a
// path's extension with the shared filter FileTypeFilter. The dialog itself
// sits behind an injectable chooser (the program installs one that shows the
// Qt file dialog; tests install their own), so this logic needs no widgets.
#pragma once

#include "core/seam.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

constexpr int kFileDialogOpen = 1;
constexpr int kFileDialogSave = 2;

struct FileDialogRequest {
    int action = kFileDialogOpen;  // kFileDialogOpen or kFileDialogSave
    QString title;
    QString fileName;              // "*" and the extension: "*.img"
    QString initialDirectory;      // empty: leave the dialog's directory as it is
    QStringList filters;           // in the Qt form "Image (*.im? *.IM?)"
    QString defaultSuffix;         // added to a name typed without one ("txt"); empty: none
    bool confirmOverwrite = true;  // a save dialog asks before naming an existing file
};

// Shows the dialog; the chosen path, or nothing when the user cancels.
using FileChooser = std::function<std::optional<QString>(const FileDialogRequest &request)>;

// The chooser in use (none until the program binds the Qt file dialog).
inline Seam<FileChooser> fileChooser;

// The Qt form of a filter text of "|"-separated description and pattern
// pairs: each description without its own "(...)" and then the pattern's
// ";"-separated parts between parentheses, each also in upper case where
// that differs (names on this system keep their case); "*.*" becomes "*".
// The filters name their types in English (FileTypeFilter is a setting,
// stored whatever the language): a description that is one of the
// program's types ("Image", "Color table", "Map", "Bitmap", "Statistics",
// "Batch", "Header Files", "All Files", "List") shows in the interface
// language, any other as it stands.
QStringList FileDialogFilters(const QString &filterText);

// Opens the dialog (action 1 open, 2 save) with the title, on "*" and the
// extension of `path` ("*.*" without one), in the directory of `path` when it
// names one, with the filter FileTypeFilter, after `ownFilter` (a filter text
// of the same form) when a caller's files have a type of their own (a pair
// of FileTypeFilter with the patterns of one of its own is left out). On
// confirmation `path` becomes the chosen path and the result is true; a
// cancelled dialog gives false silently. Without a chooser the failure is
// reported ("Routines.GetFileName").
bool GetFileName(QString &path, int action, const QString &title, const QString &ownFilter = QString());
