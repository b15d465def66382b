/*
 * Converts between the six font values and their slash-separated description, and maps one font
 * name to the family drawn on this system. FontFromText reads with 1-based positions: the name
 * before the first "/", the size before the next, then flag words in any order, each ending in
 * "/". The overload without a list takes the installed families from QFontDatabase. FontToText
 * writes the six parts in a fixed order, each followed by "/", a form FontFromText reads back.
 */
#include "core/fonts.h"

#include "core/numbers.h"

#include <QFontDatabase>

namespace {

constexpr qint16 kDefaultSize = 8;

// 1-based position of "/" at or after `start`, or 0.
int slashFrom(const QString &text, int start) {
    // indexOf takes a 0-based start, hence start - 1, and found + 1 turns the hit back into a
    // position: "Arial/8/" searched from 1 finds index 5 and returns 6.
    const qsizetype found = text.indexOf(u'/', start - 1);
    return found < 0 ? 0 : int(found + 1);
}

}  // namespace

QString FontFamilyOnThisSystem(const QString &name) {
    return name == u"MS Sans Serif" ? QStringLiteral("DejaVu Sans") : name;
}

void FontFromText(const QString &text, QString &name, qint16 &size, bool &strikeThru, bool &underline, bool &italic,
                  bool &bold, const QStringList &families) {
    const QString firstFamily = families.value(0);
    auto fallBack = [&] {
        name = firstFamily;
        size = kDefaultSize;
    };
    // Only the name and size fall back; the four flags keep whatever the caller passed in.
    if (text.isEmpty()) return fallBack();

    int scan = 1;
    const int firstSlash = slashFrom(text, 1);
    // A position of 2 or more means a non-empty name stands before the slash; a leading "/" (1) or
    // no slash at all (0) gives the first family, and the scan stays at 1.
    if (firstSlash >= 2) {
        const QString candidate = FontFamilyOnThisSystem(text.left(firstSlash - 1));
        name = families.contains(candidate, Qt::CaseSensitive) ? candidate : firstFamily;
        scan = firstSlash + 1;
    } else {
        name = firstFamily;
    }

    const int sizeEnd = slashFrom(text, scan);
    // For "Arial/12/Bold/": scan 7, sizeEnd 9, so the size part is "12". An empty part ("Arial//")
    // makes sizeEnd equal scan and gives 8.
    if (sizeEnd > scan) {
        qint16 parsed = 0;
        // A size that fails replaces even a name already found with the first family.
        if (roundToInteger16(leadingNumber(text.mid(scan - 1, sizeEnd - scan)), parsed) != NumberError::None)
            return fallBack();
        size = parsed;
        scan = sizeEnd + 1;
    } else {
        size = kDefaultSize;
    }

    // A word is read only once its "/" is found, so a last word without one is ignored; unknown
    // words, empty ones included, are skipped.
    for (int end = slashFrom(text, scan); end > 0; end = slashFrom(text, scan)) {
        const QString word = text.mid(scan - 1, end - scan);
        if (word == u"Bold")
            bold = true;
        else if (word == u"NoBold")
            bold = false;
        else if (word == u"Italic")
            italic = true;
        else if (word == u"NoItalic")
            italic = false;
        else if (word == u"StrikeThru")
            strikeThru = true;
        else if (word == u"NoStrikeThru")
            strikeThru = false;
        else if (word == u"Underline")
            underline = true;
        else if (word == u"NoUnderline")
            underline = false;
        scan = end + 1;
    }
}

void FontFromText(const QString &text, QString &name, qint16 &size, bool &strikeThru, bool &underline, bool &italic,
                  bool &bold) {
    FontFromText(text, name, size, strikeThru, underline, italic, bold, QFontDatabase::families());
}

QString FontToText(const QString &name, qint16 size, bool strikeThru, bool underline, bool italic, bool bold) {
    const QStringList parts = {
        name,
        QString::number(size),
        strikeThru ? QStringLiteral("StrikeThru") : QStringLiteral("NoStrikeThru"),
        underline ? QStringLiteral("Underline") : QStringLiteral("NoUnderline"),
        italic ? QStringLiteral("Italic") : QStringLiteral("NoItalic"),
        bold ? QStringLiteral("Bold") : QStringLiteral("NoBold"),
    };
    return parts.join(u'/') + u'/';
}
