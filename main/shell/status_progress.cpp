/*
 * Gives the display engine a table of callbacks whose context is this widget, and paints whatever
 * those callbacks last handed over. onProgress and onStatus copy the engine's drawing records into
 * members and repaint at once. paintEvent replays the records with the engine's packed colours and
 * rectangles. sink() puts the current size and palette colours into the table before giving it
 * out, and resizeEvent keeps the size current afterwards. onPump runs the application's queued
 * events while the engine works, and onMessage turns the engine's messages into message boxes.
 */
#include "shell/status_progress.h"

#include "core/error_reporter.h"
#include "core/hold_waits.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstring>

namespace {

// Colours cross as red + 256 * green + 65536 * blue.
QColor colourOf(uint32_t value) { return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff); }

// This is the inverse of colourOf; the alpha channel is dropped.
uint32_t valueOf(const QColor &c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// The engine's right and bottom edges are exclusive, while QRect's two-point form is inclusive. So
// {0, 0, 110, 20} becomes x 0 to 109, which is still 110 pixels wide.
QRect rectOf(const Mvp5Rect &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

// The callbacks are static functions that get the widget back through context; the client
// rectangle and colours are left for sink() to fill in.
StatusProgress::StatusProgress(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picProgress"));
    setMinimumWidth(110);
    sink_.context = this;
    sink_.progress = &StatusProgress::onProgress;
    sink_.status = &StatusProgress::onStatus;
    sink_.pump = &StatusProgress::onPump;
    sink_.message = &StatusProgress::onMessage;
}

StatusProgress::~StatusProgress() = default;

// The colours are read from the palette only here, so a later palette change reaches the table
// only through another call.
const Mvp5ProgressSink *StatusProgress::sink() {
    const QPalette p = palette();
    sink_.client = Mvp5Rect{0, 0, width(), height()};
    sink_.active_caption = valueOf(p.color(QPalette::Highlight));
    sink_.caption_text = valueOf(p.color(QPalette::HighlightedText));
    sink_.inactive_caption = valueOf(p.color(QPalette::Window));
    sink_.window_text = valueOf(p.color(QPalette::WindowText));
    return &sink_;
}

// update() only schedules a paint, unlike the callbacks, which paint at once.
void StatusProgress::clear() {
    hasProgress_ = false;
    hasStatus_ = false;
    update();
}

void StatusProgress::resizeEvent(QResizeEvent *event) {
    // Keeps the size in the table already handed out in step with the widget.
    sink_.client = Mvp5Rect{0, 0, width(), height()};
    QWidget::resizeEvent(event);
}

void StatusProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The status record is painted first, so the progress bar lies over it wherever they overlap.
    if (hasStatus_) {
        p.fillRect(rectOf(status_.rect), colourOf(status_.fill));
        p.setPen(colourOf(status_.text_colour));
        // text_y is the top of the text, and drawText takes a baseline, so the ascent is added.
        p.drawText(QPoint(status_.text_x, status_.text_y + fontMetrics().ascent()), QString::fromLatin1(status_.text));
    }
    if (hasProgress_) {
        const QRect bar = rectOf(progress_.rect);
        p.fillRect(bar, colourOf(progress_.fill));
        p.setPen(colourOf(progress_.outline));
        p.drawRect(bar);
        const QString text = QString::fromLatin1(progress_.text);
        const int width = fontMetrics().horizontalAdvance(text);
        // The text box is centred on text_x: a text 40 pixels wide at text_x 55 gets the box from
        // x 35 to 74.
        const QRect box(progress_.text_x - width / 2, progress_.text_y, width, fontMetrics().height());
        p.fillRect(box, colourOf(progress_.text_background));
        p.setPen(colourOf(progress_.text_colour));
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void StatusProgress::onProgress(void *context, const Mvp5ProgressDraw *draw) {
    auto *self = static_cast<StatusProgress *>(context);
    self->progress_ = *draw;
    // Forces a terminator into the last byte, so fromLatin1 stops inside the array even when the
    // engine filled all of it.
    self->progress_.text[sizeof(self->progress_.text) - 1] = '\0';
    self->hasProgress_ = true;
    // The engine may not return to the event loop for a while, so update() alone would not show
    // the bar.
    self->repaint();
}

void StatusProgress::onStatus(void *context, const Mvp5StatusDraw *draw) {
    auto *self = static_cast<StatusProgress *>(context);
    self->status_ = *draw;
    // The whole record is kept even when hasStatus_ turns false; only its painting is suppressed.
    self->status_.text[sizeof(self->status_.text) - 1] = '\0';
    // The engine's text of a wait for a held file is English and cut to its
    // box: the status line's message says it whole, in the user's language.
    self->hasStatus_ = !engine::waiting_name(self->status_.text).has_value();
    self->repaint();
}

// Lets queued events run in the middle of the engine's work.
void StatusProgress::onPump(void *) { QCoreApplication::processEvents(); }

void StatusProgress::onMessage(void *, const char *title, const char *text) {
    // Only the exact title "ERROR" gets the warning icon; every other title gets none.
    ShowMessage(QString::fromLatin1(title),
                QString::fromLatin1(text),
                std::strcmp(title, "ERROR") == 0 ? MessageIcon::Warning : MessageIcon::None);
}
