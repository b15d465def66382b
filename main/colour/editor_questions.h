// What both colour-table editors ask the person in the same words: the
// number of rows for File New and Rows Append and Define, the name to save
// under, and whether to save before closing; and the header line they
// write. The questions go through the program's seams (input box, file
// dialog, yes/no box).
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <string>

namespace colour {

constexpr qint16 kTextEditorTitle = 7411;  // "Color Table Editor"
constexpr qint16 kTextNewTable = 6401;     // " - [new]"
constexpr qint16 kTextNewPrompt = 8000;
constexpr qint16 kTextNewTitle = 8001;
constexpr qint16 kTextAppendPrompt = 8002;
constexpr qint16 kTextAppendTitle = 8003;
constexpr qint16 kTextDefinePrompt = 8004;
constexpr qint16 kTextDefineTitle = 8005;

// The header words of a saved colour table in the user's language: From,
// To, Red, Green, Blue and Legend.
std::array<std::string, 6> ColourTableHeaderTexts();

// Asks a number of rows in the input box; an answer below 1 counts as 1 and
// above 256 as 256. False for an empty or cancelled answer, and for one
// that is no number, which is reported under `routine`.
bool AskRowCount(qint16 prompt, qint16 title, const QString &proposed, const QString &routine, int &count);

// The save dialog "Save Color Table As..." opened on `name`, offering
// colour tables (*.clr) first; true with `name` set when a name without
// wildcards was chosen.
bool AskTableName(QString &name);

// The close of a changed colour table: "Color table has changed. ",
// `between`, "Do you wish to save?" under "Color Table Exit", answered by
// the rule of every close (commands/close_question.h), `save` saving the
// table and `routine` reporting a save that failed by throwing. True when
// the editor may close.
bool CloseAfterSaveQuestion(const QString &between, const QString &routine, const std::function<bool()> &save);

}  // namespace colour
