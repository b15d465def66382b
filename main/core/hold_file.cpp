/*
 * Takes the engine hold on a path in the local file-name encoding and, when it is refused, words
 * the reason as the refusal of a save that met the same outcome would be worded.
 */
#include "core/hold_file.h"

#include "core/whole_file.h"

#include "file_safety/safe_write.h"

#include <QFile>

bool HoldFile(engine::FileHold &hold, const QString &path, QString *error) {
    const engine::HoldOutcome outcome = hold.take(QFile::encodeName(path).toStdString());
    if (outcome == engine::HoldOutcome::kHeld) return true;
    if (error) {
        // Worded as the refusal of a save that met the same hold.
        engine::WriteStart refused{.why = engine::ShownText(engine::hold_refusal_reason(outcome, hold))};
        switch (outcome) {
            case engine::HoldOutcome::kInUse:
                refused.refusal = engine::WriteRefusal::kInUse;
                break;
            case engine::HoldOutcome::kStopped:
                refused.refusal = engine::WriteRefusal::kStopped;
                break;
            // Every outcome other than held, in use or stopped counts as a failed lock and carries
            // the hold's own reason.
            default:
                refused.refusal = engine::WriteRefusal::kLockFailed;
                refused.hold_reason = hold.reason();
                break;
        }
        *error = SaveRefusalText(refused);
    }
    return false;
}
