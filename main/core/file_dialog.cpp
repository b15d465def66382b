#include "core/file_dialog.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/parameters.h"
#include "core/text_fallback.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The patterns of a filter in the Qt form: "(*.clr *.CLR)".
QString patternsOf(const QString &filter) { return filter.mid(filter.lastIndexOf(u'(')); }

// The types that the program's filters name, by their English description,
// with the text that shows them. "Statisticss" is how the shared filter
// spelled its statistics before the spelling was mended; a filter stored
// then in the settings still reads so.
struct FileTypeText {
    const char *english;
    qint16 textId;
    const char *mended = nullptr;  // the English text, where it differs
};
constexpr FileTypeText kFileTypeTexts[] = {
    {"Image", 9070},
    {"Color table", 9071},
    {"Map", 9072},
    {"Bitmap", 9073},
    {"Statistics", 9074},
    {"Statisticss", 9074, "Statistics"},
    {"Batch", 9075},
    {"Header Files", 9076},
    {"All Files", 9077},
    {"List", 9078},
};

// A description as the interface language words it: a type of the table
// in the language's words, any other as it is.
QString shownDescription(const QString &description) {
    for (const FileTypeText &type : kFileTypeTexts)
        if (description == QLatin1String(type.english))
            return GetTextOr(type.textId, type.mended ? type.mended : type.english);
    return description;
}

}  // namespace

QStringList FileDialogFilters(const QString &filterText) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filterText.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
            if (!patterns.contains(pattern)) patterns << pattern;
            const QString upper = pattern.toUpper();
            if (!patterns.contains(upper)) patterns << upper;
        }
        filters << shownDescription(description.trimmed()) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

bool GetFileName(QString &path, int action, const QString &title, const QString &ownFilter) {
    // While a request is served no one chooses: the dialog counts as
    // cancelled.
    if (ServingRequest()) return false;
    QString drive, directory, name, extension;
    ParseFileName(path, drive, directory, name, extension);
    if (extension.isEmpty()) extension = QStringLiteral(".*");

    FileDialogRequest request;
    request.action = action;
    request.title = title;
    request.fileName = u'*' + extension;
    if (!directory.isEmpty()) {
        // The directory without its closing separator; the root stays "/".
        const QString withoutLast = directory.size() > 1 ? directory.left(directory.size() - 1) : directory;
        request.initialDirectory = LocalPath(drive + withoutLast);
    }
    // The caller's own types first; a shared filter of the same patterns
    // is not offered twice.
    request.filters = FileDialogFilters(ownFilter);
    for (const QString &shared : FileDialogFilters(FileTypeFilter))
        if (std::none_of(request.filters.cbegin(), request.filters.cend(), [&](const QString &own) {
                return patternsOf(own) == patternsOf(shared);
            }))
            request.filters << shared;

    const FileChooser &chooser = *fileChooser;
    if (!chooser) {
        ErrorMessage(QStringLiteral("No file dialog available"), QStringLiteral("Routines.GetFileName"));
        return false;
    }
    const std::optional<QString> chosen = chooser(request);
    if (!chosen) return false;
    path = *chosen;
    return true;
}
