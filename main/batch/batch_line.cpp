/*
 * Splits a command line at its first comma into the command name and the quoted parameter text;
 * BatchSplitLine applies both to BatchLine.
 */
#include "batch_line.h"

#include "batch_store.h"

#include "commands/current_command.h"
#include "core/tokenizer.h"

#include <stdexcept>

QString BatchLineCommandName(const QString &line) {
    QString rest = line;
    return ParseString(rest, QStringLiteral(",")).trimmed();
}

QString BatchLineParameterText(const QString &line) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    const QString rest = line.mid(comma + 1);
    qsizetype lead = 0;
    while (lead < rest.size() && rest[lead] == u' ') ++lead;
    // For `Cmd, "a, b"` the rest is ` "a, b"` (7 characters), lead is 1, length 7-1-2 = 4, and
    // mid(1, 4) gives `a, b`.
    const qsizetype length = rest.size() - lead - 2;
    if (length < 0) throw std::runtime_error("Invalid procedure call or argument");
    return rest.trimmed().mid(1, length);
}

void BatchSplitLine() {
    // Taken first, so a throw leaves CurrentFunction unchanged.
    const QString parameters = BatchLineParameterText(BatchLine);
    CurrentFunction = BatchLineCommandName(BatchLine);
    CurrentParameters = parameters;
}
