// The items panel of the project window: one row per project row, in panel
// order. An item is a check box captioned with its descriptor; a "Title"
// item and a "Junk" row are headings showing the first command's name (the
// second heading on and later ones leave an empty row above them); a
// "Blank" row is empty. The strip of rows scrolls inside the panel.
//
// The panel only shows: what a click, the Delete key, a double click or
// the pointer resting on an item means is the project window's business,
// told through the signals.
#pragma once

#include "projects/project_model.h"

#include <QList>
#include <QScrollArea>

#include <vector>

class QCheckBox;
class QLabel;

class ProjectPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit ProjectPanel(QWidget *parent = nullptr);

    // Lays the rows out anew from the model; every box unchecked.
    void Rebuild(const ProjectModel &model);
    // The check state of every item, in item order.
    std::vector<bool> Checked() const;
    void SetChecked(const std::vector<bool> &checked);
    QCheckBox *chkLegend(int index) const { return checks_.value(index); }
    const QList<QLabel *> &Headings() const { return headings_; }
    // The item whose check box has the focus, or -1.
    int FocusedItem() const;
    int RowHeight() const { return rowHeight_; }

signals:
    // The user clicked item `index`'s box; `checked` is its state now.
    void ItemClicked(int index, bool checked);
    void ItemDoubleClicked(int index);
    void ItemDeleteKey(int index);
    void ItemHovered(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *strip_ = nullptr;
    QList<QCheckBox *> checks_;
    QList<QLabel *> headings_;
    int rowHeight_ = 20;
};
