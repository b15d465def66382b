/*
 * Runs one print job. Begin chooses the paint device, Page reports its resolution and size,
 * NewPage advances to the next page, and End finishes the job. For PDF output it paints through a
 * QPdfWriter into a WholeFile, which is committed only when painting ends well; otherwise it
 * paints on the QPrinter directly. Calls must come in the order Begin, then Page, NewPage and
 * painting, then End. Each failure comes back as a message for the user that ends with the setup
 * hint.
 */
#include "shell/print_document.h"

#include "shell/startup.h"

#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/whole_file.h"

#include <QPdfWriter>
#include <QPrinter>

namespace {

constexpr qint16 kTextNoPrinter = 9125;  // "No printer is set up. "
constexpr qint16 kTextRefused = 9126;    // "The printer %1 does not accept the document. "
constexpr qint16 kTextNoPdf = 9127;      // "no PDF can be made"

constexpr qint16 kTextCannotBeWritten = 8491;  // "The file %1 cannot be written."
constexpr qint16 kTextSetupHint = 8495;        // "Choose a printer, or ... under File > Print > Setup."

// Added to the end of every error message, so each failure points the user to File > Print >
// Setup.
QString setupHint() {
    return GetTextOr(kTextSetupHint,
                     "Choose a printer, or \"Print to File (PDF)\" with a file name, under File > Print > Setup.");
}

// Builds the message from the file's shown name, the reason passed in through WithReason, and then
// the setup hint.
QString cannotWrite(const QString &file, const QString &reason) {
    return WithReason(GetTextOr(kTextCannotBeWritten, "The file %1 cannot be written.").arg(ShownName(file)), reason) +
           u' ' + setupHint();
}

}  // namespace

PrintDocument::PrintDocument() = default;

// ended_ is set by End whatever its result, and a null device_ means Begin never ran or failed, so
// only a job that was begun but never ended is undone here. The printer is aborted only when
// painting went to it directly, not through the PDF writer.
PrintDocument::~PrintDocument() {
    if (ended_ || device_ == nullptr) return;
    // Dropped before its end: nothing reaches the printer, no file is left.
    if (writer_ == nullptr && printer_ != nullptr) printer_->abort();
    if (painter_.isActive()) painter_.end();
    // The unsaved file's temporary copy goes with it.
}

// printer_ is kept so that End can name the output file and the destructor can abort. A PDF target
// with no file name counts as no printer set up. The file must be open before the writer is made,
// because the writer paints into its device; the writer then copies the printer's PDF version,
// resolution and page layout.
bool PrintDocument::Begin(QPrinter &printer, const QString &name, QString *error) {
    printer_ = &printer;
    printer.setDocName(name);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString fileName = printer.outputFileName();
        if (fileName.isEmpty()) {
            if (error) *error = GetTextOr(kTextNoPrinter, "No printer is set up. ") + setupHint();
            return false;
        }
        file_ = std::make_unique<WholeFile>(fileName);
        QString reason;
        if (!file_->open(&reason)) {
            if (error) *error = cannotWrite(fileName, reason);
            return false;
        }
        writer_ = std::make_unique<QPdfWriter>(file_->device());
        writer_->setPdfVersion(printer.pdfVersion());
        writer_->setResolution(printer.resolution());
        writer_->setPageLayout(printer.pageLayout());
        writer_->setTitle(name);
        writer_->setCreator(QString::fromLatin1(kApplicationTitle));
        device_ = writer_.get();
    } else {
        device_ = &printer;
    }
    // Clearing device_ makes Page, NewPage, End and the destructor treat the job as never begun.
    // With a writer, the message names the file; without one, it names the printer.
    if (!painter_.begin(device_)) {
        device_ = nullptr;
        if (error)
            *error = writer_ ? cannotWrite(printer.outputFileName(), GetTextOr(kTextNoPdf, "no PDF can be made"))
                             : GetTextOr(kTextRefused, "The printer %1 does not accept the document. ")
                                       .arg(printer.printerName()) +
                                   setupHint();
        return false;
    }
    return true;
}

// Without a device the page is empty; otherwise dpi comes from the device's logical horizontal dpi
// and the size from its reported width and height.
PrintPage PrintDocument::Page() const {
    if (device_ == nullptr) return {};
    return {double(device_->logicalDpiX()), QSizeF(device_->width(), device_->height())};
}

// Returns false before Begin succeeds or after it fails.
bool PrintDocument::NewPage() { return device_ != nullptr && device_->newPage(); }

// ended_ is set first so the destructor stays idle even when End fails. On the printer path the
// result is just whether the painter ended. On the PDF path the reason starts as "no PDF can be
// made", so a failed paint reports that, and commit may replace it with its own reason.
bool PrintDocument::End(QString *error) {
    ended_ = true;
    if (device_ == nullptr) return false;
    const bool painted = painter_.end();
    if (file_ == nullptr) return painted;
    QString reason = GetTextOr(kTextNoPdf, "no PDF can be made");
    if (painted && file_->commit(&reason)) return true;
    // A failed paint cancels the file, so no partial PDF is kept.
    if (!painted) file_->cancel();
    if (error) *error = cannotWrite(printer_->outputFileName(), reason);
    return false;
}
