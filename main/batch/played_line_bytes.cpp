#include "played_line_bytes.h"

#include "core/batch_state.h"
#include "core/program_libraries.h"

#include <algorithm>

bool BatchLineReadAsLatin1 = false;

QByteArray PlayedParameterBytes(const QString &parameters) {
    const bool latin1 =
        BatchMode == kBatchPlaying && BatchLineReadAsLatin1 &&
        std::all_of(parameters.cbegin(), parameters.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 ? parameters.toLatin1() : LibraryBytes(parameters);
}
