/*
 * Draws every toolbar icon and the program icon in code, so no image files are needed. Each icon
 * is a painter function working on a 24 by 24 unit grid. painters() looks a function up by toolbar
 * key, and render() runs it on a transparent pixmap scaled by a whole factor. ToolbarIcon and
 * ProgramIcon each add a 1x and a 2x pixmap to one QIcon, so high-density screens get a sharp
 * version.
 */
#include "shell/toolbar_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// This shared palette is built once at start-up; the icons also use a few colours of their own
// inline.
const QColor kInk(0x37, 0x47, 0x4f);
const QColor kBlue(0x1e, 0x88, 0xe5);
const QColor kGreen(0x43, 0xa0, 0x47);
const QColor kRed(0xe5, 0x39, 0x35);
const QColor kAmber(0xfb, 0xc0, 0x2d);
const QColor kPaper(0xfa, 0xfa, 0xfa);
const QColor kSky(0xbb, 0xde, 0xfb);

// Round caps and joins keep thin strokes soft once antialiased at 1x.
QPen ink(qreal width = 1.5) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Leaves the pen and brush set to ink and paper, so callers reset the pen before drawing any text
// lines on the page.
void page(QPainter &p, const QRectF &r) {
    p.setPen(ink(1.2));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// The handle is drawn before the lens, so the lens's filled circle covers the handle's inner end.
// The lens is centred at (9.5, 9.5) with radius 6.5, and the zoom icons draw their signs around
// that centre.
void magnifier(QPainter &p) {
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(ink(1.8));
    p.setBrush(kSky);
    p.drawEllipse(QPointF(9.5, 9.5), 6.5, 6.5);
}

// The triangle is filled with no outline, so its tip lands exactly on `tip`.
void arrowHead(QPainter &p, QPointF tip, QPointF back1, QPointF back2, const QColor &c) {
    QPainterPath path(tip);
    path.lineTo(back1);
    path.lineTo(back2);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

void drawProject(QPainter &p) {
    QPainterPath folder;
    folder.moveTo(2, 6);
    folder.lineTo(9, 6);
    folder.lineTo(11, 8);
    folder.lineTo(22, 8);
    folder.lineTo(22, 20);
    folder.lineTo(2, 20);
    folder.closeSubpath();
    p.setPen(ink(1.2));
    p.setBrush(kAmber);
    p.drawPath(folder);
    p.setBrush(kPaper);
    // Draws a 2 by 2 set of cards on the folder front, at a pitch of 6.5 across and 4.5 down.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) p.drawRect(QRectF(6 + c * 6.5, 10.5 + r * 4.5, 5.5, 3.5));
}

void drawImage(QPainter &p) {
    static const QColor cells[4][4] = {
        {QColor(0x2e, 0x7d, 0x32), QColor(0x66, 0xbb, 0x6a), QColor(0xc5, 0xe1, 0xa5), QColor(0xff, 0xf5, 0x9d)},
        {QColor(0x66, 0xbb, 0x6a), QColor(0xa5, 0xd6, 0xa7), QColor(0xff, 0xf5, 0x9d), QColor(0xff, 0xcc, 0x80)},
        {QColor(0x90, 0xca, 0xf9), QColor(0xc5, 0xe1, 0xa5), QColor(0xff, 0xcc, 0x80), QColor(0xef, 0x9a, 0x9a)},
        {QColor(0x42, 0xa5, 0xf5), QColor(0x90, 0xca, 0xf9), QColor(0xef, 0x9a, 0x9a), QColor(0xe5, 0x73, 0x73)},
    };
    p.setPen(Qt::NoPen);
    // Sixteen cells of 4.5 units cover 18 units from 3 to 21, which is exactly the frame drawn
    // afterwards.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            p.setBrush(cells[r][c]);
            p.drawRect(QRectF(3 + c * 4.5, 3 + r * 4.5, 4.5, 4.5));
        }
    p.setPen(ink(1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 18, 18));
}

void drawMap(QPainter &p) {
    // The top and bottom edges zigzag at x 8 and 16, where the two fold lines are drawn next.
    QPolygonF sheet({{2, 5}, {8, 3}, {16, 5}, {22, 3}, {22, 19}, {16, 21}, {8, 19}, {2, 21}});
    p.setPen(ink(1.2));
    p.setBrush(QColor(0xe8, 0xf5, 0xe9));
    p.drawPolygon(sheet);
    p.drawLine(QPointF(8, 3), QPointF(8, 19));
    p.drawLine(QPointF(16, 5), QPointF(16, 21));
    // The route is drawn last so it lies over the fold lines.
    p.setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{4, 16}, {7, 11}, {11, 13}, {14, 8}, {19, 10}}));
}

void drawPrint(QPainter &p) {
    // The order gives the layering: the paper behind the printer, the body, then the output sheet
    // over the body's lower part.
    page(p, QRectF(7, 3, 10, 7));
    p.setPen(ink(1.2));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRoundedRect(QRectF(3, 9, 18, 9), 1.5, 1.5);
    page(p, QRectF(7, 14, 10, 7));
    p.setPen(ink(0.8));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.drawLine(QPointF(9, 19), QPointF(13, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(18, 11.5), 1, 1);
}

void drawCut(QPainter &p) {
    p.setPen(ink(1.6));
    // The two blades cross and end at y 15, where the tops of the rings begin: each ring has
    // radius 3 around y 18.
    p.drawLine(QPointF(7, 3), QPointF(15, 15));
    p.drawLine(QPointF(17, 3), QPointF(9, 15));
    p.setBrush(kPaper);
    p.setPen(QPen(kRed, 1.8));
    p.drawEllipse(QPointF(7, 18), 3, 3);
    p.drawEllipse(QPointF(17, 18), 3, 3);
}

void drawCopy(QPainter &p) {
    page(p, QRectF(3, 3, 11, 14));
    page(p, QRectF(10, 7, 11, 14));
    p.setPen(ink(0.8));
    // Three text lines three units apart, on the front page only.
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(12.5, 11 + i * 3), QPointF(18.5, 11 + i * 3));
}

void drawPaste(QPainter &p) {
    p.setPen(ink(1.2));
    p.setBrush(QColor(0xbc, 0xaa, 0xa4));
    p.drawRoundedRect(QRectF(3, 4, 14, 17), 1.5, 1.5);
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRect(QRectF(7, 2.5, 6, 3));
    page(p, QRectF(10, 9, 11, 13));
    p.setPen(ink(0.8));
    // Same as drawCopy's lines, moved down by 1.5 units to suit the lower page.
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(12.5, 12.5 + i * 3), QPointF(18.5, 12.5 + i * 3));
}

void drawRedraw(QPainter &p) {
    p.setPen(QPen(kBlue, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree. The arc starts at 60 degrees and runs 290
    // degrees anticlockwise, leaving a 70 degree gap at the upper right, where the arrowhead sits.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
    arrowHead(p, QPointF(19.5, 3.5), QPointF(19.5, 11), QPointF(12.5, 8), kBlue);
}

void drawFit(QPainter &p) {
    p.setPen(ink(1.2));
    p.setBrush(kSky);
    p.drawRect(QRectF(7, 7, 10, 10));
    p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Four L-shaped corner brackets around the inner square, each with arms five units long.
    p.drawPolyline(QPolygonF({{3, 8}, {3, 3}, {8, 3}}));
    p.drawPolyline(QPolygonF({{16, 3}, {21, 3}, {21, 8}}));
    p.drawPolyline(QPolygonF({{21, 16}, {21, 21}, {16, 21}}));
    p.drawPolyline(QPolygonF({{8, 21}, {3, 21}, {3, 16}}));
}

void drawZoomIn(QPainter &p) {
    magnifier(p);
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    // A horizontal bar 3 units to each side of the lens centre.
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    // The vertical bar crosses it at the same centre, making a plus.
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

void drawZoomOut(QPainter &p) {
    magnifier(p);
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    // The minus alone, matching drawZoomIn's horizontal bar.
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
}

void drawPan(QPainter &p) {
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    // The four arrowhead tips sit 1.5 units inside each edge, just beyond the ends of the cross
    // lines.
    arrowHead(p, QPointF(12, 1.5), QPointF(8.5, 6), QPointF(15.5, 6), kInk);
    arrowHead(p, QPointF(12, 22.5), QPointF(8.5, 18), QPointF(15.5, 18), kInk);
    arrowHead(p, QPointF(1.5, 12), QPointF(6, 8.5), QPointF(6, 15.5), kInk);
    arrowHead(p, QPointF(22.5, 12), QPointF(18, 8.5), QPointF(18, 15.5), kInk);
}

void drawZoomPrevious(QPainter &p) {
    magnifier(p);
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops at 7.5, so its round cap does not poke past the arrowhead's tip at 5.5.
    p.drawLine(QPointF(7.5, 9.5), QPointF(12.5, 9.5));
    arrowHead(p, QPointF(5.5, 9.5), QPointF(8.5, 6.8), QPointF(8.5, 12.2), kBlue);
}

void drawZoomFeature(QPainter &p) {
    magnifier(p);
    p.setPen(QPen(kGreen.darker(130), 1.0));
    p.setBrush(kGreen);
    // A small filled shape inside the lens.
    p.drawPolygon(QPolygonF({{6, 8}, {9, 5.5}, {13, 7}, {12.5, 12}, {8, 13}}));
}

void drawImageInfo(QPainter &p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 7.2), 1.7, 1.7);
    // A dot and a bar in white, drawn over the filled circle.
    p.drawRoundedRect(QRectF(10.5, 10.2, 3, 8.5), 1, 1);
}

void drawHistogram(QPainter &p) {
    static const qreal heights[] = {5, 10, 15, 12, 7, 3};
    p.setPen(ink(0.8));
    p.setBrush(kBlue);
    // Bar i stands on y 20 at x 3 + 3i; bar 2 spans x 9 to 12 and rises 15 units to y 5.
    for (int i = 0; i < 6; ++i) p.drawRect(QRectF(3 + i * 3, 20 - heights[i], 3, heights[i]));
    p.setPen(ink(1.4));
    // The axis line lies half a unit below the bars, so it does not cut into their bottoms.
    p.drawLine(QPointF(2, 20.5), QPointF(22, 20.5));
}

void drawColorTable(QPainter &p) {
    static const QColor ramp[] = {QColor(0x1a, 0x23, 0x7e),
                                  QColor(0x42, 0xa5, 0xf5),
                                  QColor(0x66, 0xbb, 0x6a),
                                  QColor(0xfd, 0xd8, 0x35),
                                  QColor(0xe5, 0x39, 0x35)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(ramp[i]);
        // Five bands of 3.6 units fill 18 units from y 3 to 21, the same area as the outline drawn
        // next.
        p.drawRect(QRectF(4, 3 + i * 3.6, 6, 3.6));
    }
    p.setPen(ink(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 3, 6, 18));
    p.setPen(ink(1.0));
    // Each legend line sits at a band's centre: 3 + 1.8 + 3.6i.
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(13, 4.8 + i * 3.6), QPointF(20, 4.8 + i * 3.6));
}

void drawPoint(QPainter &p) {
    p.setPen(QPen(kInk, 1.0));
    // The cross hairs leave a gap around the dot, which has radius 3.5.
    p.drawLine(QPointF(12, 3), QPointF(12, 7.5));
    p.drawLine(QPointF(12, 16.5), QPointF(12, 21));
    p.drawLine(QPointF(3, 12), QPointF(7.5, 12));
    p.drawLine(QPointF(16.5, 12), QPointF(21, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
}

void vertices(QPainter &p, const QPolygonF &points) {
    p.setPen(ink(1.0));
    p.setBrush(kPaper);
    // Each vertex gets a paper-filled square 3.2 units wide, centred on the point.
    for (const QPointF &pt : points) p.drawRect(QRectF(pt.x() - 1.6, pt.y() - 1.6, 3.2, 3.2));
}

void drawLine(QPainter &p) {
    const QPolygonF points({{3, 19}, {9, 8}, {15, 15}, {21, 4}});
    p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The line is drawn before the vertices, so the squares cover the joins.
    p.drawPolyline(points);
    vertices(p, points);
}

void drawPolygon(QPainter &p) {
    const QPolygonF points({{4, 8}, {11, 3}, {20, 7}, {18, 19}, {7, 20}});
    p.setPen(QPen(kGreen.darker(140), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xa5, 0xd6, 0xa7));
    // The outline pen is set for the polygon, and vertices() then swaps in the ink pen for the
    // squares.
    p.drawPolygon(points);
    vertices(p, points);
}

void drawRectangle(QPainter &p) {
    p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(0xe3, 0xf2, 0xfd));
    p.drawRect(QRectF(4, 6, 16, 12));
}

void drawText(QPainter &p) {
    QFont font(QStringLiteral("DejaVu Serif"));
    // A pixel size is used so the letter keeps the same size on the 24-unit grid, and render's
    // scale then doubles it for the 2x pixmap.
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(QPen(kBlue, 1.6));
    p.drawLine(QPointF(4, 22), QPointF(20, 22));
}

void drawBatchRecord(QPainter &p) {
    p.setPen(QPen(kRed.darker(140), 1.0));
    p.setBrush(kRed);
    // The disc has a darker rim of the same red.
    p.drawEllipse(QPointF(12, 12), 7, 7);
}

void drawBatchStop(QPainter &p) {
    p.setPen(ink(1.0));
    p.setBrush(QColor(0x54, 0x6e, 0x7a));
    // A rounded square, centred on the grid.
    p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 1.5, 1.5);
}

void drawBatchPlay(QPainter &p) {
    p.setPen(QPen(kGreen.darker(140), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGreen);
    // A right-pointing triangle, centred on the grid vertically from y 4.5 to 19.5.
    p.drawPolygon(QPolygonF({{7, 4.5}, {19.5, 12}, {7, 19.5}}));
}

void drawProgram(QPainter &p) {
    p.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 1.2));
    p.setBrush(QColor(0x42, 0xa5, 0xf5));
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.8));
    p.setBrush(Qt::NoBrush);
    // A half-transparent white meridian ellipse and equator line, drawn over the globe.
    p.drawEllipse(QPointF(12, 12), 4.5, 10.5);
    p.drawLine(QPointF(1.5, 12), QPointF(22.5, 12));
    p.setPen(Qt::NoPen);
    static const QColor cells[] = {
        QColor(0x1b, 0x5e, 0x20), QColor(0x66, 0xbb, 0x6a), QColor(0xc5, 0xe1, 0xa5), QColor(0xfd, 0xd8, 0x35)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            // The cell colour index (i + j) % 4 shifts by one per row, so the two rows do not
            // repeat each other.
            p.setBrush(cells[(i + j) % 4]);
            p.drawRect(QRectF(6 + i * 3.2, 6.5 + j * 3.2, 3, 3));
        }
}

using Painter = void (*)(QPainter &);

// The table is built on the first call and kept afterwards. Lookups are case-sensitive and must
// match the keys exactly. The program icon is not in it and is reached only through ProgramIcon.
const QHash<QString, Painter> &painters() {
    static const QHash<QString, Painter> table = {
        {QStringLiteral("Project"), drawProject},
        {QStringLiteral("Image"), drawImage},
        {QStringLiteral("Map"), drawMap},
        {QStringLiteral("Print"), drawPrint},
        {QStringLiteral("Cut"), drawCut},
        {QStringLiteral("Copy"), drawCopy},
        {QStringLiteral("Paste"), drawPaste},
        {QStringLiteral("Redraw"), drawRedraw},
        {QStringLiteral("Fit"), drawFit},
        {QStringLiteral("ZoomIn"), drawZoomIn},
        {QStringLiteral("ZoomOut"), drawZoomOut},
        {QStringLiteral("Pan"), drawPan},
        {QStringLiteral("ZoomPrevious"), drawZoomPrevious},
        {QStringLiteral("ZoomFeature"), drawZoomFeature},
        {QStringLiteral("ImageInfo"), drawImageInfo},
        {QStringLiteral("Histogram"), drawHistogram},
        {QStringLiteral("ColorTable"), drawColorTable},
        {QStringLiteral("Point"), drawPoint},
        {QStringLiteral("Line"), drawLine},
        {QStringLiteral("Polygon"), drawPolygon},
        {QStringLiteral("Rectangle"), drawRectangle},
        {QStringLiteral("Text"), drawText},
        {QStringLiteral("BatchRecord"), drawBatchRecord},
        {QStringLiteral("BatchStop"), drawBatchStop},
        {QStringLiteral("BatchPlay"), drawBatchPlay},
    };
    return table;
}

QPixmap render(Painter draw, int scale) {
    // Scale 2 gives a 48 by 48 pixmap; the painter's scale keeps each painter drawing in 24-unit
    // coordinates.
    QPixmap pixmap(24 * scale, 24 * scale);
    // Filled transparent so that only the drawn shapes show on the toolbar.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    draw(p);
    return pixmap;
}

}  // namespace

QIcon ToolbarIcon(const QString &key) {
    // An unknown key finds nullptr and yields a null QIcon rather than an empty pixmap.
    const Painter draw = painters().value(key, nullptr);
    if (draw == nullptr) return QIcon();
    QIcon icon;
    // Both sizes go into the same icon, so QIcon picks the one that suits the screen's pixel
    // density.
    icon.addPixmap(render(draw, 1));
    icon.addPixmap(render(draw, 2));
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    icon.addPixmap(render(drawProgram, 1));
    icon.addPixmap(render(drawProgram, 2));
    return icon;
}
