#include "display/legend_range.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "display/mvd_dll.h"

#include <QCoreApplication>

#include <exception>

namespace {

constexpr qint16 kTextMaxBelowMin = 8226;
constexpr qint16 kTextMinAboveMax = 8227;
constexpr qint16 kTextEmptyRangeInFile = 9200;  // "... as DataMin and DataMax of the legend file %3."
constexpr qint16 kTextEmptyRangeInRows = 9201;  // "... as "%3" and "%4"."
constexpr qint16 kPromptMin = 5035;             // "Min value (optional)"
constexpr qint16 kPromptMax = 5036;             // "Max value (optional)"

// The value of a limit whose whole text is a number within single range.
bool limitValue(const QString &text, float &value) { return textToSingle(text, value) == NumberError::None; }

bool refuse(const QString &text) {
    ShowMessage(QCoreApplication::applicationName(), text, MessageIcon::None);
    return false;
}

bool refuse(qint16 textId) { return refuse(GetText(textId)); }

// The refusal of an empty range: the range, and the fields to give it in.
QString emptyRangeText(const QString &legendFile) {
    const QString range = GetText(legendFile.isEmpty() ? kTextEmptyRangeInRows : kTextEmptyRangeInFile)
                              .arg(QString::number(DataValueMin), QString::number(DataValueMax));
    if (!legendFile.isEmpty()) return range.arg(ShownName(legendFile));
    return range.arg(GetText(kPromptMin), GetText(kPromptMax));
}

}  // namespace

bool LegendMaxMinOK(const QString &legendFile) {
    try {
        const float dataMax = DataValueMax;
        float limit = 0;
        if (limitValue(LegDataMax, limit)) {
            if (limit < DataValueMin) return refuse(kTextMaxBelowMin);
            DataValueMax = limit;
        }
        if (limitValue(LegDataMin, limit)) {
            if (limit > dataMax || limit > DataValueMax) return refuse(kTextMinAboveMax);
            DataValueMin = limit;
        }
        if (DataValueMax > DataValueMin) return true;
        return refuse(emptyRangeText(legendFile));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Legend.LegendMaxMinOK"));
        RefreshStatusBar();
        return false;
    }
}
