/*
 * Reads and writes per-user text settings through short-lived QSettings handles on one INI store,
 * addressing each value as section/key. Window placement reads Left and Top back as numbers,
 * rounds them to whole pixels and keeps the window on screen. Each writer writes its keys and ends
 * with FinishSettingsWrite, which syncs the store and reports a store that cannot be written.
 */
#include "core/settings_store.h"

#include "core/error_reporter.h"
#include "core/numbers.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QStringList>

namespace {

constexpr qint16 kTextNotWritten = 9155;  // "The settings could not be written to %1"

const QString kOrganisation = QStringLiteral("veldra51");
const QString kApplication = QStringLiteral("veldra51");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

// QSettings takes the slash as its group separator, so the key lands under its own section of the
// INI file.
QString fullKey(const QString &section, const QString &key) { return section + u'/' + key; }

// One stored coordinate: the stored number rounded to whole pixels, or the
// current one when nothing (or nothing readable) is stored.
int readCoordinate(QSettings &store, const QString &formName, const QString &key, int current) {
    // The current coordinate goes in as the default text, so a missing key parses back to the
    // value the window already has.
    const QString text = ReadSetting(store, formName, key, QString::number(current));
    double value = 0;
    NumberError error = textToDouble(text, value);
    qint16 pixels = 0;
    // A readable number that cannot be rounded into a 16-bit pixel count fails like unreadable
    // text and keeps the current coordinate.
    if (error == NumberError::None) error = roundToInteger16(value, pixels);
    if (error != NumberError::None) {
        ErrorMessage(
            numberErrorText(error) + QStringLiteral(": ") + formName + u'/' + key + QStringLiteral(" = ") + text,
            QStringLiteral("Params.LoadFormSettings"));
        return current;
    }
    return pixels;
}

}  // namespace

std::unique_ptr<QSettings> OpenSettingsStore() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
}

QString ReadSetting(QSettings &store, const QString &section, const QString &key, const QString &defaultValue) {
    const QVariant value = store.value(fullKey(section, key));
    if (!value.isValid()) return defaultValue;
    // A hand-edited value with unquoted commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

void WriteSetting(QSettings &store, const QString &section, const QString &key, const QString &value) {
    store.setValue(fullKey(section, key), value);
}

void FinishSettingsWrite(QSettings &store, const QString &label) {
    // There is one flag for every store and label in the run: after a reported failure, later ones
    // stay quiet until some sync succeeds.
    static bool failureReported = false;
    store.sync();
    // Any other status, a format error included, counts as written and lets the next failure be
    // reported.
    if (store.status() != QSettings::AccessError) {
        failureReported = false;
        return;
    }
    if (failureReported) return;
    failureReported = true;
    ErrorMessage(GetTextOr(kTextNotWritten, "The settings could not be written to %1").arg(ShownName(store.fileName())),
                 label);
}

void SaveParameter(const QString &key, const QString &value) {
    const auto store = OpenSettingsStore();
    WriteSetting(*store, kParametersSection, key, value);
    FinishSettingsWrite(*store, QStringLiteral("Params.SaveParameter"));
}

QPoint LoadFormSettings(const QString &formName, const QRect &window, const QSize &screen) {
    const auto store = OpenSettingsStore();
    int left = readCoordinate(*store, formName, kLeft, window.left());
    int top = readCoordinate(*store, formName, kTop, window.top());
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // Example: on a 1920x1080 screen, a 400x300 window stored at 1700, -20 has its top raised to
    // 0, and because 1700+400 passes 1920 its left becomes 1520, giving 1520, 0.
    if (left + window.width() > screen.width()) left = screen.width() - window.width();
    if (top + window.height() > screen.height()) top = screen.height() - window.height();
    // Centring also follows clamping that lands on 0, 0, as when both stored values are negative:
    // that same window then goes to 760, 390.
    if (left == 0 && top == 0) {
        top = (screen.height() - window.height()) / 2;
        left = (screen.width() - window.width()) / 2;
    }
    return {left, top};
}

void SaveFormSettings(const QString &formName, const QPoint &position) {
    const auto store = OpenSettingsStore();
    WriteSetting(*store, formName, kLeft, QString::number(position.x()));
    WriteSetting(*store, formName, kTop, QString::number(position.y()));
    FinishSettingsWrite(*store, QStringLiteral("Params.SaveFormSettings"));
}

bool IsYes(const QString &text) { return text == QStringLiteral("Y"); }

QString YNFromBool(bool flag) { return flag ? QStringLiteral("Y") : QStringLiteral("N"); }
