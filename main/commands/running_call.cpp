/*
 * A file-level pointer holds the innermost call's record. Each RunningCall saves the previous one
 * and restores it on destruction, so calls must end in reverse order of start.
 */
#include "commands/running_call.h"

namespace {

const CommandRecord *innermost = nullptr;

}  // namespace

RunningCall::RunningCall(const CommandCall &call, const QString &name) : command_(name), outer_(innermost) {
    innermost = call.record;
}

RunningCall::~RunningCall() { innermost = outer_; }

const CommandRecord *RunningRecord() { return innermost; }
