#include "core/mvp5_calls.h"

#include "core/program_libraries.h"
#include "core/text_file.h"

#include <array>

QFunctionPointer ResolveMvp5(const char *name) { return ProcessLibrary().Resolve(name); }

QByteArray Mvp5Bytes(const QString &text) { return text.toUtf8(); }

QString Mvp5Text(const char *text, std::size_t size) { return decodeTextBuffer(text, size); }

Mvp5Error Mvp5PendingError() {
    const auto call = MVP5(ProcessGetDllError);
    if (call == nullptr) return {};
    std::array<char, MVP5_TEXT_SIZE> message{};
    std::array<char, MVP5_TEXT_SIZE> routine{};
    call(message.data(), message.size(), routine.data(), routine.size());
    return {Mvp5Text(message.data(), message.size()), Mvp5Text(routine.data(), routine.size())};
}

int32_t Mvp5Function(const QString &name, const QString &parameters) {
    const auto call = MVP5(ProcessFunction);
    if (call == nullptr) return 1;
    return call(Mvp5Bytes(name).constData(), Mvp5Bytes(parameters).constData());
}
