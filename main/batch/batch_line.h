// The command line form shared by batch lines, request files and the
// program's command line: a command name, a comma, a blank and the values
// inside one pair of double quotes, separated by a comma and a blank.
#pragma once

#include <QString>

// The text before the first comma, trimmed (the whole line when it has no
// comma).
QString BatchLineCommandName(const QString &line);

// The parameter text: the rest after the first comma without its two double
// quotes. Precisely: the rest, trimmed, from its second character, taking
// two characters fewer than the rest has after its leading blanks. A line
// without a comma has the empty parameter text; a rest of fewer than two
// characters throws std::runtime_error.
QString BatchLineParameterText(const QString &line);

// From BatchLine: CurrentFunction := the command name as the line holds it
// (untranslated); CurrentParameters := its parameter text. Throws as
// BatchLineParameterText does.
void BatchSplitLine();
