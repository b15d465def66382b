// The per-user settings store: named text values by section, kept in an INI
// file of organisation and application "veldra51" (under XDG_CONFIG_HOME,
// normally ~/.config/veldra51/veldra51.ini). Section "Parameters" holds the
// parameter variables and the preferences; each placed dialog window has a
// section of its own with "Left" and "Top" (pixels). Every value is text;
// numbers use "." as decimal mark. A missing key gives the default; nothing
// is ever deleted.
//
// Also here: the yes/no helpers for the "Y"/"N" texts in which every yes/no
// setting is stored.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>

#include <memory>

inline const QString kParametersSection = QStringLiteral("Parameters");

// A handle on the store; values written through it reach the file when it is
// destroyed.
std::unique_ptr<QSettings> OpenSettingsStore();

// The text stored under section/key, or `defaultValue` when there is none.
QString ReadSetting(QSettings &store, const QString &section, const QString &key, const QString &defaultValue);
void WriteSetting(QSettings &store, const QString &section, const QString &key, const QString &value);

// Writes what `store` holds to its file. A store that cannot be written (a
// file or folder that may not be written, a full disk) is reported once with
// `label`; later failures stay quiet until a write succeeds again, so one
// shutdown or one dialog gives one report, not one per key.
void FinishSettingsWrite(QSettings &store, const QString &label);

// Stores `value` under `key` in "Parameters".
void SaveParameter(const QString &key, const QString &value);

// Where a dialog window goes when it opens: the "Left" and "Top" stored in
// the window's section (its current place when none is stored), a negative
// coordinate raised to 0, moved back left and up when it would pass the
// screen's right or bottom edge (a window larger than the screen thus ends at
// a negative place), and centred on the screen when it ends at exactly 0, 0.
// `window` is the window's current frame, `screen` the screen's size, both in
// pixels. An unreadable stored value keeps the current coordinate and is
// reported ("Params.LoadFormSettings"). The icon is the window's own affair.
QPoint LoadFormSettings(const QString &formName, const QRect &window, const QSize &screen);
// Stores a window's left and top under "Left" and "Top" of its section.
void SaveFormSettings(const QString &formName, const QPoint &position);

// Ticks the check box exactly when `text` is "Y". Works on any check box with
// setCheckState (QCheckBox), so the store needs no widgets.
template <class CheckBox>
void SetCheckFromYN(CheckBox &checkBox, const QString &text) {
    checkBox.setCheckState(text == QStringLiteral("Y") ? Qt::Checked : Qt::Unchecked);
}

// "N" for a clear check box, "Y" for a ticked or greyed one.
template <class CheckBox>
QString GetYNFromCheck(const CheckBox &checkBox) {
    return checkBox.checkState() == Qt::Unchecked ? QStringLiteral("N") : QStringLiteral("Y");
}

// True exactly for "Y" (case matters).
bool IsYes(const QString &text);
// "Y" for true, "N" for false.
QString YNFromBool(bool flag);
