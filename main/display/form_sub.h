// FormSub: a child window of the main window's MDI area.
//
// Every document of the main program lives in one of these windows. Its
// content is the list of commands that built it (ListFunctions); whatever
// it shows (an image, a map, a text, a table, annotations) is produced by
// running those commands, and redrawing means clearing the window and
// running the list again (RedrawWindow). Other windows hand it a command as
// a value (its record and its parameter text) through its command channel
// LabelBox, a direct synchronous call: the window runs the command
// (RunFunction), reports a failure of the display engine, and is done.
//
// The main window registers each window (SubWinNew), numbers it and calls
// back on nothing else; the window calls its host when it closes
// (SubWinKill), after it was activated or ran a command (ButtonBarUpdate),
// to play a batch and to switch the Draw Legend menu.
//
// The caption is the window number, " - " and the window's label (the name
// part of the file it shows): window 3 showing rain0101.img reads
// "3 - rain0101".
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "display/form_sub_state.h"
#include "display/graph_model.h"
#include "display/picture_box.h"
#include "display/window_annotations.h"
#include "display/window_executor.h"
#include "display/window_files.h"
#include "display/window_film.h"
#include "display/window_graph.h"
#include "display/window_legend.h"
#include "display/window_mouse.h"
#include "display/window_resize.h"
#include "display/window_zoom.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class FormSub;
class FormSubMouse;
class QPlainTextEdit;
class QTableWidget;

// What a child window calls on the main window.
class FormSubHost {
public:
    virtual ~FormSubHost() = default;
    // Removes window `number` from the registry and renumbers the later ones.
    virtual bool SubWinKill(qint16 number) = 0;
    // Enables the toolbar buttons for `windowType`.
    virtual void ButtonBarUpdate(const QString &windowType) = 0;
    // Plays the batch file; false when it is missing or the run halted.
    virtual bool BatchRun(const QString & /*file*/) { return false; }
    // Enables or disables the main window's Draw Legend menu.
    virtual void SetDrawLegendEnabled(bool /*enabled*/) {}
    // The registered child windows in the order of their numbers.
    virtual QList<QPointer<FormSub>> SubWindows() const { return {}; }
};

// Links a new graph window with its source window: the source's
// GraphWindow becomes `graph`, the graph's GraphImageWindow (image series)
// or GraphMapWindow (map data) becomes `source`, with their flags. Closing
// either window undoes both sides.
void LinkGraphWindows(FormSub &source, FormSub &graph, bool imageSeries);

// The engine window id of the display engine's current window: written by
// child windows (on creating or activating their engine window; -1 when a
// window closes), read by the main window's getWindowCurrent.
extern qint16 WindowCurrent;

class FormSub : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit FormSub(FormSubHost *host, QWidget *parent = nullptr);
    ~FormSub() override;

    // --- The window's parts ------------------------------------------------
    // The window's type: "New", "Image", "Idrisi", "Erdas", "Map", "Bitmap",
    // "Text", "Data", "Film" or "Graph".
    const QString &SubWinType() const { return subWinType_; }
    void setSubWinType(const QString &type) { subWinType_ = type; }
    // Id of the window's display-engine window; 0 or less: none.
    qint16 DisplayId() const { return displayId_; }
    void setDisplayId(qint16 id) { displayId_ = id; }
    GraphLinks &graphLinks() { return graph_.links(); }
    const GraphLinks &graphLinks() const { return graph_.links(); }
    LegendLayout &legendLayout() { return legend_.layout(); }
    const LegendLayout &legendLayout() const { return legend_.layout(); }
    ZoomState &zoomState() { return zoom_.state(); }
    const ZoomState &zoomState() const { return zoom_.state(); }
    CommandList &commandList() { return executor_.list(); }
    const CommandList &commandList() const { return executor_.list(); }
    DrawingState &drawing() { return drawing_; }
    const DrawingState &drawing() const { return drawing_; }

    // --- Controls ------------------------------------------------------------
    // The picture that the display engine and all drawing paint into.
    PictureBox *MapBox() const { return mapBox_; }
    // The text of text windows and the table of table windows.
    QPlainTextEdit *TextBox() const { return textBox_; }
    QTableWidget *GridBox() const { return gridBox_; }
    // The text of a text window changed since it was loaded or saved.
    bool textChanged() const { return files_.textChanged(); }
    void setTextChanged(bool changed) { files_.setTextChanged(changed); }

    // --- Public operations ------------------------------------------------
    // Stores `TheNumber` as the window number and rebuilds the caption.
    void ChangeWindowID(qint16 TheNumber);
    qint16 getWindowSubID() const { return WindowNumber; }
    // The queries of the command list (WindowExecutor).
    QString getWindowSubFilename() { return executor_.getWindowSubFilename(); }
    QString getWindowSubColorTable() { return executor_.getWindowSubColorTable(); }
    // Re-initialises the window and replays its command list.
    void RedrawWindow() { executor_.RedrawWindow(); }

    // Sets the label part of the caption: the name part of `file` when it
    // is not empty, else `label` when that is not empty; then rebuilds the
    // caption.
    void SetWindowCaption(const QString &label, const QString &file);
    const QString &windowLabel() const { return WindowLabel; }

    // The executor: the command list, running a command, the replay.
    WindowExecutor &executor() { return executor_; }
    // The command channel: the window runs the command, then reports a
    // failure of the display engine.
    void LabelBox(const CommandCall &call) { executor_.LabelBox(call); }
    // True when the command last handed to LabelBox failed: it was unknown,
    // an error was reported while it ran, or the display engine flagged one.
    bool LastRunFailed() const { return executor_.LastRunFailed(); }
    // Closes the window without the questions of a user's close (a window
    // whose first command failed holds nothing to keep).
    void Discard();

    // Carries out the command in this window (WindowExecutor::RunFunction).
    void RunFunction(const CommandCall &call) { executor_.RunFunction(call); }
    // The command being carried out; an empty call between commands.
    const CommandCall &RunningCall() const { return executor_.RunningCall(); }
    // The executor finished the outermost command running here: a replay
    // that a resize left due meanwhile follows now.
    void CommandsDone() { resize_.CommandsDone(); }
    // The resize of the client area and the replay it leaves due
    // (WindowResize).
    WindowResize &resizing() { return resize_; }

    // The question before a changed text window closes: Yes saves the text
    // first, No closes without saving, Cancel keeps the window open. While
    // the seam is empty a message box asks; tests answer through their own.
    enum class SaveAnswer { Yes, No, Cancel };
    using SaveQuestion = std::function<SaveAnswer(const QString &text, const QString &title)>;
    static inline Seam<SaveQuestion> saveQuestion{kCallersOwnPart};

    // --- Mouse tools and digitizing -------------------------------------------
    // The tool machine of the picture, the tool a command sets, the picked
    // points and the digitized feature (WindowMouse).
    WindowMouse &mouse() { return mouse_; }

    // Sizes the window so that its client area is `size` pixels.
    void SetClientSize(const QSize &size);

    // Activation: the window's engine window becomes the current one and
    // the main toolbar follows the window type.
    void FormActivate();

    // --- Routines of the executor's rows ------------------------------------
    // Clears the picture and the text and resets the engine window.
    void InitWindow();
    // Creates the engine window when there is none; makes it the current.
    void InitWindowStructure();
    // Frees the engine window (DisplayId becomes 0).
    void ReleaseEngineWindow();
    // The legend column at the right edge of the picture.
    void LegendAreaInit();
    // Switches the main window's Draw Legend menu.
    void EnableLegends(bool flag);
    // Shows the picture (true) or the text box (false).
    void ShowPicture(bool picture);
    FormSubHost *host() const { return host_; }

    // --- Drawing annotations on MapBox ---------------------------------------
    // The drawing commands and the drawing font (WindowAnnotations).
    WindowAnnotations &annotations() { return annotations_; }

    // --- Zoom and pan --------------------------------------------------------
    // The zoom and pan of the window (WindowZoom).
    WindowZoom &zoom() { return zoom_; }

    // --- Data maps -----------------------------------------------------------
    // In a map window loads field DatField of the table DatName and paints
    // the features by their classes; elsewhere only builds the class table
    // from the last load. The classes come from the legend parameters
    // (ClassifyFromLegend), the default classes (no DatColors), a legend
    // definition file or a colour-table file named by DatColors.
    void DataShow();

    // --- Bitmap, text and table windows -----------------------------------
    // Pictures painted from files and saved, texts loaded and saved, tables
    // shown in the grid (WindowFiles).
    WindowFiles &files() { return files_; }
    // --- Graph windows -----------------------------------------------------------
    // The graph part (WindowGraph): the links to and from a graph window and
    // the graph a graph window draws.
    WindowGraph &graph() { return graph_; }
    const WindowGraph &graph() const { return graph_; }
    const GraphModel &graphModel() const { return graph_.model(); }

    // --- Film windows --------------------------------------------------------------
    // The film list, its player and the keys it takes (WindowFilm).
    WindowFilm &film() { return film_; }

    // --- Legends and colour bars ----------------------------------------------
    // The legend column and what is painted in it (WindowLegend).
    WindowLegend &legends() { return legend_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FormSubMouse;
    void rebuildCaption();
    // The child window activated last (null once it has closed).
    static QPointer<FormSub> &lastActivated();
    void unload();
    bool QueryUnload();

    QString subWinType_ = QStringLiteral("New");
    qint16 displayId_ = 0;
    DrawingState drawing_;
    PictureBox *mapBox_ = nullptr;
    QPlainTextEdit *textBox_ = nullptr;
    QTableWidget *gridBox_ = nullptr;
    // The window's label (the name part of the file it shows).
    QString WindowLabel;
    bool ActivatedOnce = false;
    // The number of rows of the data map's table last loaded.
    qint32 DataRowCount = 0;

    FormSubHost *host_;
    QWidget *client_ = nullptr;
    qint16 WindowNumber = 0;
    bool unloaded_ = false;
    // The command list, running a command, the replay; over this window.
    WindowExecutor executor_{*this};
    // The graph links and a graph window's graph.
    WindowGraph graph_{*this};
    // The zoom and pan, with the window shown before the last zoom.
    WindowZoom zoom_{*this};
    // The legend column and its legends.
    WindowLegend legend_{*this};
    // The drawing commands and the font they draw text in.
    WindowAnnotations annotations_{*this};
    // The bitmap, text and table files and the text's state.
    WindowFiles files_{*this};
    // The film of a film window.
    WindowFilm film_{*this};
    // The tool machine of the picture and the digitizing.
    WindowMouse mouse_{*this};
    // The resize and the replay it leaves due.
    WindowResize resize_{*this};
};
