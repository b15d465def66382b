#include "commands/command_call.h"

#include "commands/current_command.h"

CommandCall CommandCallOf(const QString &name, const QString &parameters) {
    return {.record = name.isEmpty() ? nullptr : FindCommand(name), .parameters = parameters};
}

CommandCall SelectedCall() { return CommandCallOf(CurrentFunction, CurrentParameters); }

namespace {
const CallInHand *innermost = nullptr;
}  // namespace

CallInHand::CallInHand(CommandCall call, QString failure)
    : call_(std::move(call)), failure_(std::move(failure)), outer_(innermost) {
    innermost = this;
}

CallInHand::~CallInHand() { innermost = outer_; }

const CallInHand *CallInHand::Current() { return innermost; }
