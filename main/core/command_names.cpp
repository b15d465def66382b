#include "core/command_names.h"

#include "core/language.h"
#include "core/string_table.h"

#include <exception>

// The vocabulary in list order. Each id is the English text id of a command
// name; the French and Spanish names are the same ids in their blocks. The
// last three name commands of the menus that came without a name of their
// own in the other languages.
const std::array<qint16, 180> kFunctionNameIds = {
    3006, 3007, 3008, 3009, 3011, 3012, 3013, 3014, 3016, 3017, 3018, 3019, 3026, 3027, 3028, 3029, 3031, 3032,
    3033, 3034, 3036, 3041, 3042, 3043, 3050, 3055, 3060, 3061, 3062, 3063, 3070, 3071, 3072, 3073, 3080, 3085,
    3105, 3110, 3115, 3120, 3125, 3206, 3207, 3208, 3209, 3211, 3212, 3221, 3222, 3223, 3224, 3231, 3232, 3233,
    3234, 3236, 3240, 3305, 3310, 3315, 3320, 3325, 3330, 3335, 3341, 3342, 3343, 3344, 3346, 3347, 3350, 3355,
    3360, 3361, 3362, 3363, 3405, 3410, 3415, 3420, 3425, 3431, 3432, 3433, 3441, 3442, 3443, 3451, 3452, 3453,
    3461, 3462, 3465, 3470, 3505, 3510, 3515, 3520, 3525, 3530, 3535, 3606, 3607, 3608, 3610, 3609, 3611, 3612,
    3613, 3614, 3616, 3617, 3618, 3626, 3627, 3628, 3629, 3631, 3632, 3633, 3634, 3636, 3641, 3642, 3643, 3645,
    3644, 3646, 3647, 3651, 3652, 3665, 3656, 3657, 3658, 3659, 3661, 3662, 3671, 3672, 3673, 3674, 3676, 3677,
    3678, 3679, 3681, 3682, 3686, 3687, 3688, 3689, 3691, 3692, 3693, 3694, 3695, 3705, 3710, 3715, 3720, 3725,
    3730, 3735, 5100, 5101, 5102, 5104, 5103, 5105, 5106, 5107, 5108, 5109, 5111, 5112, 5201, 9170, 9171, 9172,
};

QList<FunctionNameEntry> FunctionNamesEnglish;
QList<FunctionNameEntry> FunctionNamesTranslated;

namespace {

// The English text of an id, without the language offset.
QString englishText(qint16 id) {
    std::optional<QString> text = string_table::find(id);
    if (!text) throw LanguageError(QStringLiteral("Text %1 is not in the string table").arg(id).toStdString());
    return *std::move(text);
}

// id + LanguageOffset in 16-bit signed arithmetic; throws on overflow.
qint16 offsetId(qint16 id) {
    const int full = int(id) + int(LanguageOffset);
    if (full > 32767 || full < -32768)
        throw LanguageError(
            QStringLiteral("Overflow: text id %1 with language offset %2").arg(id).arg(LanguageOffset).toStdString());
    return qint16(full);
}

// A command whose name is not the English text of its vocabulary entry:
// the menu's "Process TORVA Image" is entry 3662, whose English text reads
// "Process TORVA Image Caption". The name shows as the entry's text in the
// interface language, and the entry's text, in any language, reads as the
// name.
struct NamedEntry {
    const char *name;
    qint16 id;
};
constexpr NamedEntry kNamedEntries[] = {{"Process TORVA Image", 3662}};

// The name of the command of vocabulary entry `id`: its English text, or
// the name of a NamedEntry.
std::optional<QString> commandNameOf(qint16 id) {
    for (const NamedEntry &entry : kNamedEntries)
        if (entry.id == id) return QString::fromLatin1(entry.name);
    return string_table::find(id);
}

void report(const std::exception &error, const char *routine) {
    ReportLanguageFailure(QString::fromStdString(error.what()), QString::fromLatin1(routine));
}

}  // namespace

void AddFunctionName(qint16 id) {
    FunctionNameEntry english{id, englishText(id)};
    const qint16 translatedId = offsetId(id);
    FunctionNameEntry translated{translatedId, GetText(id)};
    // Both lists grow together so that entry i stays the same command.
    FunctionNamesEnglish.append(std::move(english));
    FunctionNamesTranslated.append(std::move(translated));
}

void LoadFunctionNames() {
    FunctionNamesEnglish.clear();
    FunctionNamesTranslated.clear();
    try {
        for (qint16 id : kFunctionNameIds) AddFunctionName(id);
    } catch (const std::exception &error) {
        report(error, "Language.LoadFunctionNames");
    }
}

QString TranslateFunctionName(const QString &name) {
    QString result = LanguageOffset == 0 ? name : QString();
    try {
        const QString wanted = name.toUpper();
        for (const NamedEntry &entry : kNamedEntries)
            if (QString::fromLatin1(entry.name).toUpper() == wanted) return GetText(entry.id);
        for (const FunctionNameEntry &entry : std::as_const(FunctionNamesEnglish))
            if (entry.text.toUpper() == wanted) return GetText(entry.id);
        return name;
    } catch (const std::exception &error) {
        report(error, "Language.TranslateFunctionName");
    }
    return result;
}

QString TranslateFunctionNameFromAnyLanguage(const QString &name) {
    const QString wanted = name.toUpper();
    for (int lang = 0; lang < string_table::kLanguages; ++lang) {
        for (qint16 id : kFunctionNameIds) {
            const std::optional<QString> text = string_table::find(id + lang * string_table::kBlockStep);
            if (text && text->toUpper() == wanted) {
                if (const std::optional<QString> english = commandNameOf(id)) return *english;
            }
        }
    }
    return name;
}
