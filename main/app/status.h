// Module Status: the routines that fill the keyed panels of the main
// window's status bar.
//
// Panels are addressed by key: "screen", "image", "geo", "value", "batch"
// and "notify". The main window installs its status bar as the panel sink;
// without a sink the routines change nothing. The three position queries
// go to the display engine's current window; until the engine is bound they
// answer 0 (no geographic position, no image position, no value).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Where the panel texts go.
class StatusPanelSink {
public:
    virtual ~StatusPanelSink() = default;
    virtual void SetPanelText(const QString &key, const QString &text) = 0;
    virtual void SetPanelVisible(const QString &key, bool visible) = 0;
};

// Installs the sink (nullptr: none) and returns the one it replaces.
StatusPanelSink *SetStatusPanelSink(StatusPanelSink *sink);

// The display engine's answers for a point of its current window; each
// returns non-zero when it has an answer.
struct StatusQueries {
    std::function<int(qint16 x, qint16 y, float &latitude, float &longitude)> GetImageLatLong;
    std::function<int(qint16 x, qint16 y, qint16 &column, qint16 &row)> GetImageCoords;
    std::function<int(qint16 x, qint16 y, float &value)> GetImageValue;
};
// Installs the queries and returns the ones they replace.
StatusQueries SetStatusQueries(StatusQueries queries);

// Text id of the empty selection, "(none)".
constexpr qint16 kTextNoSelection = 8812;

// The pointer at (x, y) pixels over a display window of type `windowType`
// (compared exactly): "screen" always; "geo" for Map, Image, Bitmap, Idrisi
// and Erdas; "image" for Bitmap, Image, Idrisi and Erdas; "value" for Image.
// A point beyond the 16-bit range is reported with "Status.StatusCoordinates".
void StatusCoordinates(float x, float y, const QString &windowType);

// The selected features `selection` (comma-separated names) in "notify",
// each followed by "=" and its value for every entry of `names` equal to it
// (upper-cased) while `count` is greater than 0; "(none)" when empty.
void StatusFeature(const QString &selection, const QStringList &names, const QList<float> &values,
                   qint16 count);

void SetNotify(const QString &text);
void ClearNotify();

// Empties "screen", "image", "geo", "value" and "notify" and hides "batch"
// with an empty text.
void ClearStatusPanels();

// Sets the text of panel "batch" and shows it exactly when the text is not
// empty.
void SetBatchPanelText(const QString &text);
