// The main window's status bar: its six keyed panels (the mouse position and
// what lies under it, the batch state, the notify panel), the display
// engine's progress display at its right end, and the status line's message
// (the busy and waiting texts, key "message"), which stands in place of the
// six panels while it has a text: the whole bar but the progress display
// holds it, however narrow the window, where the panels share their room.
#pragma once

#include <QHash>
#include <QLabel>
#include <QString>
#include <QtGlobal>

#include <span>

class QStatusBar;
class QStackedLayout;
class StatusProgress;

// The status line's message. A waiting text wider than the line has its
// file name shortened in the middle, never its reason; any other text is
// drawn as it stands.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    StatusLine(QWidget *panels, QStackedLayout *stack);

    // Shows `text` in place of the panels, drawn at once (the program may
    // not come back to its events for a while); an empty text gives the
    // panels back.
    void SetMessage(const QString &text);

    // The text as the line draws it in its present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *panels_;
    QStackedLayout *stack_;
};

struct StatusBarParts {
    QHash<QString, QLabel *> panels;  // the six panels and "message"
    StatusProgress *progress = nullptr;
};

// Builds the parts into `bar`. `clicks` filters the mouse events of the bar
// and of each part: a click anywhere on the bar stops what runs.
StatusBarParts BuildStatusBar(QStatusBar *bar, QObject *clicks);

// The tool tip of each panel, by its key and text id, which the caption
// loader sets in the interface language (the bar is built in English).
struct StatusPanelTip {
    const char *key;
    qint16 tooltipId;
};
std::span<const StatusPanelTip> StatusPanelTips();
