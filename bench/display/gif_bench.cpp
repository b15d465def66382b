// gif_bench: the GIF writer on a 1600 x 1200 picture, true colour (reduced
// to the fixed palette) and 8-bit, against Pillow's GIF save of the same
// indexed pixels and palette, measured in the same run. Prints the times
// and their ratio (ours / Pillow's; below 1.0 is faster).
//
//     build/bin/gif_bench
#include "../peer_timing.h"
#include "display/gif_writer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kWidth = 1600, kHeight = 1200, kRounds = 9;

// A picture with smooth areas, edges and noise, as a map window holds.
QImage truColourPicture() {
    QImage pic(kWidth, kHeight, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(pic.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = (x / 200 + y / 150) % 3 == 0 ? int(seed >> 28) * 8 : 0;
            line[x] = qRgb((x / 7 + noise) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
        }
    }
    return pic;
}

QImage indexedPicture() {
    QImage pic(kWidth, kHeight, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table.append(qRgb(i, (i * 3) % 256, 255 - i));
    pic.setColorTable(table);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pic.scanLine(y)[x] = uchar(((x / 9) ^ (y / 7)) % 64 + (x * y) % 3);
    return pic;
}

// Pillow's best time for saving the indexed pixels and palette in `raw` as
// a GIF, read from the file `result`; negative when it could not run.
double pillowSeconds(const QTemporaryDir &dir, const GifPixels &p) {
    const QString raw = dir.filePath(QStringLiteral("pixels.raw"));
    const QString result = dir.filePath(QStringLiteral("pillow.txt"));
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    QByteArray palette;
    for (QRgb c : p.palette) {
        palette.append(char(qRed(c)));
        palette.append(char(qGreen(c)));
        palette.append(char(qBlue(c)));
    }
    f.write(palette);
    f.write(p.rows);
    f.close();
    const std::string script =
        "import io, sys, time\n"
        "from PIL import Image\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "im = Image.frombytes('P', (" +
        std::to_string(kWidth) + ", " + std::to_string(kHeight) +
        "), data[768:])\n"
        "im.putpalette(data[:768])\n"
        "best = 1e300\n"
        "for _ in range(" +
        std::to_string(kRounds) +
        "):\n"
        "    t = time.perf_counter(); b = io.BytesIO(); im.save(b, 'GIF'); best = min(best, time.perf_counter() - t)\n"
        "open(sys.argv[2], 'w').write(repr(best))\n";
    if (!bench::run({"/usr/bin/python3", "-c", script, raw.toStdString(), result.toStdString()})) return -1;
    QFile r(result);
    if (!r.open(QIODevice::ReadOnly)) return -1;
    return r.readAll().trimmed().toDouble();
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    int status = 0;
    const std::pair<const char *, QImage> cases[] = {{"true colour", truColourPicture()}, {"8-bit", indexedPicture()}};
    for (const auto &[name, pic] : cases) {
        qsizetype size = 0;
        const double ours = bench::best_seconds(kRounds, [&, &pic = pic] { size = clsGIF().Encode(pic)->size(); });
        const double pillow = pillowSeconds(dir, GifPixelsOf(pic));
        if (pillow <= 0) {
            std::printf("%s: Pillow could not run (python3-pil)\n", name);
            status = 1;
            continue;
        }
        std::printf("%-12s 1600 x 1200: ours %.1f ms (%lld bytes), Pillow %.1f ms, ratio %.2f\n",
                    name,
                    ours * 1e3,
                    static_cast<long long>(size),
                    pillow * 1e3,
                    ours / pillow);
    }
    return status;
}
