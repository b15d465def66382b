// PrintDocument: one printed document of the main window, on the printer
// chosen under File > Print > Setup.
//
// On a printer the document goes to the printer's queue. When the printer
// prints to a PDF file, the file is written whole or not at all: the pages
// go to a temporary file beside it, which takes the file's name only when
// the document ends without a failure. A document that is dropped before
// it ends leaves nothing behind (its print job is cancelled, its temporary
// file removed).
#pragma once

#include "shell/print_geometry.h"

#include <QPainter>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class WholeFile;

class PrintDocument {
public:
    PrintDocument();
    ~PrintDocument();
    PrintDocument(const PrintDocument &) = delete;
    PrintDocument &operator=(const PrintDocument &) = delete;

    // Opens the document named `name` on `printer`, its first page begun.
    // False with a message that names File > Print > Setup when it cannot
    // begin: a PDF printer without a file name (no printer and none set
    // up), a file that cannot be written, a printer that refuses the job.
    bool Begin(QPrinter &printer, const QString &name, QString *error);

    // The painter over the printable area, in printer pixels.
    QPainter &Painter() { return painter_; }
    // The printer's resolution and printable area.
    PrintPage Page() const;
    // The device the pages are painted on (for layouts that paginate).
    QPagedPaintDevice *Device() const { return device_; }
    // Starts the next page.
    bool NewPage();

    // Ends the document; a PDF file takes its name now. False with a
    // message when the file could not be put in place.
    bool End(QString *error);

private:
    QPrinter *printer_ = nullptr;
    std::unique_ptr<WholeFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    QPagedPaintDevice *device_ = nullptr;
    QPainter painter_;
    bool ended_ = false;
};
