// How the main program shows a name that it did not choose (a file's, a
// folder's, a path, a name read from a list or a project) in a message
// box, an error report, a caption, a request's answer or the status line:
// as the engine shows it (engine/common/shown_name.h), what acts on a line
// as visible escapes and the backslash as "\\", so that the name is one
// token on one line there too and never reads as another name.
//
// Two operations, of two names:
// - ShownName escapes a name, once, where it is put into a text.
// - OneLine makes a composed text one line (a reason the engine or the
//   system gave, the engine's pending error, a text that holds shown
//   names already): the same escapes, the backslash kept, so that a shown
//   name in it is never escaped twice.
// A sink that shows a whole text it did not compose (the status line, a
// caption, a box) makes it one line (OneLineEach); a window whose caption
// names a file takes the name itself (ShownCaption) and shows it there.
//
//     ErrorMessage(WithReason(ShownName(path), OneLine(error)), routine);
#pragma once

#include <QList>
#include <QString>

// The name with what acts on a line shown as its escape ("\r", "\x1B",
// "\u009B", "\xE2\x80\xAE") and each backslash as "\\", through the
// engine's rule over its UTF-8 bytes. Not to be applied twice.
QString ShownName(const QString &name);

// The text made one line by the engine's rule: the same escapes, every
// backslash kept. Applying it twice changes nothing.
QString OneLine(const QString &text);

// Each line of a text of several lines (a box's, a report's) made one line
// as OneLine makes it; the program's own line breaks (CR LF, as NewLine
// gives them; LF in a program's output) kept. What a sink of whole texts
// applies on its way out.
QString OneLineEach(const QString &text, const QString &lineBreak = QStringLiteral("\r\n"));

// The places (UTF-16 offsets, ascending, from 0 to the size) where a shown
// text may be cut, as the engine reads it (engine's shown_cuts): never
// inside an escape nor inside a character.
QList<qsizetype> ShownCuts(const QString &shown);

// A shown name (ShownName's result) shortened in its middle to at most
// `length` characters, "\u2026" in the gap, cut only at ShownCuts: an
// escape, and a character of two UTF-16 units, stays whole on either side
// or goes whole.
QString ShortenedShownName(const QString &shown, qsizetype length);

// A caption that names something: the program's `words` (its own, made
// one line) followed by the name, shown. The one way a window's caption
// takes a name, so that no caption shows one raw.
QString ShownCaption(const QString &words, const QString &name);
