// The legends and colour bars of a child window: the legend column at the
// right edge of its picture (LegendLayout) and what is painted there or in a
// box the user gave. Where things go is legend_layout.h's and
// colour_bar_layout.h's arithmetic. A window holds one of these over its
// picture (FormSub::legends()); the legends' text goes through the window's
// annotations, which set and put back the drawing font.
#pragma once

#include "display/form_sub_state.h"

#include <QString>

class PictureBox;
class WindowAnnotations;

class WindowLegend {
public:
    WindowLegend(PictureBox &picture, const WindowIdentity &identity, WindowAnnotations &annotations,
                 DrawingState &drawing)
        : picture_(picture), identity_(identity), annotations_(annotations), drawing_(drawing) {}
    WindowLegend(const WindowLegend &) = delete;
    WindowLegend &operator=(const WindowLegend &) = delete;

    LegendLayout &layout() { return layout_; }
    const LegendLayout &layout() const { return layout_; }

    // The legend column at the right edge of the picture: twelve characters
    // of the window's font wide (at most half the picture) while the
    // preference ShowLegends is "Y", none otherwise; legends start at its
    // top again.
    void LegendAreaInit();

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

private:
    PictureBox &picture_;
    const WindowIdentity &identity_;
    WindowAnnotations &annotations_;
    DrawingState &drawing_;
    LegendLayout layout_;
};
