#include "core/hold_file.h"

#include "file_safety/safe_write.h"

#include <QFile>

bool HoldFile(engine::FileHold &hold, const QString &path, QString *error) {
    const engine::HoldOutcome outcome = hold.take(QFile::encodeName(path).toStdString());
    if (outcome == engine::HoldOutcome::kHeld) return true;
    if (error) *error = QString::fromLocal8Bit(engine::hold_refusal_reason(outcome, hold));
    return false;
}
