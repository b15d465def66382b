// How the main program shows a name that it did not choose (a file's, a
// folder's, a path, a name read from a list or a project) in a message
// box, an error report, a request's answer or the status line: as the
// engine shows it (engine/common/shown_name.h), its control characters as
// visible escapes and every other character as it is, so that the name is
// one token on one line there too. The same for a text of another unit
// that may hold such a name (a reason the engine or the system gave): it
// is one line.
//
//     ErrorMessage(WithReason(ShownName(path), error), routine);
#pragma once

#include <QString>

// The name with every control character shown as its escape ("\r", "\x1B",
// "\u009B"), through the engine's rule over its UTF-8 bytes. Showing a
// shown name again changes nothing.
QString ShownName(const QString &name);

// A shown name (ShownName's result) shortened in its middle to at most
// `length` characters, "\u2026" in the gap: an escape, and a character of
// two UTF-16 units, stays whole on either side or goes whole.
QString ShortenedShownName(const QString &shown, qsizetype length);
