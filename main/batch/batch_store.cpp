#include "batch_store.h"

#include "core/error_reporter.h"
#include "core/language.h"

QList<BatchLevelRecord> BatchLevels;
qint16 BatchLevel = 0;
QString BatchLine;
QString BatchRecordFile;
qint16 BatchIfCount = 0;
qint16 BatchForCount = 0;
QList<BatchVariable> BatchVars;
qint16 BatchVarCount = 0;

namespace {
constexpr qint16 kTextCannotPush = 8501;  // "Couldn't add another batch file to the stack..."
// Each open file of a play is a call of the play loop inside the one below
// it, so the depth of nesting is bounded by the stack: a file that plays
// itself without end is refused here, with a report, long before the stack
// overflows (which took some thousands of levels in an optimised build,
// fewer in a debugging or sanitising one).
constexpr int kMaxLevels = 256;

void clearAll() {
    BatchLevels.clear();
    BatchLevel = 0;
    BatchVars.clear();
    BatchVarCount = 0;
}
}  // namespace

BatchLevelRecord *BatchCurrentLevel() {
    if (BatchLevel < 1 || BatchLevel > BatchLevels.size()) return nullptr;
    return &BatchLevels[BatchLevel - 1];
}

bool BatchPushLevel() {
    if (BatchLevels.size() >= kMaxLevels) {
        ErrorMessage(GetText(kTextCannotPush));
        return false;
    }
    // Levels above the current one (left by a pop with keep) are dropped.
    while (BatchLevels.size() > BatchLevel) BatchLevels.removeLast();
    BatchLevels.append(BatchLevelRecord{});
    BatchLevel = qint16(BatchLevels.size());
    return true;
}

bool BatchPopLevel(bool keep) {
    if (BatchLevel > 0) --BatchLevel;
    if (keep && BatchLevel > 0) {
        while (BatchLevels.size() > BatchLevel) BatchLevels.removeLast();
        return true;
    }
    clearAll();
    return false;
}

bool BatchReadLine(QString &line) {
    line.clear();
    BatchLevelRecord *level = BatchCurrentLevel();
    if (!level || level->NextLine < 1 || level->NextLine > level->LineCount) return false;
    line = level->Lines[level->NextLine - 1];
    ++level->NextLine;
    return true;
}

bool BatchSetNextLine(qint16 index) {
    BatchLevelRecord *level = BatchCurrentLevel();
    if (!level || index < 1 || index > level->LineCount) return false;
    level->NextLine = index;
    return true;
}

qint16 BatchFindLine(const QString &text) {
    const BatchLevelRecord *level = BatchCurrentLevel();
    if (!level) return 0;
    for (int i = level->LineCount; i >= 1; --i)
        if (level->Lines[i - 1].compare(text, Qt::CaseInsensitive) == 0) return qint16(i);
    return 0;
}

bool BatchAppendLine(const QString &value) {
    BatchLevelRecord *level = BatchCurrentLevel();
    if (!level || level->LineCount >= kMaxBatchLines) return false;
    level->Lines.append(value);
    ++level->LineCount;
    return true;
}

BatchStackSnapshot BatchTakeStack() {
    BatchStackSnapshot s{BatchLevels, BatchLevel, BatchVars, BatchIfCount, BatchForCount, BatchRecordFile};
    clearAll();
    return s;
}

void BatchRestoreStack(BatchStackSnapshot snapshot) {
    BatchLevels = std::move(snapshot.levels);
    BatchLevel = snapshot.level;
    BatchVars = std::move(snapshot.vars);
    BatchVarCount = qint16(BatchVars.size());
    BatchIfCount = snapshot.ifCount;
    BatchForCount = snapshot.forCount;
    BatchRecordFile = snapshot.recordFile;
}
