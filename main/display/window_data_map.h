// The data map of a child window: the features of a map window painted by
// the classes of one field of a data table, and the number of rows that
// the last load read (the mouse's feature selection walks them).
//
// A window holds one of these over its picture (FormSub::dataMap()).
#pragma once

#include "display/form_sub_state.h"

#include <QtGlobal>

class PictureBox;

class WindowDataMap {
public:
    WindowDataMap(PictureBox &picture, const WindowIdentity &identity, const LegendLayout &legend)
        : picture_(picture), identity_(identity), legend_(legend) {}
    WindowDataMap(const WindowDataMap &) = delete;
    WindowDataMap &operator=(const WindowDataMap &) = delete;

    // In a map window loads field DatField of the table DatName and paints
    // the features by their classes; elsewhere only builds the class table
    // from the last load. The classes come from the legend parameters
    // (ClassifyFromLegend), the default classes (no DatColors), a legend
    // definition file or a colour-table file named by DatColors.
    void DataShow();
    // The number of rows of the data map's table last loaded.
    qint32 DataRowCount() const { return dataRowCount_; }

private:
    PictureBox &picture_;
    const WindowIdentity &identity_;
    const LegendLayout &legend_;
    qint32 dataRowCount_ = 0;
};
