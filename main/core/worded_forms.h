// Texts that another unit words in English (the engine's write, the display
// library) shown in the interface language. Each unit's texts come in a few
// forms, English with "%1", "%2"... where a name, a number or the system's
// words stand; a text of one of the forms is worded by the form's text in
// the interface language, the values in it kept. A text of no form (the
// system's own words for an error, a form a table does not know yet) stays
// as it is.
//
//     constexpr WordedForm kForms[] = {{"the file %1 is empty", 9001}};
//     WordedInLanguage("the file a.img is empty", kForms)  // in French: "le fichier a.img est vide"
#pragma once

#include <QString>
#include <QtGlobal>

#include <span>

// The places of a form whose values are texts of the forms in turn (worded
// too): a bit for each place, Nested(1, 4) for "%1" and "%4".
constexpr unsigned Nested(int place) { return 1u << place; }
template <class... Places>
constexpr unsigned Nested(int place, Places... others) {
    return Nested(place) | Nested(others...);
}

// One form: its English text, the text id that words it, and its places
// whose values are worded too (Nested), 0 for none.
struct WordedForm {
    const char *english;
    qint16 textId;
    unsigned nested = 0;
};

// `text` in the interface language when it is one of `forms` (matched
// whole; the first form that matches), each value in it as `shown` gives it
// (the names shown as names, say); any other text as `shown` gives it.
// Never throws: a form the string table lacks stays English.
QString WordedInLanguage(const QString &text, std::span<const WordedForm> forms,
                         QString (*shown)(const QString &) = nullptr);
