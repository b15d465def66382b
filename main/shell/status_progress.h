// The progress display that the display engine draws into the main
// window's status bar: a narrow panel of the status bar that paints the
// engine's last progress bar and status line. The engine decides what is
// drawn and when; this panel only keeps the last drawing and repaints it.
#pragma once

#include "mvp5_progress.h"

#include <QWidget>

class StatusProgress : public QWidget {
    Q_OBJECT
public:
    explicit StatusProgress(QWidget *parent = nullptr);
    ~StatusProgress() override;

    // The sink to hand to the display engine; valid while this panel lives.
    const Mvp5ProgressSink *sink();

    // Forgets the last drawing.
    void clear();

    bool hasProgress() const { return hasProgress_; }
    const Mvp5ProgressDraw &lastProgress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void onProgress(void *context, const Mvp5ProgressDraw *draw);
    static void onStatus(void *context, const Mvp5StatusDraw *draw);
    static void onPump(void *context);
    static void onMessage(void *context, const char *title, const char *text);

    Mvp5ProgressSink sink_{};
    Mvp5ProgressDraw progress_{};
    Mvp5StatusDraw status_{};
    bool hasProgress_ = false;
    bool hasStatus_ = false;
};
