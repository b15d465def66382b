// FormList, the list builder: a window that edits a list file as a grid
// (header row of column names, label column of row names, one file path per
// cell), shown modally by the Browse button of a list-file row of the
// parameter dialog. It starts from the list that ListChoice names, when that
// file exists, and leaves in ListChoice the list it last opened or saved
// (or the name it was given). Files > Add starts in the list's folder (the
// working folder for a list without one); the list's own file dialogs offer
// list files first.
//
// The menus: File (New, Open, Save, Save As, Exit), Rows (Edit, Add,
// Remove), Cols (Edit, Add, Remove), Files (Add, Remove), Help. The grid's
// logic is ListGrid; the window shows it and edits one cell at a time in a
// text box laid over the cell.
#pragma once

#include "batch/list_grid.h"

#include "core/file_dialog.h"
#include "core/seam.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QAction;
class QTableWidget;

// The list file handed to the list builder and handed back by it.
extern QString ListChoice;

struct ListBuilderSeams {
    // An input box: the text entered, nothing when cancelled.
    std::function<std::optional<QString>(const QString &prompt, const QString &title, const QString &defaultText)>
        input;
    // The file dialog of Files > Add, several files at once: the chosen
    // paths, nothing when cancelled.
    std::function<std::optional<QStringList>(const FileDialogRequest &request)> addFiles;
};

// Unbound parts show the Qt input box and file dialog.
inline Seam<ListBuilderSeams> listBuilderSeams{kCallersOwnPart};

class FormList : public QDialog {
public:
    explicit FormList(QWidget *parent = nullptr);

    const ListGrid &grid() const { return grid_; }
    bool ListChanged() const { return changed_; }
    const QString &ListFileName() const { return fileName_; }

    // Reads and writes the list file; on success the caption names the
    // file and the grid counts as unchanged.
    bool ListLoad(const QString &path);
    bool ListSave(const QString &path);

    // The menu items.
    void mnuFileNew();
    void mnuFileOpen();
    void mnuFileSave();
    void mnuFileSaveAs();
    void mnuRowsEdit();
    void mnuRowsAdd();
    void mnuRowsRemove();
    void mnuColsEdit();
    void mnuColsAdd();
    void mnuColsRemove();
    void FilesAdd();
    void ClearSelectedCells();

    // Selects the cells (rows top..bottom, columns left..right) with the
    // current cell at their top left, as a user would.
    void Select(const GridSelection &selection);
    GridSelection Selection() const;
    GridCell Current() const;

    // The in-place editor over the current cell.
    QLineEdit *txtEdit() const { return txtEdit_; }
    QTableWidget *GridList() const { return table_; }

    // Asks to save unsaved changes (Yes: Save As dialog, then save); false
    // when Escape backed out of the question, or the save was not made:
    // the changes stay, unsaved.
    bool EditCheck();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void refresh();
    void ListCaption(const QString &path);
    void GridClear();
    void AdjustColWidth(int col);
    void TextBoxMove(int row, int col);
    void cellSelected();
    void txtEditChanged(const QString &text);
    void moveTo(int row, int col);
    void UpdatePath(const QString &path);
    bool saveWithDialog(const QString &title);
    void hideEditor();
    void setItemFlags();

    ListGrid grid_;
    QString fileName_;
    bool changed_ = false;
    QString lastDirectory_;
    QString lastExtension_;
    bool editingRows_ = false;
    bool editingCols_ = false;
    bool filling_ = false;
    QTableWidget *table_ = nullptr;
    QLineEdit *txtEdit_ = nullptr;
    QAction *save_ = nullptr;
    QAction *rowsEdit_ = nullptr;
    QAction *colsEdit_ = nullptr;
    bool closed_ = false;
};

// The Browse button of a list-file row: shows the list builder on the
// row's text and gives back the list it leaves in ListChoice.
QString ShowListBuilder(const QString &listFile, QWidget *parent = nullptr);
