// FormProject: the project window, a child of the main window's MDI area
// docked at its left edge (PrjWidth pixels wide, the area's full height),
// that exists while a project is open. Its display windows stand in a grid
// to its right, numbered left to right and top to bottom. A number spinner
// picks the current window; "Display" replays the items checked for it;
// "New" changes the grid. Its command channel (LabelBox) receives the calls
// that the main window and the display windows announce, and acts on the
// project role of the call's record (commands/command_record.h): save the
// project, delete the focused item, replay, close the current display
// window; any other command is offered as a new item unless the window is
// replaying.
//
// It installs itself as the ProjectWindowHook that the display windows
// call, and clears ProjectOpen and the hook when it unloads.
#pragma once

#include "core/seam.h"
#include "display/form_sub.h"
#include "display/project_hook.h"
#include "projects/project_model.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QMdiArea;
class QPushButton;
class QScrollBar;
class ProjectPanel;

// What the project window needs of the main window.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;
    virtual QMdiArea *ProjectArea() = 0;
    // A new registered display window (its failure reported), or nullptr.
    virtual FormSub *ProjectNewWindow() = 0;
};

// How the project window was asked for: a new project, or a file with its
// grid (kept apart from the current command, which closing a changed
// project before may overwrite).
struct ProjectRequest {
    bool open = false;
    QString file;
    qint16 across = 1;
    qint16 down = 1;
};

// The questions of the project window: the descriptor of an offered item
// (an empty answer declines) and OK/Cancel before an item is deleted.
struct ProjectQuestions {
    std::function<QString(const QString &prompt, const QString &title)> descriptor;
    std::function<bool(const QString &text, const QString &title)> okCancel;
};
// While a function is empty a dialog asks.
inline Seam<ProjectQuestions> projectQuestions{kCallersOwnPart};

class FormProject : public QMdiSubWindow, public ProjectWindowHook {
    Q_OBJECT
public:
    // Opens the project window in the host's area (the load event); null
    // when it was closed again while it loaded.
    static FormProject *Load(ProjectHost &host, const ProjectRequest &request);
    // The open project window, or nullptr.
    static FormProject *Current();
    ~FormProject() override;

    // --- The command channel and the window number (ProjectWindowHook) ---
    void LabelBox(const CommandCall &call) override;
    void SetWindowNumber(qint16 number) override;

    // --- Operations ----------------------------------------------------------
    void cmdDraw_Click();
    // "New": the call of the command that changes the grid (the button
    // hands one without values; a played call hands its line's values to
    // the dialog).
    void cmdAdd_Click(const CommandCall &call);
    void ProjectRedraw();
    void ProjectCloseWindow();
    // Creates or closes display windows until there are `requested`, and
    // tiles them. More than 12 are refused (reported) and nothing changes.
    bool ProjectOpenWindows(qint16 requested);
    void ProjectSetCaption(const QString &text, const QString &path);
    // Deletes item `index` after asking.
    void ProjectRemove(int index);
    // Re-edits every command of item `index` in the parameter dialog.
    void ItemChange(int index);
    // A click on item `index`'s box that left it `checked`.
    void ItemClicked(int index, bool checked);
    // Sets the width (pixels) and tiles the display windows again.
    void SetProjectWidth(int pixels);
    // Writes the project to PrjName.
    bool Save();

    // --- State -----------------------------------------------------------------
    ProjectModel &Model() { return model_; }
    const QList<QPointer<FormSub>> &ProjectWindows() const { return windows_; }
    qint16 WindowCount = 0;
    qint16 CurrentWindow = 0;  // index: the window's number - 1
    QString SubWinType = QStringLiteral("Project");
    ProjectPanel *Panel() const { return panel_; }
    // The number the window-number label shows.
    qint16 SelectedNumber() const;
    QScrollBar *vscrWindowNumber() const { return spinner_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    // Ctrl+F4 closes the window as its close button does, whatever the
    // desktop's keys bind it to.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Work of the window's own that lets events run (its load, a replay, a
    // change of grid, the closing of a display window): a closing meanwhile
    // unloads the window, which is deleted only once the outermost work has
    // returned; the work sees unloaded_ after each pass of events and gives
    // up.
    class Work {
    public:
        explicit Work(FormProject &form);
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        FormProject &form_;
    };

    FormProject(ProjectHost &host, QWidget *parent);
    void Form_Load(const ProjectRequest &request);
    void ReadProject(const QString &path);
    // Asks to save a changed project (commands/close_question.h); false
    // when the project stays open (Escape at the question, or a Yes whose
    // save was not made).
    bool QueryUnload();
    void Unload();
    void SelectWindow(qint16 number);
    // The call the user starts on item `index` (its box, its change): that
    // of the item's first command.
    CommandCall itemCall(int index) const;
    void Tile();
    void RebuildPanel();
    void OfferItem();
    FormSub *WindowOf(int number) const;

    ProjectHost &host_;
    ProjectModel model_;
    QList<QPointer<FormSub>> windows_;
    ProjectPanel *panel_ = nullptr;
    QPushButton *draw_ = nullptr;
    QPushButton *add_ = nullptr;
    QLabel *select_ = nullptr;
    QLabel *number_ = nullptr;
    QScrollBar *spinner_ = nullptr;
    bool unloaded_ = false;
    bool selecting_ = false;
    int working_ = 0;
    bool deleteWhenDone_ = false;
};

// Closes the open project window, asking to save a changed project first;
// true when none is open afterwards (false when the question was backed
// out of: the project stays as it is).
bool CloseProject();
