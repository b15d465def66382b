/*
 * Fills the keyed status panels from pointer positions, feature selections and notify texts. Every
 * write goes through setPanel to the one installed sink; with no sink nothing changes. Position
 * answers come from the installed StatusQueries: a query that is not set counts as no answer, and
 * its panel is emptied. SetStatusPanelSink and SetStatusQueries swap the globals and return the
 * old value, so a caller can restore it.
 */
#include "app/status.h"

#include "app/error_reporter.h"
#include "app/language.h"
#include "app/numbers.h"
#include "app/tokenizer.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The single panel sink shared by every routine here; nullptr means output is dropped.
StatusPanelSink *gSink = nullptr;
StatusQueries gQueries;

void setPanel(const QString &key, const QString &text) {
    if (gSink != nullptr) gSink->SetPanelText(key, text);
}

// "###0.00" and "##0.00": two decimals, at least one integer digit.
QString fixed2(float value) { return QString::number(double(value), 'f', 2); }

// A coordinate rounded down to a whole pixel, within the 16-bit range.
bool toPixel(float value, qint16 &pixel) {
    // floor rounds toward negative infinity, so -0.5 becomes -1, not 0. NaN and infinities fail
    // the isfinite test. The range is checked before the cast: 32767.9 gives 32767, while 32768.0
    // is rejected.
    const double down = std::floor(double(value));
    if (!std::isfinite(down) || down < std::numeric_limits<qint16>::min() ||
        down > std::numeric_limits<qint16>::max())
        return false;
    pixel = static_cast<qint16>(down);
    return true;
}

// Exact, case-sensitive comparison against each listed type.
bool isOneOf(const QString &type, std::initializer_list<const char *> types) {
    for (const char *t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

}  // namespace

StatusPanelSink *SetStatusPanelSink(StatusPanelSink *sink) { return std::exchange(gSink, sink); }

StatusQueries SetStatusQueries(StatusQueries queries) {
    return std::exchange(gQueries, std::move(queries));
}

void StatusCoordinates(float x, float y, const QString &windowType) {
    // "screen" is written before the range check, so it shows even a point that then overflows.
    setPanel(QStringLiteral("screen"), singleToText(x) + QStringLiteral(", ") + singleToText(y));
    qint16 px = 0;
    qint16 py = 0;
    // On overflow the geo, image and value panels keep their previous texts.
    if (!toPixel(x, px) || !toPixel(y, py)) {
        ErrorMessage(QStringLiteral("Overflow"), QStringLiteral("Status.StatusCoordinates"));
        return;
    }
    // Longitude comes before latitude, two decimals each, as in "12.50, 47.25".
    if (isOneOf(windowType, {"Map", "Image", "Bitmap", "Idrisi", "Erdas"})) {
        float latitude = 0;
        float longitude = 0;
        // A missing query counts as 0, which empties the panel.
        const int found = gQueries.GetImageLatLong ? gQueries.GetImageLatLong(px, py, latitude, longitude) : 0;
        setPanel(QStringLiteral("geo"),
                 found != 0 ? fixed2(longitude) + QStringLiteral(", ") + fixed2(latitude) : QString());
    }
    if (isOneOf(windowType, {"Bitmap", "Image", "Idrisi", "Erdas"})) {
        qint16 column = 0;
        qint16 row = 0;
        const int found = gQueries.GetImageCoords ? gQueries.GetImageCoords(px, py, column, row) : 0;
        setPanel(QStringLiteral("image"), found != 0 ? QString::number(column) + QStringLiteral(", ") +
                                                           QString::number(row)
                                                     : QString());
    }
    if (windowType == QLatin1String("Image")) {
        float value = 0;
        const int found = gQueries.GetImageValue ? gQueries.GetImageValue(px, py, value) : 0;
        setPanel(QStringLiteral("value"), found != 0 ? fixed2(value) : QString());
    }
}

void StatusFeature(const QString &selection, const QStringList &names, const QList<float> &values,
                   qint16 count) {
    try {
        if (selection.isEmpty()) {
            setPanel(QStringLiteral("notify"), GetText(kTextNoSelection));
            return;
        }
        QString rest = selection;
        QString shown;
        bool first = true;
        // Entries beyond the shorter of names and values are ignored.
        const qsizetype pairs = std::min(names.size(), values.size());
        while (!rest.isEmpty()) {
            // ParseString removes the field it returns from rest, so the loop ends once rest is
            // used up.
            const QString name = ParseString(rest, QStringLiteral(","));
            // The separator is " ,", so names A and B give "A ,B".
            if (!first) shown += QStringLiteral(" ,");
            first = false;
            shown += name;
            // With count at 0 or below, only the names are shown.
            if (count <= 0) continue;
            const QString upper = name.toUpper();
            // Every matching entry is appended, so a name listed twice gives "A=1=2".
            for (qsizetype i = 0; i < pairs; ++i)
                if (names[i].toUpper() == upper) shown += u'=' + singleToText(values[i]);
        }
        setPanel(QStringLiteral("notify"), shown);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Status.StatusFeature"));
    }
}

void SetNotify(const QString &text) { setPanel(QStringLiteral("notify"), text); }

void ClearNotify() { setPanel(QStringLiteral("notify"), QString()); }

void SetBatchPanelText(const QString &text) {
    setPanel(QStringLiteral("batch"), text);
    if (gSink != nullptr) gSink->SetPanelVisible(QStringLiteral("batch"), !text.isEmpty());
}

void ClearStatusPanels() {
    // "batch" and "notify" are left out here; the two calls below empty them.
    for (const char *key : {"screen", "image", "geo", "value"}) setPanel(QString::fromLatin1(key), QString());
    SetBatchPanelText(QString());
    ClearNotify();
}
