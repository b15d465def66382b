/*
 * Joins a command name and its parameter text into one command-list item with a TAB and splits an
 * item back at its first TAB. It also works out which files a list's commands read: CommandCallOf
 * resolves each item to its command record, and the file rows of that record's option set are read
 * out of the item's parameter text.
 */
#include "display/command_list.h"

#include "commands/command_call.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"

QString CommandListItem(const QString &name, const QString &parameters) { return name + QChar(u'\t') + parameters; }

bool SplitCommandListItem(const QString &item, QString &name, QString &parameters) {
    const qsizetype tab = item.indexOf(u'\t');
    if (tab < 0) return false;
    name = item.left(tab);
    // Only the first TAB splits, so a TAB inside the parameter text stays in `parameters`.
    parameters = item.mid(tab + 1);
    return true;
}

bool IsListedCommand(const QString &name) {
    return name.contains(QLatin1String("Draw")) || name.contains(QLatin1String("File")) ||
           name.contains(QLatin1String("View Graph"));
}

bool ListHoldsMap(const QStringList &list) {
    for (const QString &item : list)
        if (item.contains(QLatin1String("Map"))) return true;
    return false;
}

namespace {

// The field types of a row that names a file the command reads.
bool namesFileRead(veldra::commands::OptionTypeCode type) {
    using namespace veldra::commands;
    switch (type) {
        case FileType:
        case AnyFileType:
        case ExistFileType:
        case MultiFileType:
        case ListFileType:
        case ColorTableType:
            return true;
        default:
            return false;
    }
}

}  // namespace

QStringList FilesOfCommandList(const QStringList &list, const QStringList &kindsLeftOut) {
    QStringList files;
    for (const QString &item : list) {
        QString name;
        QString parameters;
        if (!SplitCommandListItem(item, name, parameters)) continue;
        const CommandCall call = CommandCallOf(name, parameters);
        // An item whose name has no record, or whose record has no option set, adds no files.
        if (call.record == nullptr || call.record->fields == nullptr) continue;
        const veldra::commands::OptionSetDef &set = *call.record->fields;
        for (std::size_t row = 0; row < set.rows.size(); ++row) {
            const veldra::commands::OptionRowDef &def = set.rows[row];
            if (!namesFileRead(def.type) || def.key == nullptr || kindsLeftOut.contains(QLatin1String(def.key)))
                continue;
            const QString file =
                veldra::commands::optionValueOf(parameters, veldra::commands::fieldOfRow(set, row)).trimmed();
            // The value is trimmed before the duplicate check, so items naming " a.img" and
            // "a.img" give one entry. Files keep the order in which they first appear.
            if (!file.isEmpty() && !files.contains(file)) files.append(file);
        }
    }
    return files;
}
