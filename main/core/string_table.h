// The string table of the main program: every caption, prompt, message and
// command name, keyed by a 16-bit text id. One block per language, laid out
// alike: English at the id itself (1000 to 9999), French at id + 10000,
// Spanish at id + 20000. A text a language lacks is absent, never an empty
// text.
//
// The table is compiled in as the resource ":/strings.tsv", one line per
// English id: "id TAB English TAB French TAB Spanish". In a text field "\t",
// "\n", "\r" and "\\" stand for TAB, line feed, carriage return and a
// backslash; a field that is exactly "\-" marks a text the language lacks.
// Blank lines and lines beginning with "#" are ignored. Blanks inside a field
// are kept exactly (leading and trailing ones included).
//
// Code names a text id either as a literal in the call (GetText(8202)) or as
// a constant whose name begins with kText (kTextYes = 8870); a test checks
// that every id written either way is in the table.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace string_table {

constexpr int kLanguages = 3;      // English, French, Spanish
constexpr int kBlockStep = 10000;  // id offset between two language blocks
constexpr int kFirstId = 1000;     // lowest English id
constexpr int kLastId = 9999;      // highest English id

// One line of the table: the English id and the text of each language
// (std::nullopt where the language lacks it).
struct Row {
    int id = 0;
    std::optional<QString> text[kLanguages];
};

// What parsing a table text gives: its rows in file order and every problem
// found (bad line, bad id, duplicate id, missing English text, bad escape),
// each naming the line number.
struct Parsed {
    QList<Row> rows;
    QStringList problems;
};

// Parses a table text in the format above. Never throws; a line with a
// problem is reported and left out.
Parsed parse(const QByteArray &data);

// The compiled-in table, parsed once on first use.
const Parsed &builtIn();

// The text stored under a full id (English id + language offset), or
// std::nullopt when the table holds none.
std::optional<QString> find(int fullId);

}  // namespace string_table
