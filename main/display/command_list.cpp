#include "display/command_list.h"

QString CommandListItem(const QString &name, const QString &parameters) { return name + QChar(u'\t') + parameters; }

bool SplitCommandListItem(const QString &item, QString &name, QString &parameters) {
    const qsizetype tab = item.indexOf(u'\t');
    if (tab < 0) return false;
    name = item.left(tab);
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
