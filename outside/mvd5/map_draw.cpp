/*
 * Reads vector maps, draws their features into a window's picture and keeps them in the window's
 * store for later fills, marks, labels and look-ups by position. load_features reads through the
 * engine's format table, with ReadProgress reporting by bytes. A window with neither an image view
 * nor a placement gets a linear placement from the map's box. One PicturePlacer turns each
 * feature's points into picture coordinates, which are drawn with the map's pen and brush. The
 * other functions work only from the stored features and never read a file again.
 */
#include "map_draw.h"

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "common/runaway.h"
#include "feature_store.h"
#include "map_place.h"
#include "vector/vector_formats.h"

namespace mvd5 {
namespace {

// Strips only spaces at both ends: "  Lake " gives "Lake", and an all-space name becomes empty and
// so gets no tag.
std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Points the placer cannot place are dropped, so a part can come back shorter or empty.
QPolygonF placed_part(const PicturePlacer &placer, const std::vector<engine::MapPoint> &points) {
    QPolygonF part;
    part.reserve(qsizetype(points.size()));
    QPointF p;
    for (const engine::MapPoint &point : points)
        if (placer.place(point, p)) part.append(p);
    return part;
}

void draw_feature(QPainter &painter, const StoredFeature &f, const QBrush &brush) {
    // Points are 3 by 3 squares in the pen colour, aligned by flooring: (10.7, 4.2) fills x 9 to
    // 11 and y 3 to 5.
    if (f.kind == engine::FeatureKind::Point) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(f.pen.color());
        for (const QPolygonF &part : f.parts)
            for (const QPointF &p : part) painter.drawRect(QRectF(std::floor(p.x()) - 1, std::floor(p.y()) - 1, 3, 3));
        return;
    }
    painter.setPen(f.pen);
    // A polygon is filled with the given brush and outlined in the feature's own pen by one
    // drawPath; lines get no fill.
    if (f.kind == engine::FeatureKind::Polygon) {
        painter.setBrush(brush);
        painter.drawPath(feature_path(f));
    } else {
        painter.setBrush(Qt::NoBrush);
        for (const QPolygonF &part : f.parts) painter.drawPolyline(part);
    }
}

// Progress at most every 50 ms; the stop request after every feature.
class DrawProgress {
public:
    // The total is clamped to INT32_MAX because progress counts in 32 bits; 0 is reported at once
    // and the 50 ms clock starts.
    explicit DrawProgress(std::size_t total) : total_(int32_t(std::min<std::size_t>(total, INT32_MAX))) {
        engine::run_away_progress(0, total_);
        last_ = std::chrono::steady_clock::now();
    }
    bool stop(std::size_t done) {
        const auto now = std::chrono::steady_clock::now();
        // Only the progress report is throttled; the stop request is checked on every call.
        if (now - last_ >= std::chrono::milliseconds(50)) {
            last_ = now;
            if (engine::run_away_progress(int32_t(std::min<std::size_t>(done, INT32_MAX)), total_)) return true;
        }
        return engine::run_away_requested();
    }
    void finish() { engine::run_away_progress(total_, total_); }

private:
    int32_t total_;
    std::chrono::steady_clock::time_point last_;
};

// Progress of a map's read in bytes of its file, and the host's events,
// at its start and every kReadStepBytes; the stop request before every
// feature. A read step answers false to stop.
class ReadProgress {
public:
    bool step(int64_t done, int64_t total) {
        // The first call always reports; between reports only the stop request is checked.
        if (started_ && done - shown_ < kReadStepBytes) return !engine::run_away_requested();
        started_ = true;
        shown_ = done;
        // The progress bar counts in 32 bits: a larger file is counted in
        // coarser units.
        const int64_t unit = total / INT32_MAX + 1;
        return !engine::run_away_progress(int32_t(done / unit), int32_t(total / unit));
    }

private:
    bool started_ = false;
    int64_t shown_ = 0;
};

}  // namespace

engine::VectorMap read_named_map(const std::string &file, const std::string &type, const engine::ReadStep &step) {
    // An unknown type word gives a map that carries only an error.
    const engine::VectorFormat *format = engine::vector_format_of_kind(type);
    if (!format) {
        engine::VectorMap unknown;
        unknown.error = "Unknown map type " + type;
        return unknown;
    }
    return format->read(file, step);
}

QPen line_pen(QRgb colour, int style) {
    QPen pen{QColor::fromRgb(colour)};
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Styles 5 and up are solid and thicker: 5 gives width 2 and 8 gives width 5.
    if (style >= 5) {
        pen.setWidth(style - 3);
        pen.setStyle(Qt::SolidLine);
        return pen;
    }
    pen.setWidth(1);
    static constexpr Qt::PenStyle kStyles[] = {
        Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    // Negative styles draw solid lines at width 1.
    pen.setStyle(style >= 0 ? kStyles[style] : Qt::SolidLine);
    return pen;
}

Qt::BrushStyle fill_brush_style(int style) {
    switch (style) {
        case 0:
            return Qt::SolidPattern;
        case 2:
            return Qt::HorPattern;
        case 3:
            return Qt::VerPattern;
        case 4:
            return Qt::BDiagPattern;
        case 5:
            return Qt::FDiagPattern;
        case 6:
            return Qt::CrossPattern;
        case 7:
            return Qt::DiagCrossPattern;
        default:
            // Any other number, such as 8, also fills nothing.
            return Qt::NoBrush;
    }
}

// The low byte is red: 33023 (0x80FF) gives red 255, green 128 and blue 0; bits from 24 up are
// ignored.
QRgb colour_of(int32_t number) { return qRgb(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF); }

bool load_features(EngineWindow &window, QImage &picture, const std::string &file, const std::string &type,
                   const MapStyle &style, int legend_width, std::string &error) {
    ReadProgress reading;
    engine::VectorMap map =
        read_named_map(file, type, [&reading](int64_t done, int64_t total) { return reading.step(done, total); });
    if (map.stopped) return true;
    if (!map.error.empty()) {
        error = map.error;
        return false;
    }
    // Only the first map in a window with no image fixes the placement; later maps are drawn in
    // that same placement.
    if (!window.view && !window.placement) {
        window.placement = fit_box(window, picture.width(), picture.height(), legend_width, map.box);
        if (!window.placement) {
            // The message names an empty map when there are no features and the picture size
            // otherwise.
            error = map.features.empty() ? file + " holds no features" : "The picture is too small for the map";
            return false;
        }
    }
    QPainter painter(&picture);
    // Antialiasing is off so edges stay on whole pixels; mark_features draws the same way.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One brush and one pen serve every feature of this map.
    const QBrush brush(QColor::fromRgb(style.fill), fill_brush_style(style.fill_style));
    const QPen pen = line_pen(style.line, style.line_style);
    const PicturePlacer placer(window);
    DrawProgress progress(map.features.size());
    for (std::size_t i = 0; i < map.features.size(); ++i) {
        engine::MapFeature &source = map.features[i];
        StoredFeature f;
        f.name = trimmed(source.name1);
        f.file = file;
        f.kind = source.kind;
        f.pen = pen;
        f.map_box = source.box;
        for (const auto &part : source.parts) {
            QPolygonF placed = placed_part(placer, part);
            if (placed.isEmpty()) continue;
            // The bounds are the union of the placed parts' boxes, in picture pixels.
            f.bounds = f.bounds.isNull() ? placed.boundingRect() : f.bounds.united(placed.boundingRect());
            f.parts.push_back(std::move(placed));
        }
        if (!f.parts.empty()) draw_feature(painter, f, brush);
        // Features are stored even when no part was placed, so name look-ups still find and count
        // them.
        window.store.add(std::move(f));
        // A stop keeps the features drawn and stored so far and skips the final progress report.
        if (progress.stop(i + 1)) return true;
    }
    progress.finish();
    return true;
}

int fill_features(const EngineWindow &window, QImage &picture, const std::string &name, int fill_style,
                  int32_t colour) {
    const std::vector<std::size_t> found = window.store.named(name);
    // A negative colour only counts the named features and paints nothing.
    if (colour < 0 || found.empty()) return int(found.size());
    const Qt::BrushStyle brush_style = fill_brush_style(fill_style);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QBrush brush(QColor::fromRgb(colour_of(colour)), brush_style);
    for (std::size_t i : found) {
        const StoredFeature &f = window.store[i];
        // Lines and points count toward the answer but are not filled.
        if (f.kind != engine::FeatureKind::Polygon) continue;
        // draw_feature fills with the new brush and redraws the outline in the feature's stored
        // pen.
        draw_feature(painter, f, brush);
    }
    return int(found.size());
}

int mark_features(const EngineWindow &window, QImage &surface, const std::string &name, int32_t colour) {
    const std::vector<std::size_t> found = window.store.named(name);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A negative colour uses Clear mode, so the same width-2 strokes erase the overlay to
    // transparent instead of painting.
    QPen pen(colour < 0 ? QColor(Qt::transparent) : QColor::fromRgb(colour_of(colour)), 2);
    if (colour < 0) painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    for (std::size_t i : found) {
        const StoredFeature &f = window.store[i];
        if (f.kind == engine::FeatureKind::Point) {
            // A point's mark is the rectangle from (8, 2), 4 wide and 4 high, for a point at
            // (10.7, 4.2), framing its 3 by 3 dot at (9, 3).
            for (const QPolygonF &part : f.parts)
                for (const QPointF &p : part)
                    painter.drawRect(QRectF(std::floor(p.x()) - 2, std::floor(p.y()) - 2, 4, 4));
        } else if (f.kind == engine::FeatureKind::Polygon) {
            painter.drawPath(feature_path(f));
        } else {
            for (const QPolygonF &part : f.parts) painter.drawPolyline(part);
        }
    }
    return int(found.size());
}

int draw_tags(const EngineWindow &window, QImage &picture, const std::string &file, const QFont &font,
              const QColor &colour) {
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(colour);
    int drawn = 0;
    for (std::size_t i = 0; i < window.store.size(); ++i) {
        const StoredFeature &f = window.store[i];
        // Features with no placed part or no name are skipped.
        if ((!file.empty() && f.file != file) || f.parts.empty() || f.name.empty()) continue;
        const QPointF at = point_inside(f);
        const QString text = QString::fromStdString(f.name);
        const QRectF box = painter.fontMetrics().boundingRect(text);
        // The text is centred horizontally on the point; putting the baseline a quarter of the
        // text height below it roughly centres the text vertically.
        painter.drawText(QPointF(at.x() - box.width() / 2, at.y() + box.height() / 4), text);
        ++drawn;
    }
    return drawn;
}

std::string names_at(const EngineWindow &window, double x, double y, std::size_t capacity) {
    std::string list;
    std::set<std::string> seen;
    // The centre of the picture pixel clicked.
    for (std::size_t i : window.store.at(QPointF(x + 0.5, y + 0.5), 3)) {
        const std::string &name = window.store[i].name;
        // Names are kept apart by feature_key, so names it treats alike appear once, as first
        // seen.
        if (!seen.insert(feature_key(name)).second) continue;
        const std::size_t grown = list.size() + (list.empty() ? 0 : 1) + name.size();
        // The count includes the comma before a name: with the list "A" and the name "Bay", 1 + 1
        // + 3 = 5, so a capacity of 4 stops at "A" and later names are not tried.
        if (grown > capacity) break;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

}  // namespace mvd5
