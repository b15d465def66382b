#include "colour/colour_table_save.h"

#include "colour/editor_questions.h"
#include "core/file_names.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/whole_file.h"

namespace colour {

bool SaveColourTableFile(const QString &path, const std::vector<engine::ColourTableRow> &rows, const QStringList &read,
                         QString *error) {
    const std::string bytes = engine::ColourTableBytes(ColourTableHeaderTexts(), rows);
    // A window's colour table, an image's or a data map's, is what an
    // editor edits.
    const SaveInputs inputs{.read = read, .writes = {QStringLiteral("ClrName"), QStringLiteral("DatColors")}};
    QString reason;
    if (SaveFileWhole(LocalPath(path), QByteArray::fromStdString(bytes), &reason, inputs)) return true;
    if (error) *error = WithReason(ShownName(path), reason);
    return false;
}

}  // namespace colour
