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
// The window owns its parts and wires them: each part is handed the
// controls, the state and the other parts it works on, and calls the window
// only through the small WindowOwner interface (caption, client size,
// re-initialisation, commands done). The calls run one way: the window
// calls its parts, the window routines (window_commands.h) call the window
// and its parts, and no part sees this class. Other windows reach a part
// through its accessor (executor(), zoom(), files(), ...).
//
// The main window registers each window (SubWinNew), numbers it and is the
// window's host (form_sub_host.h).
//
// The caption is the window number, " - " and the window's label (the name
// part of the file it shows): window 3 showing rain0101.img reads
// "3 - rain0101".
//
// Closing. A window may close while something of its own still runs: the
// display engine and a replay let events run, and among them come the title
// bar's close button, File Close, a project or the main window closing its
// windows. Six flags keep the order that makes closing safe (closeEvent,
// unload, CommandsDone):
//  1. QueryUnload: a changed text asks to be saved, by the rule of every
//     window's close (commands/close_question.h); a display window of an
//     open project refuses (unless the project closes it). An unloaded
//     window (Discard) skips this.
//  2. unload, once (`unloaded_`, seen from outside as Unloaded()), before
//     the area hands the activation on:
//     - no replay from now on: WindowResize::Stop drops the replay a resize
//       left due (`WindowResize::redrawDue_`) and no later resize leaves
//       one (`WindowResize::stopped_`), since a replay would give the
//       closing window a new engine window on a picture about to go;
//     - the graph links and the film go;
//     - the engine window goes (ReleaseEngineWindow), unless a command,
//       replay or held work of the window still runs
//       (`WindowExecutor::running_`, Running(); WindowExecutor::Hold): it
//       draws into that engine window, which then goes with the window;
//     - no engine window is current (WindowCurrent, reset in leaveCurrent
//       alone): the window activated next becomes the current one;
//     - while a batch is recorded the closing records "File Close", unless
//       it is the File Close command's own closing, which recorded itself
//       (the running call's record, commands/running_call.h);
//     - the window leaves the registry (SubWinKill), the windows after it
//       renumbered.
//  3. The window is deleted: at once when nothing of its own runs (Qt's
//     WA_DeleteOnClose); otherwise closeEvent clears that attribute and
//     marks it (`deleteWhenDone_`), and it goes once the last of its
//     commands, replays or holds has returned (CommandsDone), with its
//     engine window and its picture. Until then a caller that kept a
//     pointer across events sees Unloaded().
// All the while the engine draws, the picture keeps its pixels and its size
// (`PictureBox::held_`, the rule in display/mvd_dll.h), so that a resize or
// a closing meanwhile frees nothing the engine draws into.
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "display/form_sub_host.h"
#include "display/form_sub_mouse.h"
#include "display/form_sub_state.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/window_annotations.h"
#include "display/window_data_map.h"
#include "display/window_executor.h"
#include "display/window_files.h"
#include "display/window_film.h"
#include "display/window_graph.h"
#include "display/window_legend.h"
#include "display/window_mouse.h"
#include "display/window_owner.h"
#include "display/window_resize.h"
#include "display/window_zoom.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTableWidget>

#include <functional>
#include <optional>

// Links a new graph window with its source window (LinkGraphWindows of
// their graph parts). Closing either window undoes both sides.
void LinkGraphWindows(FormSub &source, FormSub &graph, bool imageSeries);

class FormSub : public QMdiSubWindow, public WindowOwner {
    Q_OBJECT
public:
    explicit FormSub(FormSubHost *host, QWidget *parent = nullptr);
    ~FormSub() override;

    // --- What the window is --------------------------------------------------
    // The window's type: "New", "Image", "Idrisi", "Erdas", "Map", "Bitmap",
    // "Text", "Data", "Film" or "Graph".
    const QString &SubWinType() const { return identity_.SubWinType; }
    void setSubWinType(const QString &type) { identity_.SubWinType = type; }
    // Id of the window's display-engine window; 0 or less: none.
    qint16 DisplayId() const { return identity_.DisplayId; }
    void setDisplayId(qint16 id) { identity_.DisplayId = id; }

    // --- The window's state --------------------------------------------------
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

    // --- Public operations ------------------------------------------------
    // Stores `TheNumber` as the window number and rebuilds the caption.
    void ChangeWindowID(qint16 TheNumber);
    qint16 getWindowSubID() const { return WindowNumber; }

    // Sets the label part of the caption: the name part of `file` when it
    // is not empty, else `label` when that is not empty, shown as
    // core/shown_name.h shows names; then rebuilds the caption.
    void SetWindowCaption(const QString &label, const QString &file) override;

    // The command channel: the window runs the command, then reports a
    // failure of the display engine (WindowExecutor::LabelBox).
    void LabelBox(const CommandCall &call) { executor_.LabelBox(call); }
    // True when the command last handed to LabelBox failed: it was unknown,
    // an error was reported while it ran, or the display engine flagged one.
    bool LastRunFailed() const { return executor_.LastRunFailed(); }
    // Closes the window without the questions of a user's close (a window
    // whose first command failed holds nothing to keep).
    void Discard() override;
    // The window has closed (it is no longer registered), though it may
    // still be there while a command of its own ends.
    bool Unloaded() const { return unloaded_; }

    // Sizes the window so that its client area is `size` pixels.
    void SetClientSize(const QSize &size) override;

    // Activation: the window's engine window becomes the current one and
    // the main toolbar follows the window type. While a drawing holds the
    // engine's window it is put off until the drawing's command has ended.
    void FormActivate();

    // --- What the window routines prepare the window with ----------------
    // The window routines (display/window_commands.h) call these before they
    // load or draw; the replay and the graph part re-initialise the window
    // through InitWindow too.
    // Clears the picture and the text and resets the engine window.
    void InitWindow() override;
    // Creates the engine window when there is none; makes it the current.
    void InitWindowStructure();
    // Frees the engine window (DisplayId becomes 0); WindowCurrent no longer
    // names it.
    void ReleaseEngineWindow();
    // Shows the picture (true) or the text box (false).
    void ShowPicture(bool picture);
    // The main window that holds this one: a played "Batch Play" plays
    // through it.
    FormSubHost *host() const { return host_; }

    // --- The window's parts --------------------------------------------------
    // The command list, running a command, the replay (WindowExecutor).
    WindowExecutor &executor() { return executor_; }
    // The resize of the client area and the replay it leaves due.
    WindowResize &resizing() { return resize_; }
    // The tool machine of the picture, the tool a command sets, the picked
    // points and the digitized feature (WindowMouse).
    WindowMouse &mouse() { return mouse_; }
    // The drawing commands and the drawing font (WindowAnnotations).
    WindowAnnotations &annotations() { return annotations_; }
    // The zoom and pan of the window (WindowZoom).
    WindowZoom &zoom() { return zoom_; }
    // The data map: features painted by the classes of a table's field.
    WindowDataMap &dataMap() { return dataMap_; }
    // Pictures painted from files and saved, texts loaded and saved, tables
    // shown in the grid (WindowFiles).
    WindowFiles &files() { return files_; }
    // The links to and from a graph window and the graph a graph window
    // draws (WindowGraph).
    WindowGraph &graph() { return graph_; }
    const WindowGraph &graph() const { return graph_; }
    // The film list, its player and the keys it takes (WindowFilm).
    WindowFilm &film() { return film_; }
    // The legend column and what is painted in it (WindowLegend).
    WindowLegend &legends() { return legend_; }

protected:
    // Closing, in the order the paragraph "Closing" above gives.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A click into the picture, which runs a tool's action: refused while a
    // command runs, else carried out with the window held.
    bool pictureClick(QEvent *event);
    // Carries out the activation once no command runs, if the window is
    // still the active one then.
    void putOffActivation();
    void CommandsDone() override;
    void rebuildCaption();
    // The child window activated last (null once it has closed).
    static QPointer<FormSub> &lastActivated();
    // The registered child windows with their zoom parts.
    QList<WindowZoom::Peer> zoomPeers() const;
    void unload();
    bool QueryUnload();
    // Saves a text window's text as File Save Text does, under the file it
    // was loaded from or last saved as; true when the text is saved.
    bool saveText();
    // The one place that resets WindowCurrent: to none where it names the
    // engine window `freed` that this window gives back (the id may go to
    // the next window); without one, as the window unloads, to none
    // whatever it names.
    void leaveCurrent(std::optional<qint16> freed);

    FormSubHost *host_;
    WindowIdentity identity_;
    DrawingState drawing_;
    // The controls, made before the parts that work on them.
    QWidget *client_ = new QWidget(this);
    PictureBox *mapBox_ = new PictureBox(client_);
    QPlainTextEdit *textBox_ = new QPlainTextEdit(client_);
    QTableWidget *gridBox_ = new QTableWidget(client_);
    // The window's label (the name part of the file it shows).
    QString WindowLabel;
    bool ActivatedOnce = false;
    qint16 WindowNumber = 0;
    // Closed (unload has run).
    bool unloaded_ = false;
    // Closed while one of its commands ran: deleted when that is done.
    bool deleteWhenDone_ = false;

    // The parts, each after those it is handed.
    // The drawing commands and the font they draw text in.
    WindowAnnotations annotations_{*mapBox_, drawing_};
    // The legend column and its legends.
    WindowLegend legend_{*mapBox_, identity_, annotations_, drawing_};
    // The data map of a map window.
    WindowDataMap dataMap_{*mapBox_, identity_, legend_.layout()};
    // The command list, running a command, the replay.
    WindowExecutor executor_{*this, *this, host_, *mapBox_, identity_, legend_};
    // The resize and the replay it leaves due.
    WindowResize resize_{*this, *mapBox_, *textBox_, *gridBox_, identity_, legend_, executor_};
    // The zoom and pan, with the window shown before the last zoom.
    WindowZoom zoom_{*this, identity_, executor_, [this] { return zoomPeers(); }};
    // The bitmap, text and table files and the text's state.
    WindowFiles files_{*this, *this, *mapBox_, *textBox_, *gridBox_, identity_, drawing_};
    // The film of a film window.
    WindowFilm film_{*this, *this, *mapBox_};
    // The graph links and a graph window's graph.
    WindowGraph graph_{*this, *this, *mapBox_, identity_};
    // The tool machine of the picture and the digitizing, acting on the
    // parts through the mouse target.
    WindowMouse mouse_{*mapBox_, identity_, drawing_, executor_.list()};
    FormSubMouse mouseTarget_{{.picture = *mapBox_,
                               .identity = identity_,
                               .drawing = drawing_,
                               .annotations = annotations_,
                               .legends = legend_,
                               .dataMap = dataMap_,
                               .files = files_,
                               .mouse = mouse_,
                               .zoom = zoom_,
                               .graph = graph_,
                               .activatedLast = [this] { return lastActivated() == this; }}};
};
