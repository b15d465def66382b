#include "core/mvp5_calls.h"

#include <array>

Mvp5Error Mvp5PendingError() {
    const auto call = MVP5(ProcessGetDllError);
    if (!call) return {};
    std::array<char, MVP5_TEXT_SIZE> message{};
    std::array<char, MVP5_TEXT_SIZE> routine{};
    call(message.data(), message.size(), routine.data(), routine.size());
    return {LibraryText(message.data(), message.size()), LibraryText(routine.data(), routine.size())};
}

int32_t Mvp5Function(const QString &name, const QString &parameters) {
    return MVP5(ProcessFunction)(LibraryBytes(name).constData(), LibraryBytes(parameters).constData());
}
