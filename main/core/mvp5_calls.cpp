#include "core/mvp5_calls.h"

#include "core/error_reporter.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kHeaderTitleRoom = MVP5_TITLE_SIZE - 1;

}  // namespace

Mvp5Error Mvp5PendingError() {
    const auto call = MVP5(ProcessGetDllError);
    if (!call) return {};
    std::array<char, MVP5_TEXT_SIZE> message{};
    std::array<char, MVP5_TEXT_SIZE> routine{};
    call(message.data(), message.size(), routine.data(), routine.size());
    return {LibraryText(message.data(), message.size()), LibraryText(routine.data(), routine.size())};
}

void ReportProcessDllError() {
    std::array<char, MVP5_TEXT_SIZE> message;
    std::array<char, MVP5_TEXT_SIZE> routine;
    message.fill(' ');
    routine.fill(' ');
    message.back() = '\0';
    routine.back() = '\0';
    try {
        MVP5(ProcessGetDllError)(message.data(), message.size(), routine.data(), routine.size());
    } catch (const MissingExport &e) {
        // The library cannot hand out its error: say so instead.
        ErrorMessage(QString::fromUtf8(e.what()), QString());
        return;
    }
    ErrorMessage(LibraryText(message.data(), message.size()), LibraryText(routine.data(), routine.size()));
}

QString HeaderTitle(const ImageHeader &header) { return LibraryText(header.Title, sizeof header.Title); }

void SetHeaderTitle(ImageHeader &header, const QString &title) {
    QByteArray bytes = LibraryBytes(title);
    if (std::size_t(bytes.size()) > kHeaderTitleRoom) {
        qsizetype end = qsizetype(kHeaderTitleRoom);
        // Back to the start of the character that would be cut.
        while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80) --end;
        bytes.truncate(end);
    }
    std::memset(header.Title, 0, sizeof header.Title);
    std::memcpy(header.Title, bytes.constData(), std::size_t(bytes.size()));
}
