// gif_tool IN OUT: writes the picture IN (any format Qt reads; a paletted
// PNG arrives as an 8-bit indexed picture) as the GIF file OUT through the
// program's GIF writer. Exit status 0 when written.
#include "display/gif_writer.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gif_tool IN OUT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage pic(QString::fromLocal8Bit(argv[1]));
    if (pic.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    return clsGIF().SaveGIF(pic, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
