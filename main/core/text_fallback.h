// GetText for the routines that must not fail while they report or set
// defaults: a text missing from the string table gives its English wording.
#pragma once

#include <QString>
#include <QtGlobal>

QString GetTextOr(qint16 id, const char *english);
