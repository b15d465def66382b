// The batch line store: one level per open batch file, so that a batch file
// can play another. The last level is the current file. The batch variables
// belong to the whole stack and are cleared with its last level.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One open For loop.
struct BatchLoop {
    QString VarName;
    qint16 Current = 0;
    qint16 EndValue = 0;
    qint16 StepValue = 1;  // never 0
    qint16 LoopLine = 0;   // index of the first line after the For Begin line
};

// One open batch file.
struct BatchLevelRecord {
    QStringList Lines;  // Lines[i - 1] is line i
    // ReadAsLatin1[i - 1]: line i was read from Latin-1 lines of its file
    // (none for lines that no file gave).
    QList<bool> ReadAsLatin1;
    qint16 LineCount = 0;
    qint16 NextLine = 0;  // outside 1..LineCount: the file is used up
    QList<BatchLoop> ForStack;
    qint16 ForDepth = 0;
};

struct BatchVariable {
    QString Name;
    QString Value;
};

// The most lines one batch file may hold (line numbers are 16-bit).
constexpr int kMaxBatchLines = 32767;

extern QList<BatchLevelRecord> BatchLevels;  // BatchLevels[i - 1] is level i
extern qint16 BatchLevel;                    // current level; 0 when no file is open
extern QString BatchLine;                    // the line being played, after substitution
extern QString BatchRecordFile;              // path of the batch file being recorded
extern qint16 BatchIfCount;                  // If blocks opened while recording
extern qint16 BatchForCount;                 // For loops opened while recording
extern QList<BatchVariable> BatchVars;
extern qint16 BatchVarCount;

// Adds an empty level and makes it current. When the stack cannot grow, the
// error reporter shows text 8501 and the result is false.
bool BatchPushLevel();
// Lowers BatchLevel. With keep and a level remaining: the stack shrinks to
// the remaining levels, true. Otherwise everything is cleared (no levels, no
// variables), false.
bool BatchPopLevel(bool keep);
// The next line of the current level, advancing it; "" and false when the
// level is used up or none is open. Never moves to another level.
bool BatchReadLine(QString &line);
// Sets the current level's next line when index lies in 1..LineCount.
bool BatchSetNextLine(qint16 index);
// The index of the last line of the current level equal to text, ignoring
// letter case; 0 when there is none.
qint16 BatchFindLine(const QString &text);
// Appends a line to the current level (the recording). False when no level
// is open or the level is full.
bool BatchAppendLine(const QString &value);

// The current level; null when none is open.
BatchLevelRecord *BatchCurrentLevel();

// The whole stack with its variables and counters, taken aside and put back:
// a play started while recording runs on a stack of its own so that the
// recording's lines survive it.
struct BatchStackSnapshot {
    QList<BatchLevelRecord> levels;
    qint16 level = 0;
    QList<BatchVariable> vars;
    qint16 ifCount = 0;
    qint16 forCount = 0;
    QString recordFile;
};
BatchStackSnapshot BatchTakeStack();
void BatchRestoreStack(BatchStackSnapshot snapshot);
