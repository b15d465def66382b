/*
 * Words a text in the interface language by matching it whole against a list of English forms.
 * patternOf turns each form into an anchored regular expression with one lazy group per "%n".
 * placesOf records which place each group fills. WordedInLanguage tries the forms in order,
 * recursing into places marked nested, and filled puts the values into the translated text.
 */
#include "core/worded_forms.h"

#include "core/text_fallback.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QRegularExpression &placeMark() {
    // One digit only, so "%12" reads as place 1 followed by a literal 2.
    static const QRegularExpression mark(QStringLiteral("%(\\d)"));
    return mark;
}

// The pattern that matches a form whole: its text with each "%n" a group.
QRegularExpression patternOf(const QString &form) {
    QString pattern = QStringLiteral("^");
    qsizetype from = 0;
    auto places = placeMark().globalMatch(form);
    while (places.hasNext()) {
        const QRegularExpressionMatch m = places.next();
        // The literal text between marks is escaped and each place becomes a lazy group, so "the
        // file %1 is empty" matches "the file a.img is empty" with group 1 "a.img".
        pattern += QRegularExpression::escape(form.mid(from, m.capturedStart() - from)) + QStringLiteral("(.*?)");
        from = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(form.mid(from)) + u'$';
    // With this option a dot also matches a line break, so a value that holds one still matches.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// The place numbers of a form in the order they stand in its text.
QList<int> placesOf(const QString &form) {
    QList<int> places;
    auto matches = placeMark().globalMatch(form);
    while (matches.hasNext()) places << matches.next().captured(1).toInt();
    return places;
}

// `text` with each "%n" replaced by values[n - 1], in one pass: a value
// that holds "%2" stays as it is.
QString filled(const QString &text, const QStringList &values) {
    QString result;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == u'%' && k + 1 < text.size() && text[k + 1].isDigit()) {
            const qsizetype n = text[k + 1].digitValue();
            // A digit with no value, such as "%0" or a place past the end of the list, stays in
            // the text as written.
            if (n >= 1 && n <= values.size()) {
                result += values[n - 1];
                ++k;
                continue;
            }
        }
        result += text[k];
    }
    return result;
}

}  // namespace

QString WordedInLanguage(const QString &text, std::span<const WordedForm> forms, QString (*shown)(const QString &)) {
    const auto asShown = [shown](const QString &value) { return shown ? shown(value) : value; };
    for (const WordedForm &form : forms) {
        const QString english = QString::fromUtf8(form.english);
        const QRegularExpressionMatch match = patternOf(english).match(text);
        if (!match.hasMatch()) continue;
        const QList<int> places = placesOf(english);
        QStringList values(places.size());
        for (qsizetype k = 0; k < places.size(); ++k) {
            const QString value = match.captured(int(k) + 1);
            // The list is sized by the count of places and indexed by place number less one, so a
            // form's places run from 1 up to that count.
            values[places[k] - 1] =
                (form.nested & Nested(places[k])) != 0 ? WordedInLanguage(value, forms, shown) : asShown(value);
        }
        return filled(GetTextOr(form.textId, form.english), values);
    }
    return asShown(text);
}
