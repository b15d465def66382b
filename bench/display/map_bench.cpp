// map_bench: a generated shapefile of 20,000 polygons (30 vertices each, a
// VAL field) drawn by the display engine over a 4000 x 4000 native image in
// a 1000 x 1000 picture, against gdal_rasterize burning the same layer into
// a 1000 x 1000 raster (-burn 1 for the map, -a VAL for the data map), and
// against a bare QPainter draw of the same polygons. Each is timed in the
// same run (best of three); the ratios are printed. Also the time of one
// selection click.
//
//     build/bin/map_bench
#include "display/mvd5_calls.h"
#include "image/orb_header.h"

#include "core/program_libraries.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The ring() grid is 100 columns by 200 rows. Columns are 0.4 apart and rows 0.2 apart, so the
// 20,000 polygons tile the whole 0..40 by 0..40 square.
constexpr int kPolygons = 20000;
// This count includes the closing point that repeats the first, so each ring has 29 distinct
// vertices.
constexpr int kVertices = 30;
// The picture side and the rasterised side are both 1000 pixels for 40 degrees, which is 25 pixels
// per degree.
constexpr int kSide = 1000;

using Clock = std::chrono::steady_clock;

// Runs the work three times and returns the shortest run in milliseconds, not seconds.
double bestOfThree(const std::function<void()> &work) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Appends the int's bytes as they lie in memory, which gives the shapefile's little-endian fields
// on a little-endian host.
void le32(std::string &s, int32_t v) { s.append(reinterpret_cast<const char *>(&v), 4); }
// Writes the most significant byte first, as shapefile file and record headers require.
void be32(std::string &s, int32_t v) {
    const auto u = uint32_t(v);
    s += char(u >> 24), s += char(u >> 16), s += char(u >> 8), s += char(u);
}
void le64(std::string &s, double v) { s.append(reinterpret_cast<const char *>(&v), 8); }

// The ring of polygon k: a star-shaped 29-gon (closed, 30 vertices) in a
// 0.4-degree cell of a 0..40 by 0..40 degree square.
std::vector<QPointF> ring(int k) {
    // The cell is column k%100 and row k/100, offset by half a cell. For example, k = 250 gives
    // column 50 and row 2, so the centre is (20.2, 0.5).
    const double cx = (k % 100) * 0.4 + 0.2, cy = (k / 100) * 0.2 + 0.1;
    std::vector<QPointF> points;
    for (int v = 0; v < kVertices - 1; ++v) {
        // The radius alternates 0.16 and 0.08 to make the star's points. Halving y keeps the ring
        // within ±0.08, inside its 0.2-high row.
        const double a = 2 * M_PI * v / (kVertices - 1), r = v % 2 ? 0.08 : 0.16;
        points.emplace_back(cx + r * std::cos(a), cy + 0.5 * r * std::sin(a));
    }
    // Repeating the first point closes the ring as the 30th vertex.
    points.push_back(points.front());
    return points;
}

bool writeFixture(const QDir &dir) {
    std::string records;
    for (int k = 0; k < kPolygons; ++k) {
        std::string c;
        // Polygon content is: shape type 5, four zero bounding-box doubles, one part, kVertices
        // points, and part 0 starting at point 0.
        le32(c, 5);
        for (int i = 0; i < 4; ++i) le64(c, 0);
        le32(c, 1);
        le32(c, kVertices);
        le32(c, 0);
        // The comma operator appends x, then y.
        for (const QPointF &p : ring(k)) le64(c, p.x()), le64(c, p.y());
        // The record header holds a 1-based record number and the content length in 16-bit words.
        // Content is 4+32+4+4+4+16*30 = 528 bytes, which is 264 words.
        be32(records, k + 1);
        be32(records, int32_t(c.size() / 2));
        records += c;
    }
    std::string shp;
    // File code 9994 is followed by five unused ints and the file length in 16-bit words,
    // including the 100-byte header.
    be32(shp, 9994);
    for (int i = 0; i < 5; ++i) be32(shp, 0);
    be32(shp, int32_t((100 + records.size()) / 2));
    // Version, shape type, the 0..40 bounds, then zero Z and M ranges. That brings the header to
    // exactly 100 bytes.
    le32(shp, 1000);
    le32(shp, 5);
    le64(shp, 0), le64(shp, 0), le64(shp, 40), le64(shp, 40);
    for (int i = 0; i < 4; ++i) le64(shp, 0);
    // The index file: offsets and lengths of the records.
    std::string shx;
    // The index copies the shapefile header except for the length. Its own length is 100 bytes
    // plus 8 per record.
    shx = shp.substr(0, 24);
    be32(shx, int32_t((100 + 8 * kPolygons) / 2));
    shx += shp.substr(28, 72);
    // Offsets are in 16-bit words, and the first record starts right after the 100-byte header.
    int32_t offset = 50;
    for (int k = 0; k < kPolygons; ++k) {
        const int32_t words = (4 + 32 + 4 + 4 + 4 + 16 * kVertices) / 2;
        be32(shx, offset);
        be32(shx, words);
        // Each step is the 8-byte record header (4 words) plus 264 words of content, so record 2
        // starts at 50 + 268 = 318.
        offset += 4 + words;
    }
    shp += records;
    // dBase: NAME (C 8) and VAL (N 5).
    std::string dbf(32, '\0');
    // dBase version 3. The header length is 32 + 32 per field + 1 terminator = 97. The record
    // length is 1 deletion flag + 8 + 5 = 14.
    dbf[0] = 3;
    std::memcpy(&dbf[4], &kPolygons, 4);
    const int16_t header = 32 + 2 * 32 + 1, record = 1 + 8 + 5;
    std::memcpy(&dbf[8], &header, 2);
    std::memcpy(&dbf[10], &record, 2);
    for (const auto &[name, type, length] : {std::tuple{"NAME", 'C', 8}, std::tuple{"VAL", 'N', 5}}) {
        std::string d(32, '\0');
        std::memcpy(&d[0], name, std::strlen(name));
        d[11] = type;
        d[16] = char(length);
        dbf += d;
    }
    // 0x0d ends the field descriptors.
    dbf += '\x0d';
    for (int k = 0; k < kPolygons; ++k) {
        char row[32];
        // The leading space marks the row as not deleted. NAME is "P" plus k, left-justified to 8
        // characters, and VAL is k%100 right-justified to 5. For example, k = 42 gives " P42     "
        // then "   42", which is 14 characters.
        std::snprintf(row, sizeof row, " P%-7d%5d", k, k % 100);
        dbf += row;
    }
    // 0x1a ends the table.
    dbf += '\x1a';
    auto write = [&dir](const char *name, const std::string &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // True only when the whole buffer was written.
        return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    };
    // The image: 4000 x 4000 pixels of 0.01 degrees from 0, 40 down.
    engine::OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.PROJECTION = 3;
    h.WIDTH = 4000;
    h.HEIGHT = 4000;
    // The centre fields place the first pixel half a pixel (0.005) inside the corner at 0 E, 40 N.
    h.LAT_CENTER = 40 - 0.005;
    h.LONG_CENTER = 0.005;
    h.DX = 0.01;
    h.DY = 0.01;
    h.UPPER = 250;
    h.M = 1;
    const auto bytes = engine::hdr_encode(h);
    std::string image(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // Every pixel after the header is 7, giving 16,000,000 bytes.
    image.append(std::size_t(4000) * 4000, char(7));
    return write("polys.shp", shp) && write("polys.shx", shx) && write("polys.dbf", dbf) && write("big.img", image) &&
           write("grey.clr", "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t255\t200\t200\t200\t\r\n") &&
           write("polys.prj",
                 "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                 "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
}

bool rasterize(const QDir &dir, const QStringList &burn) {
    const QString out = dir.filePath(QStringLiteral("out.tif"));
    // Removing the previous output makes each run create the raster anew with the -ts and -te
    // given.
    QFile::remove(out);
    QStringList arguments = burn;
    arguments << QStringLiteral("-ts") << QString::number(kSide) << QString::number(kSide) << QStringLiteral("-te")
              << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("40") << QStringLiteral("40")
              << QStringLiteral("-ot") << QStringLiteral("Byte") << QStringLiteral("-q")
              << dir.filePath(QStringLiteral("polys.shp")) << out;
    // True only when gdal_rasterize exits with 0.
    return QProcess::execute(QStringLiteral("gdal_rasterize"), arguments) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString error;
    // Nothing below can run without the display library, so a load failure ends the bench with 1.
    if (!DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error)) {
        std::fprintf(stderr, "libmvd5.so: %s\n", qPrintable(error));
        return 1;
    }
    const QDir dir(home.path());
    if (!writeFixture(dir)) return 1;
    const QByteArray shp = QFile::encodeName(dir.filePath(QStringLiteral("polys.shp")));
    const QByteArray img = QFile::encodeName(dir.filePath(QStringLiteral("big.img")));
    const QByteArray clr = QFile::encodeName(dir.filePath(QStringLiteral("grey.clr")));

    // These buffers go to the library as raw pointers, so they must live until DisplayWindowDump.
    // The bare QPainter run later draws into the same picture.
    QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QImage screen(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    Mvd5Canvas canvas{};
    canvas.picture = {picture.bits(), kSide, kSide, int32_t(picture.bytesPerLine())};
    canvas.screen = {screen.bits(), kSide, kSide, int32_t(screen.bytesPerLine())};
    // The returned id is what DisplayWindowDump releases at the end.
    const int16_t id = MVD5(mvdWindowInit)(&canvas, 1, 0, 0, 0, 0);
    int16_t y1 = 0, x1 = 0, y2 = 0, x2 = 0;
    // Loads the native image as the window's background. Anything but 1 ends the bench.
    if (MVD5(DisplayWindowImage2)(nullptr, nullptr, img.constData(), " ", clr.constData(), &y1, &x1, &y2, &x2, 0) != 1)
        return 1;
    // Dropping the features before each load makes every round start empty rather than piling up
    // another 20,000 polygons.
    auto drawMap = [&] {
        MVD5(DisplayWindowDumpFeatures)();
        MVD5(DisplayWindowLoadFeatures)(nullptr, nullptr, shp.constData(), 255, 0, 0, -1, 0, "SHP");
    };
    const double map = bestOfThree(drawMap);
    // The names "P0" to "P19999" match the NAME field, and the fill values (k%100)*2 run from 0 to
    // 198.
    const double dataMap = bestOfThree([&] {
        drawMap();
        char name[16];
        for (int k = 0; k < kPolygons; ++k) {
            std::snprintf(name, sizeof name, "P%d", k);
            MVD5(DisplayWindowFillFeature)(nullptr, name, 0, (k % 100) * 2);
        }
    });
    char names[81];
    // The click is timed while the data map's features are still loaded.
    const double click = bestOfThree([&] { MVD5(DisplayWindowSelectFeature)(505, 495, names, sizeof names); });
    std::vector<QPolygonF> polygons;
    for (int k = 0; k < kPolygons; ++k) {
        QPolygonF p;
        // Uses the same mapping as -te 0 0 40 40 on 1000 pixels. x is scaled by 25, and y is
        // flipped because rows go down. For example, (20.2, 0.5) becomes (505, 987.5).
        for (const QPointF &v : ring(k)) p << QPointF(v.x() * kSide / 40, (40 - v.y()) * kSide / 40);
        polygons.push_back(p);
    }
    const double painter = bestOfThree([&] {
        QPainter p(&picture);
        p.setPen(Qt::red);
        for (const QPolygonF &polygon : polygons) p.drawPolygon(polygon);
    });
    // Timed runs ignore the exit status and include process start-up.
    const double burn = bestOfThree([&] { rasterize(dir, {QStringLiteral("-burn"), QStringLiteral("1")}); });
    const double values = bestOfThree([&] { rasterize(dir, {QStringLiteral("-a"), QStringLiteral("VAL")}); });
    MVD5(DisplayWindowDump)(id);
    // One checked run decides whether the gdal_rasterize ratios mean anything.
    if (!rasterize(dir, {QStringLiteral("-burn"), QStringLiteral("1")})) {
        std::printf("gdal_rasterize did not run: no ratios\n");
        std::printf(
            "map %.1f ms, data map %.1f ms, bare QPainter %.1f ms, click %.3f ms\n", map, dataMap, painter, click);
        return 0;
    }
    // A ratio below 1 means the display engine was faster.
    std::printf("map draw / gdal_rasterize -burn 1 = %.3f (%.1f ms against %.1f ms)\n", map / burn, map, burn);
    std::printf(
        "data map / gdal_rasterize -a VAL  = %.3f (%.1f ms against %.1f ms)\n", dataMap / values, dataMap, values);
    std::printf("map draw / bare QPainter          = %.3f (%.1f ms against %.1f ms)\n", map / painter, map, painter);
    std::printf("selection click: %.3f ms\n", click);
    return 0;
}
