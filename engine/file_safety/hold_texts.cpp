#include "hold_texts.h"

#include "common/shown_name.h"
#include "common/system_reason.h"

namespace engine {
namespace {

// The texts of a wait and of a file that stays in use, around the file's
// name: "Waiting for <name>, in use by another command", "File "<name>" is
// in use by another command."
constexpr std::string_view kWaitingFor = "Waiting for ";
constexpr std::string_view kInUseHead = "File \"";

const std::string &waiting_tail() {
    static const std::string tail = ", " + std::string(kInUseReason);
    return tail;
}

const std::string &in_use_tail() {
    static const std::string tail = "\" is " + std::string(kInUseReason) + ".";
    return tail;
}

ShownText lock_failed_head(const std::string &name) {
    return "Unable to lock file \"" + shown_name(name) + "\" against other commands.";
}

}  // namespace

ShownText in_use_message(const std::string &name) { return kInUseHead + shown_name(name) + in_use_tail(); }

bool is_in_use_message(std::string_view message) {
    return message.size() > kInUseHead.size() + in_use_tail().size() && message.starts_with(kInUseHead) &&
           message.ends_with(in_use_tail());
}

ShownText lock_failed_message(const std::string &name, int error) { return with_reason(lock_failed_head(name), error); }

ShownText lock_failed_message(const std::string &name, const std::string &reason) {
    return with_reason(lock_failed_head(name), reason);
}

std::string in_use_reason(bool stopped) {
    return "it is " + std::string(kInUseReason) + (stopped ? " (the wait for it was stopped)" : "");
}

std::string lock_failed_reason(const std::string &reason) {
    return "it cannot be locked against other commands: " + reason;
}

std::string waiting_text(const std::string &name, const std::string &holder, std::size_t width) {
    const std::string held_by = holder.empty() ? std::string() : " (" + one_line(holder) + ")";
    const std::size_t fixed = kWaitingFor.size() + waiting_tail().size() + held_by.size();
    const std::size_t room = width > fixed ? width - fixed : 0;
    return std::string(kWaitingFor) + shortened_shown_name(name, room) + waiting_tail() + held_by;
}

std::optional<std::string> waiting_name(std::string_view text) {
    if (!text.starts_with(kWaitingFor)) return std::nullopt;
    // The name stands before the last reason: a holder after it is in
    // brackets, which no reason holds.
    const std::size_t tail = text.rfind(waiting_tail());
    if (tail == std::string_view::npos || tail <= kWaitingFor.size()) return std::nullopt;
    const std::string_view after = text.substr(tail + waiting_tail().size());
    if (!after.empty() && !(after.starts_with(" (") && after.ends_with(")"))) return std::nullopt;
    return std::string(text.substr(kWaitingFor.size(), tail - kWaitingFor.size()));
}

}  // namespace engine
