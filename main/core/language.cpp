/*
 * Looks up interface texts by adding LanguageOffset to an id, and builds yes/no letters and
 * language names from those texts. SetLanguageOffset writes the offset and hands it to
 * UseToolkitTexts, so toolkit texts change language with it; every later GetText reads the new
 * block. Language names are matched through the entries starting at 3566 in each language block,
 * read straight from the string table, so those conversions never throw.
 */
#include "core/language.h"

#include "core/string_table.h"
#include "core/toolkit_texts.h"

#include <QDebug>

#include <limits>
#include <utility>

qint16 LanguageOffset = kOffsetEnglish;

QString GetText(qint16 id) {
    // The sum is taken in int so that an overflow is seen before narrowing: id 20000 with the
    // Spanish offset 20000 gives 40000, above 32767, and throws.
    const int full = int(id) + int(LanguageOffset);
    if (full > std::numeric_limits<qint16>::max() || full < std::numeric_limits<qint16>::min())
        throw LanguageError(
            QStringLiteral("Overflow: text id %1 with language offset %2").arg(id).arg(LanguageOffset).toStdString());
    std::optional<QString> text = string_table::find(full);
    if (!text) throw LanguageError(QStringLiteral("Text %1 is not in the string table").arg(full).toStdString());
    return *std::move(text);
}

void SetLanguageOffset(const QString &LangName) {
    const QString name = LangName.toUpper();
    if (name == QLatin1String("FRENCH"))
        LanguageOffset = kOffsetFrench;
    else if (name == QLatin1String("SPANISH"))
        LanguageOffset = kOffsetSpanish;
    else
        LanguageOffset = kOffsetEnglish;
    UseToolkitTexts(LanguageOffset);
}

namespace {

// The first character of a text upper-cased, or an empty text.
QString firstUpper(const QString &text) { return text.left(1).toUpper(); }

}  // namespace

QString YesNoToLetter(const QString &answer) {
    const QString first = firstUpper(answer);
    const QString yes = firstUpper(GetText(kTextYes));
    // "Y" is accepted in every language, so stored letters and English answers stay yes. The
    // isEmpty test keeps an empty answer from matching a yes text whose first character is empty.
    if (first == QLatin1String("Y") || (!first.isEmpty() && first == yes)) return QStringLiteral("Y");
    return QStringLiteral("N");
}

QString LetterToYesNo(const QString &letter) {
    if (firstUpper(letter) == QLatin1String("Y")) return GetText(kTextYes);
    return GetText(kTextNo);
}

namespace {

constexpr qint16 kTextFirstLanguageName = 3566;  // "English", then "French" and "Spanish"

}  // namespace

QStringList StoredLanguageNames() {
    return {QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("Spanish")};
}

QString ShownLanguageName(const QString &stored) {
    const QStringList names = StoredLanguageNames();
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (stored.compare(names[k], Qt::CaseInsensitive) != 0) continue;
        // A missing translation falls back to the stored English name, so the lookup's exception
        // never leaves this function.
        try {
            return GetText(qint16(kTextFirstLanguageName + k));
        } catch (const LanguageError &) {
            return names[k];
        }
    }
    return stored;
}

QString StoredLanguageName(const QString &shown) {
    const QStringList names = StoredLanguageNames();
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (shown.compare(names[k], Qt::CaseInsensitive) == 0) return names[k];
        // Each language block is tried, not only the current one, at the same entry kBlockStep
        // apart, so a name typed in any of the three languages is recognised.
        for (int language = 0; language < string_table::kLanguages; ++language) {
            const std::optional<QString> text =
                string_table::find(kTextFirstLanguageName + int(k) + language * string_table::kBlockStep);
            if (text && shown.compare(*text, Qt::CaseInsensitive) == 0) return names[k];
        }
    }
    return shown;
}

QString WithoutAccessKey(const QString &caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype k = 0; k < caption.size(); ++k) {
        // A lone "&" is dropped, a trailing one too, and "&&" yields one "&": "Save && &Exit"
        // reads "Save & Exit".
        if (caption.at(k) != u'&') {
            shown += caption.at(k);
        } else if (k + 1 < caption.size() && caption.at(k + 1) == u'&') {
            shown += u'&';
            ++k;
        }
    }
    return shown;
}

void ReportLanguageFailure(const QString &message, const QString &label) {
    // The seam is tested as a boolean, so one holding an empty function falls through to the
    // warning log.
    if (languageFailureReporter)
        languageFailureReporter(message, label);
    else
        qWarning().noquote() << label << message;
}
