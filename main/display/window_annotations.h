// The annotations a child window draws on its picture: points, lines,
// regions, boxes, flood fills and text, with the font and colour that
// SetDrawFont sets. The coordinates kept between calls are the window's
// drawing state. A window holds one of these over its picture and its
// drawing state (FormSub::annotations()).
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class PictureBox;
struct DrawingState;

class WindowAnnotations {
public:
    WindowAnnotations(PictureBox &picture, DrawingState &drawing) : picture_(picture), drawing_(drawing) {}
    WindowAnnotations(const WindowAnnotations &) = delete;
    WindowAnnotations &operator=(const WindowAnnotations &) = delete;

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
    // come from the command's parameter text `parameters`. Every setting of
    // MapBox that a routine changes is put back when it is done.
    // "Draw Point": symbols of PointStyle, PointSize, PointColor at DrawCoords.
    void DrawPoints(const QString &parameters);
    // "Draw Line": segments in LineColor by the line style rule of LineStyle.
    void DrawLine(const QString &coords, const QString &parameters);
    // "Draw Region": as DrawLine, closed back to its first point.
    void DrawRegion(const QString &coords, const QString &parameters);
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

private:
    // BoxX1..BoxY2 := the first four items of a non-empty coordinate text;
    // false when one of the four is empty.
    bool takeBoxCoordinates(const QString &coords);
    // The segments of DrawLine and DrawRegion; false when too few
    // coordinates were given.
    bool drawSegments(const QString &coords, const QString &parameters);

    PictureBox &picture_;
    DrawingState &drawing_;
    // What SetDrawFont saved, for RestoreDrawFont.
    QPointer<PictureBox> drawFontBox_;
    QFont savedDrawFont_;
    QColor savedForeColor_;
};
