/*
 * Wraps the engine's error hand-out and the title field of an image header. Mvp5PendingError
 * checks for the export first and returns empty texts without it; ReportProcessDllError calls it
 * directly and turns a MissingExport into the report itself. Texts cross through LibraryText and
 * LibraryBytes.
 */
#include "core/mvp5_calls.h"

#include "core/error_reporter.h"

#include "common/text_encoding.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// One byte of the title room is kept back, so a stored title always ends with at least one zero
// byte.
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
    // Blanks with a zero in the last byte leave each buffer terminated even if the call writes
    // nothing into it.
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
    const QByteArray bytes = LibraryBytes(title);
    // Cut as the engine cuts a title: before a character that does not fit.
    const std::string_view kept =
        engine::utf8_prefix_bytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), kHeaderTitleRoom);
    // Zeroing the whole field first terminates the title and clears the bytes of a longer title
    // stored before.
    std::memset(header.Title, 0, sizeof header.Title);
    std::memcpy(header.Title, kept.data(), kept.size());
}
