// Module Language: text lookup in the interface language (English, French or
// Spanish) and the yes/no letters.
//
// Captions, prompts and messages are fetched from the string table by their
// English text id through GetText, which adds the language offset of the
// running program. Yes/no values are stored as "Y" and "N" and shown as the
// language's letters (texts 8870 and 8871).
//
// Failures: GetText throws LanguageError when the text is not in the table
// for the current language or when id + offset leaves the 16-bit range. It
// reports nothing itself; the caller's own handling reports it (as a rule
// through the error reporter with the caller's routine label).
#pragma once

#include "core/seam.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <stdexcept>

// The language offset of the whole main program: 0 English, 10000 French,
// 20000 Spanish. The parameter defaults set it to 0; afterwards only
// SetLanguageOffset writes it.
extern qint16 LanguageOffset;

// Text ids used by this module.
constexpr qint16 kTextYes = 8870;  // the language's yes letter
constexpr qint16 kTextNo = 8871;   // the language's no letter

// Offsets of the language blocks.
constexpr qint16 kOffsetEnglish = 0;
constexpr qint16 kOffsetFrench = 10000;
constexpr qint16 kOffsetSpanish = 20000;

// A text that the string table cannot give: absent in the language of the
// current offset, or an id whose sum with the offset overflows 16 bits.
class LanguageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of entry id + LanguageOffset, unchanged (access-key "&" and
// leading or trailing blanks kept). Throws LanguageError (see above).
QString GetText(qint16 id);

// Sets LanguageOffset from the language preference: the whole name
// upper-cased (not trimmed) "FRENCH" gives 10000, "SPANISH" 20000, anything
// else (empty included) 0. The preference value is passed in by the caller
// (the settings store owns LangName), so this module does not depend on it.
void SetLanguageOffset(const QString &LangName);

// The stored form ("Y" or "N") of a yes/no answer typed or chosen by the
// user: "Y" when its first character upper-cased is "Y" or the language's yes
// letter, else "N" (an empty answer gives "N"). May throw LanguageError
// (through GetText).
QString YesNoToLetter(const QString &answer);

// The shown form of a stored yes/no value: text 8870 when its first
// character upper-cased is "Y", else text 8871. May throw LanguageError.
QString LetterToYesNo(const QString &letter);

// The names a language preference (LangName) and the Options Language
// command store a language by, in the order of their offsets: "English",
// "French", "Spanish".
QStringList StoredLanguageNames();

// A stored language name (one of the three, in any letter case) as the
// interface language names that language (texts 3566 to 3568: "Français"
// in French); any other text as it is. Never throws: a name the table
// lacks stays English.
QString ShownLanguageName(const QString &stored);

// The stored name ("English", "French" or "Spanish") of a language named
// in any of the three interface languages, in any letter case ("anglais",
// "Inglés", "FRENCH"); any other text as it is. Never throws.
QString StoredLanguageName(const QString &shown);

// A menu caption as the user reads it in a sentence or a tooltip: without
// the access-key marker ("&Image" reads "Image"); a doubled marker is one
// "&".
QString WithoutAccessKey(const QString &caption);

// Where the routines of this module that trap their own failures (the
// command-name lists and translations) report them: a message and the label
// of the reporting routine ("Language.LoadFunctionNames"). The program points
// it at its error reporter at start-up; until then failures go to the Qt
// warning log (also while the seam holds an empty function).
using LanguageFailureReporter = std::function<void(const QString &message, const QString &label)>;
inline Seam<LanguageFailureReporter> languageFailureReporter;
void ReportLanguageFailure(const QString &message, const QString &label);
