// FormMain's printing: the active window or all windows on one page, and
// the printer set-up.
#include "commands/option_sets.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/text_fallback.h"
#include "shell/form_main.h"
#include "shell/print_document.h"
#include "shell/print_geometry.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <exception>
#include <functional>

namespace {

constexpr qint16 kTextNoFurtherPage = 9128;  // "The printer took no further page."
constexpr qint16 kTextNoPicture = 9129;      // "The window has no picture to print."
constexpr qint16 kTextPrintWidth = 9130;     // "The print width must be at least one inch."

constexpr qint16 kTextNoWindow = 8599;         // "No window to use."
constexpr qint16 kTextNoWindowToPrint = 8600;  // "No active window to print!"

// Runs `print` under the hourglass and reports what it returns (or what it
// throws) under `routine` once the pointer is the default again.
void underHourglass(const char *routine, const std::function<QString()> &print) {
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QCoreApplication::processEvents();
        error = print();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) ErrorMessage(error, QString::fromLatin1(routine));
}

// The text laid out over the printable area, page after page.
QString printText(PrintDocument &document, const QString &text, const QFont &font) {
    QTextDocument layout;
    layout.documentLayout()->setPaintDevice(document.Device());
    layout.setDefaultFont(font);
    layout.setPlainText(text + QLatin1Char('\n'));
    const QSizeF area = document.Page().area;
    layout.setPageSize(area);
    QPainter &painter = document.Painter();
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (page > 0 && !document.NewPage()) return GetTextOr(kTextNoFurtherPage, "The printer took no further page.");
        painter.save();
        painter.translate(0, -page * area.height());
        layout.drawContents(&painter, QRectF(QPointF(0, page * area.height()), area));
        painter.restore();
    }
    return {};
}

const char *const kRoutineCurrent = "FormMain.PrintCurrent";
const char *const kRoutineAll = "FormMain.PrintAll";

}  // namespace

QPrinter &FormMain::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

FormSub *FormMain::printedWindow() const {
    QMdiSubWindow *child = mdi_->activeSubWindow();
    if (child == nullptr) child = mdi_->currentSubWindow();
    return qobject_cast<FormSub *>(child);
}

void FormMain::PrintCurrent(const CommandCall &call) {
    if (!ExistFormSub()) {
        ErrorMessage(GetText(kTextNoWindowToPrint));
        return;
    }
    QPointer<FormSub> form = printedWindow();
    if (!form) return;
    // A text window prints its text as it stands: no parameters, no scale.
    if (form->SubWinType() == QLatin1String("Text")) {
        underHourglass(kRoutineCurrent, [&]() -> QString {
            // Closed while events ran.
            if (!form) return GetText(kTextNoWindowToPrint);
            PrintDocument document;
            QString error;
            if (!document.Begin(Printer(), form->windowTitle(), &error)) return error;
            const QString text = form->TextBox() ? form->TextBox()->toPlainText() : QString();
            const QFont font = form->TextBox() ? form->TextBox()->font() : QApplication::font();
            error = printText(document, text, font);
            if (!error.isEmpty()) return error;
            return document.End(&error) ? QString() : error;
        });
        return;
    }
    if (!SelectOptions(call)) return;
    underHourglass(kRoutineCurrent, [&]() -> QString {
        if (!form) return GetText(kTextNoWindowToPrint);
        const QImage picture = form->MapBox()->Picture();
        if (picture.isNull()) return GetTextOr(kTextNoPicture, "The window has no picture to print.");
        if (PrintWidth <= 0) return GetTextOr(kTextPrintWidth, "The print width must be at least one inch.");
        PrintDocument document;
        QString error;
        if (!document.Begin(Printer(), form->windowTitle(), &error)) return error;
        const QRectF target = CurrentWindowTarget(document.Page(), PrintWidth, picture.size());
        document.Painter().drawImage(target, picture);
        return document.End(&error) ? QString() : error;
    });
}

void FormMain::PrintAll(const CommandCall &call) {
    if (!ExistFormSub()) {
        ErrorMessage(GetText(kTextNoWindow));
        return;
    }
    if (!SelectOptions(call)) return;
    underHourglass(kRoutineAll, [&]() -> QString {
        if (PrintWidth <= 0) return GetTextOr(kTextPrintWidth, "The print width must be at least one inch.");
        PrintDocument document;
        QString error;
        if (!document.Begin(Printer(), windowTitle(), &error)) return error;
        // Each picture is brought up to date on the screen before it is
        // taken; the windows' places are those of the screen.
        QList<QPointer<FormSub>> windows;
        QList<QRect> places;
        const qint16 count = registry_.SubWinCount;
        for (qint16 n = 1; n <= count; ++n) {
            // A window closed while events ran is left out.
            const QPointer<FormSub> form = registry_.SubWinList(n);
            if (form == nullptr) continue;
            form->MapBox()->update();
            QCoreApplication::processEvents();
            if (form == nullptr || form->Unloaded()) continue;
            windows.append(form);
            places.append(form->geometry());
        }
        const AllWindowsLayout layout =
            AllWindowsTargets(document.Page(), PrintWidth, mdi_->viewport()->size(), places);
        QPainter &painter = document.Painter();
        for (qsizetype k = 0; k < windows.size() && k < layout.windows.size(); ++k) {
            if (!windows[k]) continue;
            const QRect &target = layout.windows[k];
            painter.drawImage(QRectF(target), windows[k]->MapBox()->Picture());
            // A one-pixel black box around the window's whole outer place.
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target);
        }
        return document.End(&error) ? QString() : error;
    });
}

void FormMain::PrintSetup() {
    QPrinter &printer = Printer();
    // The name a "Print to File (PDF)" proposes follows the window's caption.
    if (FormSub *form = printedWindow()) printer.setDocName(form->windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.exec();
}
