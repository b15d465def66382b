#include "display/list_fields.h"

qsizetype ListLineFieldCount(const QString &line) {
    if (line.isEmpty()) return 0;
    return line.count(QLatin1Char(',')) + 1;
}
