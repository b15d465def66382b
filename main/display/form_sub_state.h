// The parts of a child window's state, each a small value named after what
// it holds. A window keeps one of each and hands it out through a named
// accessor (FormSub::graphLinks(), legendLayout(), zoomState(),
// commandList(), drawing()); its parts are handed the ones they work on.
// No window reads another's fields by name.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class WindowGraph;

// What the window is and the display engine's window it draws in.
struct WindowIdentity {
    // "New", "Image", "Idrisi", "Erdas", "Map", "Bitmap", "Text", "Data",
    // "Film" or "Graph".
    QString SubWinType = QStringLiteral("New");
    // Id of the window's display-engine window; 0 or less: none.
    qint16 DisplayId = 0;
};

// Links between a source window and its graph window, held by the graph
// parts of the two windows: on a source window its graph window's; on a
// graph window its source image or map window's. LinkGraphWindows sets both
// sides; closing either window undoes both.
struct GraphLinks {
    QPointer<WindowGraph> GraphWindow;
    bool GraphWindowExists = false;
    QPointer<WindowGraph> GraphImageWindow;
    bool GraphImageWindowExists = false;
    QPointer<WindowGraph> GraphMapWindow;
    bool GraphMapWindowExists = false;
    // On a graph window: "IMAGE" (image series) or "MAP" (map data) once it
    // is set up; empty before.
    QString GraphWinType;
};

// The legend column at the right edge of the picture, in pixels: its width
// and left edge, the top of the next legend, and the row height and
// character width of the window's font in which it is measured. Legends
// stack downwards from LegendCursorY.
struct LegendLayout {
    qint16 LegendWidth = 0;
    qint16 LegendLeft = 0;
    qint16 LegendCursorY = 0;
    qint16 LegendRowHeight = 0;
    qint16 LegendCharWidth = 0;
    // A data map with a legend was drawn.
    bool EnableLegendMenu = false;
    // The data map's classes come from the legend parameters (a Draw Legend
    // command), not from the colours of its data.
    bool ClassifyFromLegend = false;
};

// The image window that was shown before the last zoom or load, for
// View Zoom Previous: X1, Y1, X2, Y2; 0, 0, 0, 0 is the whole image.
struct ZoomState {
    std::array<qint16, 4> PreviousZoom{};
};

// The command list that built the window's content, in the order the
// commands ran (one CommandListItem each), and whether it is being
// replayed right now.
struct CommandList {
    QStringList ListFunctions;
    // The project window's rows for this window (one per project item).
    QStringList ListVariables;
    bool Replaying = false;
};

// What the drawing commands and the mouse tools keep between calls.
struct DrawingState {
    // The mouse tool (mouse::Tool, 0: none), the coordinates it collected
    // (StrCoord) and the digitizing command whose feature it collects.
    qint16 MouseMode = 0;
    QString CoordList;
    QString PendingMapCommand;
    // The size of the placement rectangle of the placement tools: "Draw
    // Text" sets it to the size of TextString in the drawing font, "Draw
    // Bitmap" to the size of the picture (BitmapSize).
    qint16 PlaceWidth = 0;
    qint16 PlaceHeight = 0;
    // Coordinates kept between calls of the drawing routines: an empty
    // coordinate text draws at these.
    QString BoxX1, BoxY1, BoxX2, BoxY2;
    QString RegionFirstX, RegionFirstY;
    QString AnchorX, AnchorY;
    // The picture of a paste and its placement rectangle.
    QImage picClip;
    QRect boxClip;
    bool boxClipVisible = false;
};
