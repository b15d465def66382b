// What the main window's status-bar panels show: the mouse position and what
// lies under it, the selected features with their values, the prompts of
// the mouse tools, and the status line's message. The panels themselves
// belong to the main window, which installs a StatusPanels sink; these
// routines only decide the texts, and hand the sink each made one line
// (core/shown_name.h, OneLine): a name a caller put in raw can neither
// break nor reorder the status line. A name is shown by the caller, with
// ShownName, so that it never reads as another's escape.
#pragma once

#include "core/seam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Keys of the panels.
inline const QString kPanelScreen = QStringLiteral("screen");
inline const QString kPanelGeo = QStringLiteral("geo");
inline const QString kPanelImage = QStringLiteral("image");
inline const QString kPanelValue = QStringLiteral("value");
inline const QString kPanelBatch = QStringLiteral("batch");
inline const QString kPanelNotify = QStringLiteral("notify");
// The status line's message: while it has a text it stands in place of the
// panels above, so that the whole bar holds it.
inline const QString kPanelMessage = QStringLiteral("message");

struct StatusPanels {
    std::function<void(const QString &key, const QString &text)> setText;
    std::function<void(const QString &key, bool visible)> setVisible;
};

// The panels in use; the main window binds its own while it lives.
inline Seam<StatusPanels> statusPanels;

// The display engine's answers about a point of a window (whole pixels);
// each gives false when the point has no such answer.
struct PointQueries {
    std::function<bool(int x, int y, double &latitude, double &longitude)> latLong;
    std::function<bool(int x, int y, int &column, int &row)> imageCoords;
    std::function<bool(int x, int y, double &value)> imageValue;
};

// Fills "screen" with x and y, then, by window type ("Map", "Image",
// "Bitmap", "Idrisi", "Erdas", compared exactly), "geo" (longitude, then
// latitude), "image" (column, row) and "value"; a panel whose query answers
// nothing is emptied, and panels the window type does not reach keep their
// text. A point outside 16 bits is reported ("Status.StatusCoordinates").
void StatusCoordinates(float x, float y, const QString &windowType, const PointQueries &queries);

// "notify" := the comma-separated names of `selection` (shown as
// core/shown_name.h shows names) joined by " ,", each
// followed by "=" and its value for every entry of `names` equal to it in
// upper case when count > 0 (values with "." whatever the locale); text 8812
// "(none)" for an empty selection.
void StatusFeature(const QString &selection, const QStringList &names, const QList<float> &values, qint16 count);

// The text of StatusFeature, without touching the panels.
QString StatusFeatureText(const QString &selection, const QStringList &names, const QList<float> &values, qint16 count);

void SetNotify(const QString &text);
void ClearNotify();

// Empties "screen", "image", "geo", "value" and "notify"; hides "batch"
// unless a batch is recording, playing or being debugged. The message stays.
void ClearStatusPanels();

// The status line's messages, each set and cleared by what it tells of:
// why a command the user started is refused (set at the refusal, cleared
// when the running command ends), what a wait for a held file waits for
// (for as long as the wait is told), that the main window's close waits
// (from the moment it is put off until it is carried out or refused) and
// why the request mode serves no request (from its refusal until the mode
// starts again or is switched off). A window that starts or the mouse over
// the windows' area does not take them away, as it does the notify panel.
// Of several set, the closing text shows (the program is about to end, and
// it says what it waits for), then the waiting text (the one the user can
// act on), then the busy text, then the request mode's.
enum class StatusMessage { Busy, Waiting, Closing, Requests };

// Sets (or with an empty text clears) one message; "message" shows the one
// in force, empty when there is none.
void SetStatusMessage(StatusMessage kind, const QString &text);

// The text of one message, and the one "message" shows.
QString StatusMessageText(StatusMessage kind);
QString StatusMessageText();
