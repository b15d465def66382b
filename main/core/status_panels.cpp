/*
 * Decides the status-bar panels' texts and passes each through setPanel, which makes it one line
 * and hands it to the bound sink, dropping it when none is set. The four status messages sit in
 * file-level strings reached through messageOf; SetStatusMessage changes one and repaints
 * "message" only when the text in force changes. StatusCoordinates fills panels in steps that stop
 * by window type.
 */
#include "core/status_panels.h"
#include "core/shown_name.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/text_fallback.h"
#include "core/tokenizer.h"

#include <cmath>

namespace {

constexpr qint16 kTextNone = 8812;  // "(none)"

QString busyMessage;
QString waitingMessage;
QString closingMessage;
QString requestsMessage;

// Closing, and any value outside the four named kinds, falls through to closingMessage, so the
// returned reference always points at one of the four file-level strings.
QString &messageOf(StatusMessage kind) {
    switch (kind) {
        case StatusMessage::Busy:
            return busyMessage;
        case StatusMessage::Waiting:
            return waitingMessage;
        case StatusMessage::Requests:
            return requestsMessage;
        case StatusMessage::Closing:
            break;
    }
    return closingMessage;
}

void setPanel(const QString &key, const QString &text) {
    const StatusPanels &panels = *statusPanels;
    // Whatever a caller put in the text, it is one line on the status line.
    if (panels.setText) panels.setText(key, OneLine(text));
}

// An exact, case-sensitive match against each name: "map" fails where "Map" passes.
bool isOneOf(const QString &type, std::initializer_list<const char *> types) {
    for (const char *t : types)
        if (type == QLatin1StringView(t)) return true;
    return false;
}

}  // namespace

void StatusCoordinates(float x, float y, const QString &windowType, const PointQueries &queries) {
    setPanel(kPanelScreen, singleToText(x) + QStringLiteral(", ") + singleToText(y));
    qint16 px = 0, py = 0;
    const bool needsPoint = isOneOf(windowType, {"Map", "Image", "Bitmap", "Idrisi", "Erdas"});
    if (!needsPoint) return;
    // Flooring first makes the pixel the one the point lies in: 12.7 gives 12 and -0.3 gives -1. A
    // failure here reports and leaves geo, image and value with their old text.
    if (roundToInteger16(std::floor(double(x)), px) != NumberError::None ||
        roundToInteger16(std::floor(double(y)), py) != NumberError::None) {
        ErrorMessage(numberErrorText(NumberError::Overflow), QStringLiteral("Status.StatusCoordinates"));
        return;
    }
    double latitude = 0, longitude = 0;
    if (queries.latLong && queries.latLong(px, py, latitude, longitude))
        setPanel(kPanelGeo,
                 FormatNumber(longitude, QStringLiteral("###0.00")) + QStringLiteral(", ") +
                     FormatNumber(latitude, QStringLiteral("##0.00")));
    else
        setPanel(kPanelGeo, QString());

    // A Map window stops after geo; only the raster types go on.
    if (!isOneOf(windowType, {"Bitmap", "Image", "Idrisi", "Erdas"})) return;
    int column = 0, row = 0;
    if (queries.imageCoords && queries.imageCoords(px, py, column, row))
        setPanel(kPanelImage,
                 FormatNumber(column, QStringLiteral("#####0")) + QStringLiteral(", ") +
                     FormatNumber(row, QStringLiteral("#####0")));
    else
        setPanel(kPanelImage, QString());

    // Only an Image window reaches the value panel.
    if (windowType != QStringLiteral("Image")) return;
    double value = 0;
    if (queries.imageValue && queries.imageValue(px, py, value))
        setPanel(kPanelValue, FormatNumber(value, QStringLiteral("##0.00")));
    else
        setPanel(kPanelValue, QString());
}

// Taking the names off a copy of selection leaves the caller's text whole. With selection "a,b",
// names {"A"}, values {2.5} and count 1, the text is "a=2.5 ,b"; every matching entry appends its
// own "=value", and an entry past the end of values gives 0.
QString StatusFeatureText(const QString &selection, const QStringList &names, const QList<float> &values,
                          qint16 count) {
    if (selection.isEmpty()) return GetTextOr(kTextNone, "(none)");
    QString text;
    QString rest = selection;
    bool first = true;
    const QString comma = QStringLiteral(",");
    while (first || !rest.isEmpty()) {
        const QString name = ParseString(rest, comma);
        if (!first) text += QStringLiteral(" ,");
        first = false;
        // A feature's name is its map's author's choice.
        text += ShownName(name);
        // With count 0 or below, the names are listed bare.
        if (count <= 0) continue;
        const QString upper = name.toUpper();
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].toUpper() == upper) text += u'=' + singleToText(values.value(i));
    }
    return text;
}

void StatusFeature(const QString &selection, const QStringList &names, const QList<float> &values, qint16 count) {
    setPanel(kPanelNotify, StatusFeatureText(selection, names, values, count));
}

void SetNotify(const QString &text) { setPanel(kPanelNotify, text); }

void ClearNotify() { setPanel(kPanelNotify, QString()); }

void ClearStatusPanels() {
    for (const QString &key : {kPanelScreen, kPanelImage, kPanelGeo, kPanelValue}) setPanel(key, QString());
    // The batch panel tells the batch state for as long as a batch records,
    // plays or is debugged; a window's activation or a mouse move does not
    // take it away.
    const bool batchGoesOn = BatchMode == kBatchRecording || BatchMode == kBatchPlaying || BatchMode == kBatchDebugging;
    // Outside a batch the panel is both emptied and hidden.
    if (!batchGoesOn) {
        setPanel(kPanelBatch, QString());
        const StatusPanels &panels = *statusPanels;
        if (panels.setVisible) panels.setVisible(kPanelBatch, false);
    }
    setPanel(kPanelNotify, QString());
}

// Comparing the text in force before and after keeps a lower-ranked change off the bar: setting
// Busy while Closing has text leaves "message" untouched, and clearing Closing then shows the next
// one set.
void SetStatusMessage(StatusMessage kind, const QString &text) {
    const QString before = StatusMessageText();
    messageOf(kind) = text;
    const QString shown = StatusMessageText();
    if (shown != before) setPanel(kPanelMessage, shown);
}

QString StatusMessageText(StatusMessage kind) { return messageOf(kind); }

// The first non-empty text in the ranked order wins; when all are empty the empty text empties the
// panel.
QString StatusMessageText() {
    for (const StatusMessage kind :
         {StatusMessage::Closing, StatusMessage::Waiting, StatusMessage::Busy, StatusMessage::Requests})
        if (!messageOf(kind).isEmpty()) return messageOf(kind);
    return QString();
}
