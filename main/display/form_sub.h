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
#include "display/graph_model.h"
#include "display/mouse_tools.h"
#include "display/picture_box.h"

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

class FilmPlayer;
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

    // --- Public state, read and written by other windows by name ---------
    // The window's type: "New", "Image", "Idrisi", "Erdas", "Map", "Bitmap",
    // "Text", "Data", "Film" or "Graph".
    QString SubWinType = QStringLiteral("New");
    // A data map with a legend was drawn.
    bool EnableLegendMenu = false;
    // Graph links: on a source window its graph window; on a graph window
    // its source image or map window.
    QPointer<FormSub> GraphWindow;
    bool GraphWindowExists = false;
    QPointer<FormSub> GraphImageWindow;
    bool GraphImageWindowExists = false;
    QPointer<FormSub> GraphMapWindow;
    bool GraphMapWindowExists = false;
    QString GraphWinType;

    // Id of the window's display-engine window; 0 or less: none.
    qint16 DisplayId = 0;

    // The command list: one CommandListItem per command, in order.
    QStringList ListFunctions;
    // The project window's rows for this window (one per project item).
    QStringList ListVariables;

    // --- Controls ------------------------------------------------------------
    // The picture that the display engine and all drawing paint into.
    PictureBox *MapBox = nullptr;
    // The text of text windows and the table of table windows.
    QPlainTextEdit *TextBox = nullptr;
    QTableWidget *GridBox = nullptr;
    // The picture of a paste and its placement rectangle.
    QImage picClip;
    QRect boxClip;
    bool boxClipVisible = false;

    // --- Fields of the executor and the display routines ---------------------
    QString WindowLabel;
    bool ActivatedOnce = false;
    bool Replaying = false;
    qint16 LegendWidth = 0;
    qint16 LegendLeft = 0;
    qint16 LegendCursorY = 0;
    qint16 LegendRowHeight = 0;
    qint16 LegendCharWidth = 0;
    bool TextChanged = false;
    QString PendingMapCommand;
    std::array<qint16, 4> PreviousZoom{};  // X1, Y1, X2, Y2
    qint16 MouseMode = 0;
    QString CoordList;
    qint32 DataRowCount = 0;
    bool ClassifyFromLegend = false;

    // --- Public operations ------------------------------------------------
    // Stores `TheNumber` as the window number and rebuilds the caption.
    void ChangeWindowID(qint16 TheNumber);
    qint16 getWindowSubID() const { return WindowNumber; }
    // The file of the last image, IDRISI, ERDAS or bitmap load of the
    // command list; "" when there is none. Leaves every parameter variable
    // as the list's commands set it, except the image window.
    QString getWindowSubFilename();
    // The colour table of the last image, IDRISI or ERDAS load; "" when none.
    QString getWindowSubColorTable();
    // Re-initialises the window and replays its command list.
    void RedrawWindow();

    // Sets the label part of the caption: the name part of `file` when it
    // is not empty, else `label` when that is not empty; then rebuilds the
    // caption.
    void SetWindowCaption(const QString &label, const QString &file);
    const QString &windowLabel() const { return WindowLabel; }

    // The command channel: the window runs the command, then reports a
    // failure of the display engine.
    void LabelBox(const CommandCall &call);
    // True when the command last handed to LabelBox failed: it was unknown,
    // an error was reported while it ran, or the display engine flagged one.
    bool LastRunFailed() const { return lastRunFailed_; }
    // Closes the window without the questions of a user's close (a window
    // whose first command failed holds nothing to keep).
    void Discard();

    // Carries out the command in this window (the window routine of its
    // record, after its parameter text has set the parameter variables),
    // stores it in the command list when it is one to keep, offers it to an
    // open project, clears the current command and updates the main toolbar.
    void RunFunction(const CommandCall &call);
    // The command being carried out; an empty call between commands.
    const CommandCall &RunningCall() const { return call_; }

    // A stand-in for the window routines, for tests of the main window:
    // while one is in place it carries out every command instead of them and
    // answers whether it knew the command (an unknown one is reported).
    using Executor = std::function<bool(FormSub &, const CommandCall &)>;
    static inline Seam<Executor> executor{kCallersOwnPart};

    // The question before a changed text window closes: Yes saves the text
    // first, No closes without saving, Cancel keeps the window open. While
    // the seam is empty a message box asks; tests answer through their own.
    enum class SaveAnswer { Yes, No, Cancel };
    using SaveQuestion = std::function<SaveAnswer(const QString &text, const QString &title)>;
    static inline Seam<SaveQuestion> saveQuestion{kCallersOwnPart};

    // The mouse tool off, the cross-hair pointer on the picture.
    void ResetMouseMode();

    // --- Mouse tools (display/form_sub_mouse.cpp) ------------------------------
    // The tool machine of the picture; it keeps the drag step and the
    // rubber-band points, MouseMode and CoordList are the fields above.
    mouse::MouseTools &Mouse() { return *mouse_; }
    // Appends a point to CoordList.
    void StrCoord(float x, float y);
    // Appends `coords` to the last item of the command list and, with
    // `BatchEnabled` while a batch is recorded, to the last recorded line;
    // then empties `coords`.
    void ListCoord(QString &coords, bool BatchEnabled = true);
    // Writes the feature of PendingMapCommand from CoordList to the map file
    // MapName in BNA form (appended when MapAppend is "Y").
    void SaveDigitizing();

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
    // Sets the prompt, clears the collected coordinates and sets the tool.
    void SetMouseTool(qint16 prompt, qint16 mode, bool drawIcon);
    FormSubHost *host() const { return host_; }

    // --- Drawing annotations on MapBox ---------------------------------------
    // Saves the font and text colour of `box`; with a non-empty font
    // description (FontFromText) applies it and makes the text colour palette
    // colour `colour`. An empty description changes nothing.
    void SetDrawFont(PictureBox &box, const QString &font, qint16 colour);
    // Puts back the font and text colour that SetDrawFont saved.
    void RestoreDrawFont();
    // The drawing commands. Coordinates are pixels of MapBox, x and y of
    // each point in turn, separated by commas; an empty coordinate text
    // draws at the coordinates kept from the routine's last call. Points
    // beyond the first (DrawPoints) or the first two (DrawLine, DrawRegion)
    // come from the current command's parameter text. Every setting of
    // MapBox that a routine changes is put back when it is done.
    // "Draw Point": symbols of PointStyle, PointSize, PointColor at DrawCoords.
    void DrawPoints();
    // "Draw Line": segments in LineColor by the line style rule of LineStyle.
    void DrawLine(const QString &coords);
    // "Draw Region": as DrawLine, closed back to its first point.
    void DrawRegion(const QString &coords);
    // "Draw Box": outlined as a line, filled by FloodStyle in FloodColor.
    void DrawBox(const QString &coords);
    // "Draw Fill": the area around the point up to LineColor, filled by
    // FloodStyle in FloodColor.
    void DrawFill(const QString &coords);
    // "Draw Text": TextString at a position in pixels, or placed by
    // keywords (LEFT, CENTER, RIGHT; TOP, CENTER, BOTTOM) or percentages of
    // the box, held inside the box; the font and colour were set by
    // SetDrawFont and are put back.
    void DrawText(const QString &coords);
    // The size of the placement rectangle of the placement tools: "Draw
    // Text" sets it to the size of TextString in the drawing font, "Draw
    // Bitmap" to the size of the picture (BitmapSize).
    qint16 PlaceWidth = 0;
    qint16 PlaceHeight = 0;
    // Coordinates kept between calls of the drawing routines.
    QString BoxX1, BoxY1, BoxX2, BoxY2;
    QString RegionFirstX, RegionFirstY;
    QString AnchorX, AnchorY;

    // --- Zoom and pan --------------------------------------------------------
    // Zooming and panning rewrite the image window of the window's load
    // commands (image, IDRISI and ERDAS loads: ImgX1..ImgY2; bitmap loads:
    // BmpX1..BmpY2) and replay the list; PreviousZoom keeps the window shown
    // before. 0, 0, 0, 0 is the whole image.
    // Rewrites the load commands with the window X1, Y1, X2, Y2; with
    // `withDistrib` spreads the zoom to like windows and redraws.
    void ZoomRedraw(qint16 X1, qint16 Y1, qint16 X2, qint16 Y2, bool withDistrib);
    void ZoomImageFull();
    void ZoomToPrevious();
    // "UP", "DOWN", "LEFT" or "RIGHT" by three quarters of the window.
    void PanImage(const QString &direction);
    // The zoom box, between two picture pixels.
    void ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2);
    // Recentres on a picture pixel.
    void ZoomPan(qint16 x, qint16 y);
    // Twice the window, at a picture pixel.
    void ZoomOutPos(qint16 x, qint16 y);
    void ZoomLatLong(float lat1, float lon1, float lat2, float lon2);
    // Zooms to the first feature of a comma list.
    void ZoomToFeature(const QString &features);

    // --- Data maps -----------------------------------------------------------
    // In a map window loads field DatField of the table DatName and paints
    // the features by their classes; elsewhere only builds the class table
    // from the last load. The classes come from the legend parameters
    // (ClassifyFromLegend), the default classes (no DatColors), a legend
    // definition file or a colour-table file named by DatColors.
    void DataShow();

    // --- Bitmap, text and table windows -----------------------------------
    // Paints the bitmap window BmpX1..BmpY2 of the picture file BmpName
    // into the picture with its top left corner at (x, y); a negative x or
    // y stands for the left or top display margin. The window is completed
    // and ordered first (bitmap_paint.h) and written back, so BmpX2 and
    // BmpY2 hold the last column and row painted. For "File Open Bitmap"
    // the window is sized to the picture and its margins, and the display
    // engine georeferences the picture by BmpGeoX1..BmpGeoY2. False when
    // the file could not be read (reported; nothing painted).
    bool BitmapLoad(qint16 x, qint16 y);
    // PlaceWidth and PlaceHeight := the size of the picture in BmpName.
    bool BitmapSize();
    // Saves the picture to BmpName: a GIF file when the name ends in ".GIF"
    // (any letter case), a BMP file otherwise; written whole or not at all.
    bool BitmapSave();
    // Hides `pictureBox` and loads the text file into the text box: the
    // whole text of an empty box, else in place of the selection (which
    // then counts as a change).
    bool TextLoad(QWidget *pictureBox, const QString &file);
    // Writes the text to TxtName, lines ending in CR LF; TextChanged := false.
    bool TextSave();
    // Shows the comma-separated table DatName in GridBox; a first line with
    // three or more double quotes is the header row.
    void GridLoad();
    // --- Graph windows -----------------------------------------------------------
    // A graph window draws a line or bar graph itself into MapBox: an image
    // series (GraphWinType "IMAGE" once set up), map data ("MAP") or a
    // histogram. Its source window feeds it through FeedGraphWindow.
    GraphModel Graph;
    // Makes the window a graph window: type "Graph", moved to the bottom
    // right corner of the main window's area unless maximized, re-initialised,
    // an engine window made when it has none.
    void InitGraphWindow();
    // The image-series graph of the list file ListName: an empty frame
    // scaled 0 to 255 until the first click in the source window.
    void GraphImageInit();
    // The map-data graph of the list of statistics tables `listFile`: an
    // empty frame scaled 0 to 1 until the first feature is shown.
    bool GraphDataInit(const QString &listFile);
    // The 256 class counts of `image` (with the difference image when not
    // empty) as bars, fetched once per window.
    void GraphHistogram(QString &image, QString &difference);
    // Samples every image of the series at the window position (x, y) of
    // the source window (whose engine window must be the selected one) and
    // redraws.
    void GraphImageValues(qint16 x, qint16 y);
    // Shows the row of the feature named by the first item of `DataField`
    // from every statistics table of the list; `DataField` becomes the
    // normalised key. `DataFile` is not used.
    void GraphDataRow(const QString &DataFile, QString &DataField);
    // The entry point for a click without a tool in this (source) window at
    // the picture position (x, y) that selected the features `selection`
    // (a comma list, maybe empty): an image-series graph window linked to
    // this one samples at (x, y) cut to whole numbers, a map-data graph
    // window shows the first selected feature's row (StatsFile). Nothing
    // without a linked, set-up graph window.
    void FeedGraphWindow(double x, double y, const QString &selection);

    // --- Film windows --------------------------------------------------------------
    // The last key that went down in MapBox: the flag and the character of
    // its key code (KeyCodeText); the film timer reads and clears them.
    bool KeyPressed = false;
    QString LastKey;
    // Reads the film list FilmName and starts the film's timer.
    void FilmStart();
    // The film of a film window (null elsewhere).
    FilmPlayer *Film() const { return film_; }

    // --- Legends and colour bars ----------------------------------------------
    // The legends stack downwards in the legend column (LegendLeft,
    // LegendCursorY), each with its title, word-wrapped to LegendWidth.
    // "Image": the classes of the colour table ClrName, titled by the image's
    // name; "Overlay": one swatch in the map's line and fill style, titled by
    // the name of `mapFile` (MapName when empty).
    void DrawLegend(const QString &kind, const QString &mapFile = QString());
    // Prints LegTitle at the picture's print position and empties it.
    void DrawLegendTitle();
    // The legend of the class table in TextFont and TextColor: in the legend
    // column for an empty `coords`, else at two keywords or in a box x1, y1,
    // x2, y2, wrapping into further columns at the box's bottom.
    void DrawUserLegend(const QString &coords);
    // The classes of the colour table ClrName as a bar in the box x1, y1, x2,
    // y2 of `coords`, framed in TextColor, labelled above (or beside).
    void DrawColorbar(const QString &coords);


protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FormSubMouse;
    // The picture's mouse and key events for the tool machine.
    bool mapBoxEvent(QEvent *event);
    void initMouseTools();
    void rebuildCaption();
    // BoxX1..BoxY2 := the first four items of a non-empty coordinate text;
    // false when one of the four is empty.
    bool takeBoxCoordinates(const QString &coords);
    // The segments of DrawLine and DrawRegion; false when too few
    // coordinates were given.
    bool drawSegments(const QString &coords);
    // The child window activated last (null once it has closed).
    static QPointer<FormSub> &lastActivated();
    void unload();
    void Form_Resize();
    void redrawAfterResize();
    static void drawResizedWindows();
    bool QueryUnload();
    // Paints the graph's parts into MapBox after a successful scaling.
    enum GraphPart { Axes = 1, XTics = 2, YTics = 4, Legend = 8, TitleLine = 16, Curves = 32 };
    bool scaleAndPaintGraph(int parts);
    QString showFilmFrame(qint16 frame);
    FilmPlayer *film_ = nullptr;
    bool runEnd(const CommandCall &call, bool clearCoords);
    void takeItemImageWindow(const CommandCall &call);
    void takeSnapshot();
    bool snapshotCoversPicture() const;
    void replayList();
    bool replayFromSnapshot();
    QString walkList(bool colourTable);
    void resizeToBitmap(int width, int height);

    // The text was read as Latin-1 (it was not valid UTF-8): saved so again.
    bool textLatin1_ = false;
    // The file of the text's last fresh load or save.
    QString textFile_;

    FormSubHost *host_;
    QWidget *client_ = nullptr;
    std::unique_ptr<FormSubMouse> mouseTarget_;
    std::unique_ptr<mouse::MouseTools> mouse_;
    // What SetDrawFont saved, for RestoreDrawFont.
    QPointer<PictureBox> drawFontBox_;
    QFont savedDrawFont_;
    QColor savedForeColor_;
    qint16 WindowNumber = 0;
    bool unloaded_ = false;
    bool lastRunFailed_ = false;
    CommandCall call_;  // the command being carried out
    bool redrawAgain_ = false;
    bool resizeRedrawDue_ = false;  // resized since the picture was last drawn
    int running_ = 0;               // depth of the commands now running here
    void queueResizeRedraw();

    // The picture as a replay of `list` draws it at `size` (kept after every
    // complete replay and after every command run on top of such a
    // picture): a replay of the same list at the same size in the same
    // engine window restores it instead of drawing everything again.
    struct ReplaySnapshot {
        QStringList list;
        QSize size;
        qint16 legendWidth = 0;
        qint16 displayId = 0;
        QImage picture;
        std::array<QString, 4> imageWindow;  // ImgX1, ImgY1, ImgX2, ImgY2 as the replay left them
        std::array<qint16, 4> bitmapWindow{};  // BmpX1, BmpY1, BmpX2, BmpY2 likewise
        bool valid = false;
    } snapshot_;
};
