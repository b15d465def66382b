#include "display/legend_range.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "display/mvd_dll.h"

#include <QCoreApplication>

#include <exception>

namespace {

constexpr qint16 kTextMaxBelowMin = 8226;
constexpr qint16 kTextMinAboveMax = 8227;
constexpr qint16 kTextEmptyRange = 8228;

// The value of a limit whose whole text is a number within single range.
bool limitValue(const QString &text, float &value) { return textToSingle(text, value) == NumberError::None; }

bool refuse(qint16 textId) {
    ShowMessage(QCoreApplication::applicationName(), GetText(textId), MessageIcon::None);
    return false;
}

}  // namespace

bool LegendMaxMinOK() {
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
        return refuse(kTextEmptyRange);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Legend.LegendMaxMinOK"));
        RefreshStatusBar();
        return false;
    }
}
