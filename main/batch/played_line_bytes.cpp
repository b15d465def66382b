/*
 * Hands a played line's parameter text on as Latin-1 bytes only while a play runs a line read as
 * Latin-1 and every character fits one byte; otherwise as LibraryBytes.
 */
#include "played_line_bytes.h"

#include "core/batch_state.h"
#include "core/program_libraries.h"

#include <algorithm>

bool BatchLineReadAsLatin1 = false;

bool PlayedLineIsLatin1(const QString &parameters) {
    // A single character above U+00FF sends the whole text as LibraryBytes; empty text passes
    // all_of.
    return BatchMode == kBatchPlaying && BatchLineReadAsLatin1 &&
           std::all_of(parameters.cbegin(), parameters.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QByteArray PlayedParameterBytes(const QString &parameters) {
    return PlayedLineIsLatin1(parameters) ? parameters.toLatin1() : LibraryBytes(parameters);
}
