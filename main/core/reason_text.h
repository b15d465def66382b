// The program's side of the system's one way of saying why
// (engine/common/system_reason.h): a message with its reason after a colon,
// and the system's words for an error number, as texts of the program.
#pragma once

#include "common/system_reason.h"

#include <QString>

// WithReason("Unable to start viewer", "No such file or directory") gives
// "Unable to start viewer: No such file or directory"; a message's closing
// full stop closes the whole.
inline QString WithReason(const QString &message, const QString &reason) {
    return QString::fromStdString(engine::with_reason(message.toStdString(), reason.toStdString()));
}

// The system's words for an error number, in the text of the user's locale.
inline QString SystemReason(int errorNumber) { return QString::fromLocal8Bit(engine::system_reason(errorNumber)); }
