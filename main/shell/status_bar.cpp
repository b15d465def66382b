#include "shell/status_bar.h"

#include "commands/input_gate.h"
#include "core/hold_waits.h"
#include "core/status_panels.h"
#include "shell/status_progress.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QStatusBar>

#include <array>
#include <iterator>

namespace {

// The panels: key, initial text, tooltip and its text id, minimum width
// (pixels; 0 lets the panel take the rest of the row).
struct PanelDef {
    const char *key;
    const char *text;
    const char *tooltip;
    qint16 tooltipId;
    int width;
};
constexpr PanelDef kPanels[] = {
    {"screen", "Screen", "Screen coordinates", 9088, 120},
    {"image", "Image", "Image coordinates", 9089, 100},
    {"geo", "Geo", "Geographic coordinates", 9090, 140},
    {"value", "Values", "Image values", 9091, 80},
    {"batch", "Recording", "Recording batch file", 9092, 90},
    {"notify", "Notify", "Notify", 9093, 0},
};

constexpr std::array<StatusPanelTip, std::size(kPanels)> panelTips() {
    std::array<StatusPanelTip, std::size(kPanels)> tips{};
    for (std::size_t k = 0; k < std::size(kPanels); ++k) tips[k] = {kPanels[k].key, kPanels[k].tooltipId};
    return tips;
}
constexpr auto kPanelTips = panelTips();

void framePanel(QLabel *panel) {
    // Feature names and values from data files are shown as they are.
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setContentsMargins(4, 0, 4, 0);
}

}  // namespace

std::span<const StatusPanelTip> StatusPanelTips() { return kPanelTips; }

StatusLine::StatusLine(QWidget *panels, QStackedLayout *stack)
    : QLabel(panels->parentWidget()), panels_(panels), stack_(stack) {
    setObjectName(kPanelMessage);
    framePanel(this);
}

void StatusLine::SetMessage(const QString &text) {
    if (text == this->text()) return;
    setText(text);
    setToolTip(ShownText() == text ? QString() : text);
    stack_->setCurrentWidget(text.isEmpty() ? panels_ : static_cast<QWidget *>(this));
    // Laid out and painted now, not when the events run next.
    if (QWidget *row = parentWidget()) {
        stack_->setGeometry(row->contentsRect());
        row->repaint();
    }
}

QString StatusLine::ShownText() const { return FittedStatusText(text(), fontMetrics(), contentsRect().width()); }

QSize StatusLine::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize StatusLine::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void StatusLine::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText());
}

StatusBarParts BuildStatusBar(QStatusBar *bar, QObject *clicks) {
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    bar->installEventFilter(clicks);
    // A click on it stops the running command, as Stop does: it passes the
    // input gate as Stop.
    GateAsCommand(*bar, CommandId::BatchStop);
    StatusBarParts parts;
    // The panels in a row, and the message over the row: one of the two
    // shows.
    auto *row = new QWidget(bar);
    auto *stack = new QStackedLayout(row);
    auto *panels = new QWidget(row);
    auto *panelsLayout = new QHBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    for (const PanelDef &def : kPanels) {
        auto *panel = new QLabel(QString::fromLatin1(def.text), panels);
        panel->setObjectName(QString::fromLatin1(def.key));
        framePanel(panel);
        panel->setToolTip(QString::fromLatin1(def.tooltip));
        panel->installEventFilter(clicks);
        if (def.width > 0) panel->setMinimumWidth(def.width);
        panelsLayout->addWidget(panel, def.width > 0 ? 0 : 1);
        parts.panels.insert(QString::fromLatin1(def.key), panel);
    }
    auto *line = new StatusLine(panels, stack);
    line->installEventFilter(clicks);
    parts.panels.insert(kPanelMessage, line);
    stack->addWidget(panels);
    stack->addWidget(line);
    stack->setCurrentWidget(panels);
    bar->addWidget(row, 1);
    parts.progress = new StatusProgress(bar);
    parts.progress->installEventFilter(clicks);
    bar->addPermanentWidget(parts.progress);
    return parts;
}
