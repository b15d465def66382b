// Native images written by the test itself through the processing library's
// own header export, a few pixel bytes after each header, and their headers
// read back the same way.
#pragma once

#include "commands/command_call.h"
#include "core/program_libraries.h"
#include "mvp5.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>

// The call that opens the header editor, as the record of its command
// names it.
inline CommandCall HeaderEditCall() {
    static const CommandRecord headerEdit{.name = "Process Header Edit"};
    return {.record = &headerEdit};
}

// A header with values that the file stores exactly: the given type and
// projection, the title "Test image".
inline ImageHeader TestHeader(qint16 type, qint16 projection) {
    ImageHeader h{};
    h.ImageType = type;
    h.Projection = projection;
    h.Height = 2;
    h.Width = 3;
    h.LatCenter = 12.5;
    h.LongCenter = -3.25;
    h.XCenter = 1.5;
    h.YCenter = 1;
    h.DX = 1000;
    h.DY = 0.125;
    // Only the conic projections (4 and 8) use the standard parallels.
    if (projection == 4 || projection == 8) {
        h.Parallel1 = 20;
        h.Parallel2 = 60;
    }
    h.LowerLimit = 1;
    h.UpperLimit = 250;
    h.MissingValue = 0;
    h.Slope = 0.5;
    h.Intercept = -10;
    h.Decimals = 2;
    std::strcpy(h.Title, "Test image");
    return h;
}

class HeaderImages {
public:
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Writes `header` as the header of a new image `name`, then its pixels:
    // `pattern` repeated until they fill the bytes the header announces (a
    // pixel of 16 bits takes two, one of 4 bits half of one).
    QString image(const QString &name, const ImageHeader &header, const QByteArray &pattern = "\x01\x02\x03") const {
        const QString file = path(name);
        QFile::remove(file);  // a new image, whatever the name held before
        const auto save =
            reinterpret_cast<decltype(&::ProcessHeaderSave)>(ProcessLibrary().Resolve("ProcessHeaderSave"));
        if (save == nullptr || save(&header, file.toUtf8().constData()) != 1) return {};
        QFile f(file);
        if (!f.open(QIODevice::Append)) return {};
        const qint64 pixels = qint64(header.Height) * header.Width;
        const qint64 bytes = header.ImageType == 216 ? 2 * pixels : header.ImageType == 204 ? (pixels + 1) / 2 : pixels;
        f.write(pattern.repeated(int((bytes + pattern.size() - 1) / pattern.size())).left(bytes));
        return file;
    }

    // The header of the image as the processing library reads it.
    static ImageHeader read(const QString &file) {
        ImageHeader h{};
        std::memset(h.Title, 'x', MVP5_TITLE_SIZE - 1);
        const auto load =
            reinterpret_cast<decltype(&::ProcessHeaderLoad)>(ProcessLibrary().Resolve("ProcessHeaderLoad"));
        if (load) load(&h, file.toUtf8().constData());
        return h;
    }

    QByteArray bytes(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &content) const {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }

private:
    QTemporaryDir dir_;
};
