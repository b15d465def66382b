// The command list of a child window: the commands that built its content,
// in the order they ran, replayed to draw it again.
//
// One item (CommandListItem) is the English command name, one TAB and the
// parameter text as its call held it. Only commands whose name
// holds "Draw", "File" or "View Graph" (letter case counts) are kept.
#pragma once

#include <QString>
#include <QStringList>

// The item of a command.
QString CommandListItem(const QString &name, const QString &parameters);

// Splits an item at its first TAB into name and parameter text; false (and
// nothing set) for an item without a TAB.
bool SplitCommandListItem(const QString &item, QString &name, QString &parameters);

// Whether a command of this name is kept in the command list.
bool IsListedCommand(const QString &name);

// Whether some item holds the text "Map" (letter case counts): the window
// then offers the Draw Legend menu.
bool ListHoldsMap(const QStringList &list);

// The files that the items of `list` name in the rows of their option sets
// that name a file to read (an image, its colour table, a map, its data
// table, a bitmap, a text, a list), each once: the files the window shows.
// Rows whose parameter variable (settings key) is one of `kindsLeftOut`
// are passed over.
QStringList FilesOfCommandList(const QStringList &list, const QStringList &kindsLeftOut = {});
