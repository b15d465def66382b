// A QString from a literal of the test's source, which is UTF-8; latin1()
// for a literal that spells Latin-1 bytes on purpose.
#pragma once

#include <QString>

inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }
inline QString latin1(const char *bytes) { return QString::fromLatin1(bytes); }
