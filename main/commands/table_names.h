// The names that the table field picker offers: the field names of a
// comma-separated data table (or their column numbers when the table has no
// header line), or the names of its rows (the first field of each line).
// Names are shown in the form NormalizeField gives them.
#pragma once

#include <QString>
#include <QStringList>

namespace veldra::commands {

// The field names after the first of the table's first line; "1", "2", ...
// when that line is not a header. A first line without a second field is
// reported (text 8712, routine "formCrop.Form_Load") and gives no names; a
// file that does not open has been reported by FileOpen.
QStringList GetFieldNames(const QString &file);

// The first field of every non-empty line; a first line that holds more than
// two double quotes (a quoted header) is skipped when more lines follow.
QStringList GetRowNames(const QString &file);

}  // namespace veldra::commands
