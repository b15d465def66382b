/*
 * Fills a played command's variables from its parameter text's fields and rebuilds the text from
 * the values they took; a failed conversion becomes one reported error.
 */
#include "commands/parameter_values.h"

#include "core/error_reporter.h"
#include "core/tokenizer.h"

#include <stdexcept>
#include <variant>

namespace veldra::commands {

namespace {
void assign(const ParamRef &ref, const QString &field) {
    QString error;
    if (!assignFromField(ref, field, &error)) throw std::runtime_error(error.toStdString());
}
}  // namespace

QString ReadParameterValues(QString list, int n, const ParamSlots &values) {
    try {
        QString text;
        // n is clamped to 0 to 8; with 0 nothing is read and any text is dropped.
        const int count = qBound(0, n, int(values.size()));
        for (int i = 0; i < count; ++i) {
            const ParamRef &ref = values[std::size_t(i)];
            const QString field = list.isEmpty() ? QString() : ParseString(list, QStringLiteral(",")).trimmed();
            assign(ref, field);
            if (i > 0) text += QLatin1Char(',');
            text += paramText(ref);
        }
        const QString rest = list.trimmed();
        // For "a, b, c, d" with n 2 and text variables, the result is "a,b,c, d" and the second
        // variable becomes "b, c, d", while the returned text keeps the plain "b".
        if (count > 0 && !rest.isEmpty()) {
            if (!text.endsWith(QLatin1Char(','))) text += QLatin1Char(',');
            text += rest;
            // A multi-value row (the list of Build List, a coordinate list)
            // keeps every value, so that a debugged line shows and returns them.
            if (QString *const *last = std::get_if<QString *>(&values[std::size_t(count - 1)]))
                **last += QStringLiteral(", ") + rest;
        }
        return text;
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(kReadValuesRoutine));
        return QString();
    }
}

}  // namespace veldra::commands
