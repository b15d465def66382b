// A temporary folder with a small series of native images and its list
// file, written by the test itself.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

class SeriesFolder {
public:
    SeriesFolder() {
        image("a.img", {0, 10, 100, 9});
        image("b.img", {1, 30, 101, 7});
        image("c.img", {1, 20, 50, 5});
        QFile list(path("season.lst"));
        list.open(QIODevice::WriteOnly);
        list.write(("Files, A\r\n1, " + path("a.img") + "\r\n2, " + path("b.img") + "\r\n3, " + path("c.img") + "\r\n")
                       .toUtf8());
    }
    QString path(const QString &name) const { return dir_.filePath(name); }
    // One row of 8-bit pixels of image type 1 under a fresh native header.
    void image(const QString &name, const std::vector<unsigned char> &pixels) const {
        QByteArray h(512, '\0');
        h[22] = 1;
        h[24] = 8;
        h[30] = 1;
        h[32] = char(pixels.size());
        for (int i = 38; i < 118; ++i) h[i] = ' ';
        h[169] = char(255);
        h[171] = char(0x81);
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(h);
        file.write(reinterpret_cast<const char *>(pixels.data()), qint64(pixels.size()));
    }
    QByteArray bytes(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};
