/*
 * Puts the questions and header words shared by the colour-table editors into the user's language.
 * AskRowCount reads a row count through the input seam and clamps it. AskTableName runs the save
 * dialog and keeps the caller's name unless a usable one comes back. CloseAfterSaveQuestion builds
 * the changed-table message and hands the close rule to the shared close question.
 */
#include "colour/editor_questions.h"

#include "colour/colour_grid.h"
#include "colour/editor_seams.h"
#include "commands/close_question.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/numbers.h"

#include <algorithm>
#include <exception>

namespace colour {

namespace {

constexpr qint16 kTextHeaderFrom = 7600;  // to 7604, then 7606
constexpr qint16 kTextHeaderLegend = 7606;
constexpr qint16 kTextSaveAs = 5101;
constexpr qint16 kTextColourTable = 4022;  // "Color table"
constexpr qint16 kTextChanged = 8222;
constexpr qint16 kTextWishToSave = 8223;
constexpr qint16 kTextExitTitle = 8224;
constexpr int kMostClasses = 256;

}  // namespace

std::array<std::string, 6> ColourTableHeaderTexts() {
    std::array<std::string, 6> header;
    for (int i = 0; i < 5; ++i) header[std::size_t(i)] = GetText(qint16(kTextHeaderFrom + i)).toStdString();
    // The sixth word comes from its own text id, so the six words are not one unbroken run of ids.
    header[5] = GetText(kTextHeaderLegend).toStdString();
    return header;
}

bool AskRowCount(qint16 prompt, qint16 title, const QString &proposed, const QString &routine, int &count) {
    try {
        // With no input box bound, the question counts as cancelled and nothing is reported.
        if (!inputAsker) return false;
        const std::optional<QString> answer = inputAsker(GetText(prompt), GetText(title), proposed);
        // A blank or whitespace-only answer is treated like Cancel, so it raises no error message.
        if (!answer || answer->trimmed().isEmpty()) return false;
        double value = 0;
        const NumberError error = textToDouble(*answer, value);
        // The throw leaves count untouched; the catch below reports the number error under the
        // caller's routine.
        if (error != NumberError::None) throw EditorError(numberErrorText(error).toStdString());
        // The value is clamped before it is rounded: 0.2 becomes 1 and 1000 becomes 256.
        count = int(roundHalfEven(std::clamp(value, 1.0, double(kMostClasses))));
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine);
        return false;
    }
}

bool AskTableName(QString &name) {
    // The dialog works on a copy, so a cancelled dialog or a rejected name leaves the caller's
    // name unchanged.
    QString chosen = name;
    // The dialog shows the colour tables of the folder first.
    if (!GetFileName(
            chosen, kFileDialogSave, GetText(kTextSaveAs), GetText(kTextColourTable) + QStringLiteral("|*.clr")))
        return false;
    // An empty name, or one holding * or ?, returns false without touching name.
    if (chosen.isEmpty() || chosen.contains(u'*') || chosen.contains(u'?')) return false;
    name = chosen;
    return true;
}

bool CloseAfterSaveQuestion(const QString &between, const QString &routine, const std::function<bool()> &save) {
    // The three text parts are joined with no spacing added, so between must carry its own. The
    // shared close question's verdict is returned as it is.
    return veldra::commands::CloseAfterQuestion({.text = GetText(kTextChanged) + between + GetText(kTextWishToSave),
                                                 .title = GetText(kTextExitTitle),
                                                 .routine = routine},
                                                save);
}

}  // namespace colour
