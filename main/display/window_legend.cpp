// Legends and colour bars of a child window: the automatic legends of an
// image and a map overlay in the legend column, the user legend of the
// class table, their word-wrapped titles, and the colour bar of a colour
// table. Where things go is legend_layout.h's and colour_bar_layout.h's
// arithmetic; this file paints what they place into MapBox.
#include "display/window_legend.h"

#include "display/class_table.h"
#include "display/colour_bar_layout.h"
#include "display/legend_layout.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"
#include "display/picture_box.h"
#include "display/window_annotations.h"
#include "display/window_fonts.h"

#include "core/draw_styles.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/shown_name.h"
#include "core/tokenizer.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace {

// Text numbers for the "Missing" class label and the five place words that PlaceUserLegend reads
// in `coords`.
constexpr qint16 kTextMissing = 7700;
constexpr qint16 kTextLeft = 8910;
constexpr qint16 kTextCenter = 8911;
constexpr qint16 kTextRight = 8912;
constexpr qint16 kTextTop = 8913;
constexpr qint16 kTextBottom = 8914;
// The From and To bounds given to the Missing class that DrawUserLegend adds.
constexpr float kMissing = -9999.0f;
// The legend column is this many widths of "X" in the window's font.
constexpr int kLegendColumnChars = 12;

// Reports a caught exception's UTF-8 message under the routine's name.
void report(const std::exception &e, const char *routine) {
    ErrorMessage(QString::fromUtf8(e.what()), QString::fromLatin1(routine));
}

QColor colourOf(const engine::ColorTableEntry &e) { return QColor(e.Red, e.Green, e.Blue); }

// The engine's label, read as UTF-8.
QString labelOf(const engine::ColorTableEntry &e) { return QString::fromStdString(e.Legend); }

// The classes a table holds: its count, bounded by its entries.
int classesOf(const engine::ClassTable &table) {
    // A count larger than the entries, or negative, is cut to them: 20 classes with 16 entries
    // give 16, and -1 gives 0. Indexing by the result stays in range.
    return std::clamp<int>(table.NrOfCategories, 0, static_cast<int>(table.entries.size()));
}

// The fill style and colour of the box, put back when the legend is done
// (however it ends).
class KeepFill {
public:
    // Saves the fill style and colour when built and puts them back when destroyed; the draw style
    // and width changed by the legends are not put back.
    explicit KeepFill(PictureBox &box) : box_(box), style_(box.pen().FillStyle), colour_(box.pen().FillColor) {}
    ~KeepFill() {
        box_.pen().FillStyle = style_;
        box_.pen().FillColor = colour_;
    }
    KeepFill(const KeepFill &) = delete;
    KeepFill &operator=(const KeepFill &) = delete;

private:
    PictureBox &box_;
    qint16 style_;
    QColor colour_;
};

// Places the pen and prints there; the legends read CurrentY after printing to find the next row.
void printAt(PictureBox &box, QPointF at, const QString &text) {
    box.pen().CurrentX = at.x();
    box.pen().CurrentY = at.y();
    box.Print(text);
}

}  // namespace

void WindowLegend::LegendAreaInit() {
    // Any letter case of "Y" turns legends on; otherwise the column has no width and the picture
    // keeps its whole width.
    if (Preferences.ShowLegends.toUpper() != QLatin1String("Y")) {
        layout_.LegendWidth = 0;
        layout_.LegendLeft = 0;
        layout_.LegendCursorY = 0;
        return;
    }
    picture_.setFont(LegendFont());
    const QFontMetrics metrics(ChildWindowFont());
    // The column is measured in the window's own bold font, while the picture draws in the legend
    // font.
    layout_.LegendCharWidth = static_cast<qint16>(metrics.horizontalAdvance(QLatin1Char('X')));
    layout_.LegendRowHeight = static_cast<qint16>(metrics.height());
    const int width = picture_.width();
    // Twelve widths of "X" make the column, capped at half the picture: X = 7 px gives 84, and a
    // picture 150 wide caps it at 75, with its left edge at 75.
    layout_.LegendWidth = static_cast<qint16>(kLegendColumnChars * layout_.LegendCharWidth);
    if (layout_.LegendWidth > width / 2) layout_.LegendWidth = static_cast<qint16>(width / 2);
    layout_.LegendLeft = static_cast<qint16>(width - layout_.LegendWidth);
    layout_.LegendCursorY = 0;
}

void WindowLegend::DrawLegendTitle() {
    try {
        PictureBox &box = picture_;
        const double indent = layout_.LegendLeft + 0.5 * layout_.LegendCharWidth;
        // The title is wrapped to the column width, measured by the picture's own TextWidth in its
        // current font.
        const QStringList lines = WrapLegendTitle(
            ShownName(LegTitle), layout_.LegendWidth, [&box](const QString &text) { return box.TextWidth(text); });
        // The title is cleared before it is printed, so each title is drawn once.
        LegTitle.clear();
        for (const QString &line : lines) {
            box.Print(line);
            // The caller places the first line; each following line starts half a character inside
            // the column.
            box.pen().CurrentX = indent;
        }
    } catch (const std::exception &e) {
        report(e, "FormSub.DrawLegendTitle");
    }
}

void WindowLegend::DrawLegend(const QString &kind, const QString &mapFile) {
    PictureBox &box = picture_;
    const KeepFill keep(box);
    // The row height may be changed for an image below, and the closing blank row then uses the
    // changed height.
    int rh = layout_.LegendRowHeight;
    // Runs on every exit, the early returns and caught exceptions included.
    const auto end = qScopeGuard([&] {
        // A blank row below the legend; the title is used up.
        layout_.LegendCursorY = static_cast<qint16>(layout_.LegendCursorY + rh);
        LegTitle.clear();
        box.update();
        QCoreApplication::processEvents();
    });
    try {
        const int cw = layout_.LegendCharWidth;
        if (kind == QLatin1String("Image")) {
            box.pen().FillStyle = kFillSolid;
            box.pen().DrawStyle = 0;
            box.pen().DrawWidth = 1;
            // A colour table that fails to load, or has no entries, leaves only the blank row.
            if (!LoadColorTable(ClrName) || ClassTable().entries.empty()) return;
            // The loaded table is cleared again on every path out of the image branch.
            const auto cut = qScopeGuard([] { ColorTableClear(); });
            const engine::ClassTable &table = ClassTable();
            const int n = classesOf(table);
            // ImageLegendRowHeight chooses the row height from the class count, the text height
            // and the picture height; 1 turns the classes into the colour bar below.
            rh = ImageLegendRowHeight(n, PixelOf(box.TextHeight(QStringLiteral("X"))), box.height(), rh);
            box.pen().CurrentX = layout_.LegendLeft + 0.5 * cw;
            box.pen().CurrentY = layout_.LegendCursorY;
            if (LegTitle.isEmpty()) LegTitle = ParseFileNameFor(QStringLiteral("FILE"), ImgName);
            DrawLegendTitle();
            layout_.LegendCursorY = static_cast<qint16>(PixelOf(box.pen().CurrentY));
            for (int i = 0; i < n; ++i) {
                // Classes that would pass the picture's bottom are dropped, together with all
                // after them.
                if (layout_.LegendCursorY + rh > box.height()) break;
                const engine::ColorTableEntry &e = table.entries[std::size_t(i)];
                if (rh == 1) {
                    // One pixel row a class: the classes form a colour bar.
                    const QRect strip = PixelBox(layout_.LegendLeft + 0.5 * cw,
                                                 layout_.LegendCursorY,
                                                 layout_.LegendLeft + 1.5 * cw,
                                                 layout_.LegendCursorY);
                    box.FilledBox(strip.topLeft(), strip.bottomRight(), colourOf(e));
                } else {
                    const QRect swatch = LegendSwatch(layout_.LegendLeft, layout_.LegendCursorY, cw, rh);
                    box.pen().FillColor = colourOf(e);
                    box.Box(swatch.topLeft(), swatch.bottomRight(), box.pen().ForeColor);
                    if (!e.Legend.empty())
                        printAt(box, LegendLabelAt(layout_.LegendLeft, layout_.LegendCursorY, cw), labelOf(e));
                }
                layout_.LegendCursorY = static_cast<qint16>(layout_.LegendCursorY + rh);
            }
        } else if (kind == QLatin1String("Overlay")) {
            // The overlay shows a single swatch in the map's fill and line style, with the title
            // beside it as its label.
            box.pen().FillStyle = MapFillStyle;
            box.pen().FillColor = PaletteColor(MapFillColor);
            const LineStyleSettings line = LineStyleRule(MapLineStyle);
            box.pen().DrawStyle = line.drawStyle;
            box.pen().DrawWidth = line.drawWidth;
            const QRect swatch = LegendSwatch(layout_.LegendLeft, layout_.LegendCursorY, cw, rh);
            box.Box(swatch.topLeft(), swatch.bottomRight(), PaletteColor(MapLineColor));
            box.pen().CurrentX = layout_.LegendLeft + 2 * cw;
            box.pen().CurrentY = layout_.LegendCursorY;
            if (LegTitle.isEmpty())
                LegTitle = ParseFileNameFor(QStringLiteral("FILE"), mapFile.isEmpty() ? MapName : mapFile);
            DrawLegendTitle();
            layout_.LegendCursorY = static_cast<qint16>(PixelOf(box.pen().CurrentY));
        }
    } catch (const std::exception &e) {
        report(e, "FormSub.DrawLegend");
    }
}

void WindowLegend::DrawUserLegend(const QString &coords) {
    PictureBox &box = picture_;
    // A map window is titled by its data field and an image window by its image file; other
    // windows keep an empty title.
    if (LegTitle.isEmpty()) {
        if (identity_.SubWinType == QLatin1String("Map"))
            LegTitle = DatField;
        else if (identity_.SubWinType == QLatin1String("Image"))
            LegTitle = ParseFileNameFor(QStringLiteral("FILE"), ImgName);
    }
    const KeepFill keep(box);
    box.pen().DrawStyle = 0;
    box.pen().DrawWidth = 1;
    box.pen().FillStyle = kFillSolid;
    annotations_.SetDrawFont(box, TextFont, TextColor);
    // Runs on every exit; it puts back the font set above and adds one row below the legend.
    const auto end = qScopeGuard([&] {
        annotations_.RestoreDrawFont();
        layout_.LegendCursorY = static_cast<qint16>(layout_.LegendCursorY + layout_.LegendRowHeight);
        LegTitle.clear();
        box.update();
        QCoreApplication::processEvents();
    });
    try {
        // Rows are as high as "W" is wide.
        const int w = PixelOf(box.TextWidth(QStringLiteral("W")));
        // The new row height and character width stay in the layout after this legend, and the
        // closing blank row uses them.
        layout_.LegendRowHeight = layout_.LegendCharWidth = static_cast<qint16>(w);
        const int cw = w;
        const int rh = w;
        engine::ClassTable &table = ClassTable();
        const int N = table.NrOfCategories;
        const PlaceWords words{
            GetText(kTextLeft), GetText(kTextCenter), GetText(kTextRight), GetText(kTextTop), GetText(kTextBottom)};
        // When the coordinates place the legend, it moves there, the drawing anchor follows it,
        // and its bottom limit comes from the placement instead of the picture's height.
        const UserLegendPlace place = PlaceUserLegend(coords, box.width(), box.height(), cw, rh, N, words);
        int bottom = box.height();
        if (place.placed) {
            drawing_.AnchorX = place.anchorX;
            drawing_.AnchorY = place.anchorY;
            layout_.LegendLeft = static_cast<qint16>(place.left);
            layout_.LegendCursorY = static_cast<qint16>(place.top);
            bottom = place.bottom;
        }
        int n = N;
        // With missing data shown, the legend draws one class more than the table counts.
        if (DataValueMissing) {
            n = N + 1;
            // A table read from a colour-table file has no Missing entry.
            if (N >= 0 && static_cast<int>(table.entries.size()) < N + 1) {
                // The entry is added to the shared class table itself, so it stays there after
                // this legend.
                table.entries.resize(std::size_t(N + 1));
                engine::ColorTableEntry &missing = table.entries[std::size_t(N)];
                missing.From = missing.To = kMissing;
                missing.Red = missing.Green = missing.Blue = 255;
                missing.Legend = GetText(kTextMissing).toStdString();
            }
        }
        // The count is cut to the entries, so a table shorter than its count draws only the
        // entries it has.
        n = std::min(n, static_cast<int>(table.entries.size()));
        box.pen().CurrentX = layout_.LegendLeft + 0.5 * cw;
        box.pen().CurrentY = layout_.LegendCursorY;
        DrawLegendTitle();
        layout_.LegendCursorY = static_cast<qint16>(PixelOf(box.pen().CurrentY));
        // LegendRowFlow decides where each next swatch goes, from the width of the label just
        // drawn.
        LegendRowFlow flow(layout_.LegendLeft, layout_.LegendCursorY, bottom, cw, rh);
        const QColor outline = PaletteColor(MapLineColor);
        for (int i = 0; i < n; ++i) {
            const engine::ColorTableEntry &e = table.entries[std::size_t(i)];
            const QRect swatch = LegendSwatch(flow.left(), flow.y(), cw, rh);
            box.pen().FillColor = colourOf(e);
            box.Box(swatch.topLeft(), swatch.bottomRight(), outline);
            const QString label = labelOf(e);
            // Labels are printed only when rows are taller than one pixel.
            if (!label.isEmpty() && rh > 1) printAt(box, LegendLabelAt(flow.left(), flow.y(), cw), label);
            flow.next(PixelOf(box.TextWidth(label)));
            layout_.LegendLeft = static_cast<qint16>(flow.left());
            layout_.LegendCursorY = static_cast<qint16>(flow.y());
        }
    } catch (const std::exception &e) {
        report(e, "FormSub.DrawUserLegend");
    }
}

void WindowLegend::DrawColorbar(const QString &coords) {
    PictureBox &box = picture_;
    const KeepFill keep(box);
    // The drawing font is put back only when it was set, so an early return does not restore a
    // font that was never changed.
    bool fontSet = false;
    const auto end = qScopeGuard([&] {
        if (fontSet) annotations_.RestoreDrawFont();
        layout_.LegendCursorY = static_cast<qint16>(layout_.LegendCursorY + layout_.LegendRowHeight);
        LegTitle.clear();
        box.update();
        QCoreApplication::processEvents();
    });
    try {
        ColourBarBox bar;
        // The bar's corners are the first four items of `coords`.
        bar.x1 = wholeNumber16(GetToken(coords, QString(), 1));
        bar.y1 = wholeNumber16(GetToken(coords, QString(), 2));
        bar.x2 = wholeNumber16(GetToken(coords, QString(), 3));
        bar.y2 = wholeNumber16(GetToken(coords, QString(), 4));
        bar.imageMin = ColorTableImageMin;
        bar.imageMax = ColorTableImageMax;
        // The legend position moves to the bar's corner before the colour table loads, so a failed
        // load still moves the position.
        layout_.LegendLeft = static_cast<qint16>(bar.x1);
        layout_.LegendCursorY = static_cast<qint16>(bar.y1);
        if (!LoadColorTable(ClrName) || ClassTable().entries.empty()) return;
        const auto cut = qScopeGuard([] { ColorTableClear(); });
        const engine::ClassTable &table = ClassTable();
        // The frame, outlined in the text colour.
        box.pen().FillStyle = kFillTransparent;
        box.Box(QPointF(bar.x1, bar.y1), QPointF(bar.x2, bar.y2), PaletteColor(TextColor));
        const ColourBarLayout layout = LayOutColourBar(table, table.NrOfCategories, bar);
        annotations_.SetDrawFont(box, TextFont, TextColor);
        fontSet = true;
        layout_.LegendRowHeight = static_cast<qint16>(PixelOf(box.TextHeight(QStringLiteral("X"))));
        // A horizontal bar moves the legend's left edge to where the bar starts; a vertical one
        // moves its row position.
        if (layout.horizontal)
            layout_.LegendLeft = static_cast<qint16>(layout.barStart);
        else
            layout_.LegendCursorY = static_cast<qint16>(layout.barStart);
        // The width of "X" and the text height go to ColourBarLabelAt, which places each label
        // beside its cell.
        const int widthOfX = PixelOf(box.TextWidth(QStringLiteral("X")));
        for (const ColourBarCell &cell : layout.cells) {
            const engine::ColorTableEntry &e = table.entries[std::size_t(cell.entry)];
            box.FilledBox(cell.cell.topLeft(), cell.cell.bottomRight(), colourOf(e));
            // A class without a label is only filled.
            if (e.Legend.empty()) continue;
            const QString label = labelOf(e);
            printAt(
                box,
                ColourBarLabelAt(
                    layout, cell, bar, box.TextWidth(label), box.TextHeight(label), layout_.LegendRowHeight, widthOfX),
                label);
        }
    } catch (const std::exception &e) {
        report(e, "FormSub.DrawColorbar");
    }
}
