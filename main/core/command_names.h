// Module Language, command names: the two parallel lists of command names
// built at start-up and the translations between English command names and
// names in the interface language.
//
// The English name is a command's identity inside the program; the user sees
// and records it in the interface language. The vocabulary is the 180 text
// ids of kFunctionNameIds; their texts in the three languages come from the
// string table.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// One entry of a command-name list: a text id and its text.
struct FunctionNameEntry {
    qint16 id = 0;
    QString text;
};

// The command vocabulary, in list order (entry i of the lists is the command
// of kFunctionNameIds[i - 1]).
extern const std::array<qint16, 180> kFunctionNameIds;

// Entry i (from 0 here) of both lists is the same command.
// FunctionNamesEnglish: the English id and text, whatever the language.
// FunctionNamesTranslated: id + LanguageOffset at the time the lists were
// built and the text in that language.
extern QList<FunctionNameEntry> FunctionNamesEnglish;
extern QList<FunctionNameEntry> FunctionNamesTranslated;

// Builds both lists from the vocabulary in the current language. Called once
// at start-up after SetLanguageOffset. A failure is reported (routine
// "Language.LoadFunctionNames") and the lists keep the entries added so far.
void LoadFunctionNames();

// Appends one entry to each list: id with its English text, and
// id + LanguageOffset with its text. Throws LanguageError when a text is
// missing or the id overflows; no handling of its own.
void AddFunctionName(qint16 id);

// The name in the current interface language of an English command name
// (compared whole, ignoring letter case only), or name itself when the lists
// do not know it. "Process TORVA Image", whose vocabulary entry 3662 reads
// "Process TORVA Image Caption" in English, shows as that entry's text. On a failure (reported, routine
// "Language.TranslateFunctionName") gives name in English, else empty.
QString TranslateFunctionName(const QString &name);

// The English name of a command name in any of the three languages (compared
// whole, ignoring letter case only), or name itself when no language knows
// it; any language's text of entry 3662 reads "Process TORVA Image". For
// readers of batch and project files, which accept files written in any
// language. Never fails.
QString TranslateFunctionNameFromAnyLanguage(const QString &name);
