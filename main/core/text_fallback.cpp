/*
 * GetText's text, or the given English wording when GetText throws LanguageError.
 */
#include "core/text_fallback.h"

#include "core/language.h"

QString GetTextOr(qint16 id, const char *english) {
    try {
        return GetText(id);
    } catch (const LanguageError &) {
        return QString::fromUtf8(english);
    }
}
