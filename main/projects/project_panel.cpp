/*
 * Builds the project window's rows from a ProjectModel and turns events on its item boxes into
 * signals. Rebuild makes one check box per item, Title items included, so box k is item k.
 * Checked, SetChecked and FocusedItem work on these boxes by that index. The event filter
 * installed on each box maps it back to its index, so a key press, double click or hover reaches
 * the project window as an item number.
 */
#include "projects/project_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

ProjectPanel::ProjectPanel(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("picLegendClip"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_ = new QWidget;
    strip_->setObjectName(QStringLiteral("picLegendBack"));
    setWidget(strip_);
    // Every row, box or heading, gets this one height, taken from a check box's preferred height.
    rowHeight_ = QCheckBox(QStringLiteral("X")).sizeHint().height();
}

void ProjectPanel::Rebuild(const ProjectModel &model) {
    // The old rows go once their events are over: a row may be the one
    // whose key press asked for the change.
    for (QCheckBox *box : checks_) {
        box->hide();
        box->deleteLater();
    }
    for (QLabel *label : headings_) {
        label->hide();
        label->deleteLater();
    }
    checks_.clear();
    headings_.clear();
    int top = 0;
    const int width = viewport()->width();
    auto heading = [&](const QString &text) {
        // Only the first heading sits directly under the row before it; every later one moves down
        // a row first, leaving an empty row above it.
        if (!headings_.isEmpty()) top += rowHeight_;
        auto *label = new QLabel(text, strip_);
        label->setObjectName(QStringLiteral("lblHeading"));
        label->setFrameShape(QFrame::Box);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Inactive, QPalette::Highlight));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Inactive, QPalette::HighlightedText));
        label->setPalette(palette);
        label->setGeometry(0, top, width, rowHeight_);
        label->show();
        headings_.append(label);
    };
    for (const ProjectRow &row : model.Rows) {
        if (row.isItem()) {
            // A Title item still gets a box, kept hidden, so the count stays in step with item
            // numbers: for rows Item, Junk, Title, Item the boxes are 0, 1 and 2.
            const int index = static_cast<int>(checks_.size());
            auto *box = new QCheckBox(row.Descriptor, strip_);
            box->setObjectName(QStringLiteral("chkLegend%1").arg(index));
            box->setGeometry(0, top, width, rowHeight_);
            // Mouse tracking lets the filter see pointer moves with no button held, which are
            // reported as hovering.
            box->setMouseTracking(true);
            box->installEventFilter(this);
            connect(box, &QCheckBox::clicked, this, [this, index](bool checked) { emit ItemClicked(index, checked); });
            checks_.append(box);
            if (row.kind == RowKind::Title)
                heading(row.HeadingText);
            else
                box->show();
            if (row.kind == RowKind::Title) box->hide();
        } else if (row.kind == RowKind::Junk) {
            heading(row.HeadingText);
        }
        // Every row, Blank included, takes one row height.
        top += rowHeight_;
    }
    strip_->setMinimumHeight(top);
    strip_->resize(strip_->width(), top);
    // The viewport's width is read again now that the strip has its height.
    for (QCheckBox *box : checks_) box->resize(viewport()->width(), rowHeight_);
}

std::vector<bool> ProjectPanel::Checked() const {
    std::vector<bool> checked;
    for (const QCheckBox *box : checks_) checked.push_back(box->isChecked());
    return checked;
}

void ProjectPanel::SetChecked(const std::vector<bool> &checked) {
    // Stops at the shorter of the two lists; any further entries on either side are left alone.
    for (qsizetype k = 0; k < checks_.size() && k < static_cast<qsizetype>(checked.size()); ++k)
        checks_[k]->setChecked(checked[static_cast<std::size_t>(k)]);
}

int ProjectPanel::FocusedItem() const {
    for (qsizetype k = 0; k < checks_.size(); ++k)
        if (checks_[k]->hasFocus()) return static_cast<int>(k);
    return -1;
}

bool ProjectPanel::eventFilter(QObject *watched, QEvent *event) {
    // The filter also sees objects that are no item box (the strip, the
    // viewport): compare as objects rather than casting to a box.
    int index = -1;
    for (qsizetype k = 0; k < checks_.size(); ++k)
        if (static_cast<QObject *>(checks_[k]) == watched) index = static_cast<int>(k);
    if (index >= 0) {
        switch (event->type()) {
            case QEvent::KeyPress:
                // Only the Delete key is consumed; all other keys reach the box as usual.
                if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
                    emit ItemDeleteKey(index);
                    return true;
                }
                break;
            case QEvent::MouseButtonDblClick:
                emit ItemDoubleClicked(index);
                return true;
            case QEvent::Enter:
            // Hover is reported but not consumed, so the box still handles the event.
            case QEvent::MouseMove:
                emit ItemHovered(index);
                break;
            default:
                break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
