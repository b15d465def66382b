#include "core/preferences.h"

#include "core/error_reporter.h"
#include "core/numbers.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QStringList>
#include <QtDebug>

#include <limits>
#include <variant>

PreferencesRecord Preferences;

namespace {

constexpr qint16 kTextDefaulted = 9156;  // "%1 is not a whole number from %2 to %3; its default %4 is used"

// The width of the project window: 2000 twips at 15 twips per pixel, but at
// least 180 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr qint16 kProjectWidth = qint16(2000 / kTwipsPerPixel < 180 ? 180 : 2000 / kTwipsPerPixel);

// Statistics tables open with the desktop's program for their type.
constexpr const char *kStatsApplication = "xdg-open";

using Field = std::variant<QString PreferencesRecord::*, qint16 PreferencesRecord::*>;

struct PreferenceEntry {
    const char *key;
    Field field;
    const char *defaultValue;  // for whole numbers the decimal numeral
    // A whole number below this is not read.
    qint16 least = std::numeric_limits<qint16>::min();
    // A stored value that is not read counts as the default, and the log
    // says so; otherwise the field stays as it was, and a report says so.
    bool defaultWhenUnread = false;
};

// In the order in which the preferences are read.
const PreferenceEntry kPreferenceTable[] = {
    {"SubWinWidth", &PreferencesRecord::SubWinWidth, "250"},
    {"SubWinHeight", &PreferencesRecord::SubWinHeight, "250"},
    {"SubWinMaximize", &PreferencesRecord::SubWinMaximize, "N"},
    {"SubWinX1", &PreferencesRecord::SubWinX1, "0"},
    {"SubWinY1", &PreferencesRecord::SubWinY1, "0"},
    {"SubWinX2", &PreferencesRecord::SubWinX2, "0"},
    {"SubWinY2", &PreferencesRecord::SubWinY2, "0"},
    {"PersistentViewActions", &PreferencesRecord::PersistentViewActions, "Y"},
    {"DistributeViewAction", &PreferencesRecord::DistributeViewAction, "Y"},
    {"CheckLUTRangeValidity", &PreferencesRecord::CheckLUTRangeValidity, "Y"},
    {"ShowLegends", &PreferencesRecord::ShowLegends, "Y"},
    {"ShowStatusBar", &PreferencesRecord::ShowStatusBar, "Y"},
    {"ShowButtonBar", &PreferencesRecord::ShowButtonBar, "Y"},
    {"ShowSplashScreen", &PreferencesRecord::ShowSplashScreen, "Y"},
    {"OpenStatsAppl", &PreferencesRecord::OpenStatsAppl, "Y"},
    {"StatsApplication", &PreferencesRecord::StatsApplication, kStatsApplication},
    {"AllwaysSaveParameters", &PreferencesRecord::AllwaysSaveParameters, "N"},
    {"ShowToolIcons", &PreferencesRecord::ShowToolIcons, "Y"},
    {"ShowToolProcess", &PreferencesRecord::ShowToolProcess, "Y"},
    {"PrjWidth", &PreferencesRecord::PrjWidth, nullptr},
    {"PrjSettings", &PreferencesRecord::PrjSettings, "N"},
    {"ComPolling", &PreferencesRecord::ComPolling, "N"},
    {"ComInput", &PreferencesRecord::ComInput, ""},
    {"ComOutput", &PreferencesRecord::ComOutput, ""},
    {"ComInterval", &PreferencesRecord::ComInterval, "1000"},
    // A request that waits for a file another program holds, or for a
    // program busy with a user's command, is answered "1" with the reason
    // after this many seconds, so that the requests after it are served.
    // It is read while requests may be served: a value that cannot be read
    // must not stop them with a box that waits for a person.
    {"ComHoldWait", &PreferencesRecord::ComHoldWait, "60", 0, true},
    {"LangName", &PreferencesRecord::LangName, "English"},
};

QString fieldText(const PreferencesRecord &record, const Field &field) {
    if (const auto text = std::get_if<QString PreferencesRecord::*>(&field)) return record.**text;
    return QString::number(record.*std::get<qint16 PreferencesRecord::*>(field));
}

NumberError setField(PreferencesRecord &record, const Field &field, const QString &text,
                     qint16 least = std::numeric_limits<qint16>::min()) {
    if (const auto member = std::get_if<QString PreferencesRecord::*>(&field)) {
        record.**member = text;
        return NumberError::None;
    }
    qint16 value = 0;
    const NumberError error = textToInteger16(text, value);
    if (error != NumberError::None) return error;
    if (value < least) return NumberError::Overflow;
    record.*std::get<qint16 PreferencesRecord::*>(field) = value;
    return NumberError::None;
}

QString defaultText(const PreferenceEntry &entry) {
    return entry.defaultValue ? QString::fromLatin1(entry.defaultValue) : QString::number(kProjectWidth);
}

}  // namespace

void InitPreferences(PreferencesRecord &record) {
    for (const PreferenceEntry &entry : kPreferenceTable) setField(record, entry.field, defaultText(entry));
}

bool RequestModeSet(const PreferencesRecord &record) {
    return !record.ComInput.isEmpty() && record.ComPolling == QLatin1String("Y") && !record.ComOutput.isEmpty();
}

void ReportUnreadSettings(const QString &report, const QString &routine) {
    if (RequestModeSet(Preferences))
        qWarning().noquote() << routine + u':' << OneLineEach(report);
    else
        ErrorMessage(report, routine);
}

void LoadPreferences() {
    const QString routine = QStringLiteral("Params.LoadPreferences");
    QStringList unreadable;
    QStringList defaulted;
    {
        const auto store = OpenSettingsStore();
        for (const PreferenceEntry &entry : kPreferenceTable) {
            const QString key = QLatin1StringView(entry.key);
            const QString stored = ReadSetting(*store, kParametersSection, key, fieldText(Preferences, entry.field));
            const NumberError error = setField(Preferences, entry.field, stored, entry.least);
            if (error == NumberError::None) continue;
            const QString reason =
                numberErrorText(error) + QStringLiteral(": ") + key + QStringLiteral(" = '") + stored + u'\'';
            if (!entry.defaultWhenUnread) {
                unreadable << reason;
                continue;
            }
            setField(Preferences, entry.field, defaultText(entry));
            defaulted << GetTextOr(kTextDefaulted, "%1 is not a whole number from %2 to %3; its default %4 is used")
                             .arg(reason,
                                  QString::number(entry.least),
                                  QString::number(std::numeric_limits<qint16>::max()),
                                  defaultText(entry));
        }
    }
    for (const QString &line : defaulted) qWarning().noquote() << routine + u':' << OneLine(line);
    if (!unreadable.isEmpty()) ReportUnreadSettings(unreadable.join(NewLine()), routine);
}

void SavePreferences() {
    const auto store = OpenSettingsStore();
    for (const PreferenceEntry &entry : kPreferenceTable)
        WriteSetting(*store, kParametersSection, QLatin1StringView(entry.key), fieldText(Preferences, entry.field));
    FinishSettingsWrite(*store, QStringLiteral("Params.SavePreferences"));
}

std::optional<std::variant<QString *, qint16 *>> PreferenceField(PreferencesRecord &record, const QString &key) {
    for (const PreferenceEntry &entry : kPreferenceTable) {
        if (key != QLatin1StringView(entry.key)) continue;
        if (const auto text = std::get_if<QString PreferencesRecord::*>(&entry.field)) return &(record.**text);
        return &(record.*std::get<qint16 PreferencesRecord::*>(entry.field));
    }
    return std::nullopt;
}

void CopyPreferences(const PreferencesRecord &source, PreferencesRecord &target) { target = source; }
