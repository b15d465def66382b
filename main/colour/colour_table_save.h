// How both colour-table editors save their table: the header line in the
// interface language (ColourTableHeaderTexts) and the rows, in the engine's
// colour-table layout (formats/colour_table.h), written whole or not at all
// as every save of the program is (core/whole_file.h). A save never
// replaces what the editor read (an image's calibration or histogram, a
// data table), nor a file that a display window shows other than a colour
// table, which is what an editor edits.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "formats/colour_table.h"

namespace colour {

// Saves `rows` as the colour table `path`. False with the failure's report
// in `error`: the file's name (shown as core/shown_name.h shows names) and
// the reason; the old file, if any, is then as it was.
bool SaveColourTableFile(const QString &path, const std::vector<engine::ColourTableRow> &rows, const QStringList &read,
                         QString *error);

}  // namespace colour
