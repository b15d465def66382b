/*
 * Holds the code lists of image types and projections that the header editor and its export show,
 * and turns header numbers into text and box text back into numbers. Code lookups scan the lists
 * in order, while KeepsStoredValues asks the engine's per-type defaults instead of the lists.
 * Reals go through FormatNumber with one fixed pattern and a decimal mark the caller picks, so one
 * routine serves both locale-bound boxes and a "." export.
 */
#include "projects/header_fields.h"

#include "core/number_format.h"

#include "image/image_types.h"

#include <cmath>

namespace {

// EntryTextOf stops at the first entry with a matching code, so each code may appear only once
// here.
constexpr HeaderCodeEntry kImageTypes[] = {
    {0, "0, Generic"},
    {1, "1, KOVI NDVI"},
    {6, "6, ZEMP NDVI"},
    {10, "10, NIMBRA Cutoff"},
    {11, "11, NIMBRA Recode"},
    {12, "12, NIMBRA NDVI"},
    {13, "13, NIMBRA KOVI"},
    {14, "14, New NASA NDVI"},
    {100, "100, Generic Diff"},
    {101, "101, KOVI NDVI Diff"},
    {106, "106, ZEMP NDVI Diff"},
    {110, "110, NIMBRA Cutoff Diff"},
    {111, "111, NIMBRA Recode Diff"},
    {112, "112, NIMBRA NDVI Diff"},
    {113, "113, NIMBRA KOVI Diff"},
    {114, "114, New NASA NDVI Diff"},
    {200, "200, user-defined"},
    {216, "216, 16-bit user-defined"},
};

constexpr HeaderCodeEntry kProjections[] = {
    {0, "0, None"},
    {2, "2, Hammer Aitoff"},
    {3, "3, Geographic"},
    {4, "4, Lambert Conic"},
    {5, "5, Meteosat"},
    {6, "6, Lambert Azimuthal"},
    {8, "8, Albers Equal-Area Conic"},
    {9, "9, Goodes Homolosine"},
};

const QString kRealPattern = QStringLiteral("#########0.0#########");

}  // namespace

std::span<const HeaderCodeEntry> ImageTypeEntries() { return kImageTypes; }
std::span<const HeaderCodeEntry> ProjectionEntries() { return kProjections; }

// A code missing from the list, such as image type 7, gives the empty text.
QString EntryTextOf(std::span<const HeaderCodeEntry> entries, qint16 code) {
    for (const HeaderCodeEntry &entry : entries)
        if (entry.code == code) return QString::fromLatin1(entry.text);
    return {};
}

bool UsesParallels(qint16 projection) { return projection == 4 || projection == 8; }

bool IsListedUserType(qint16 type) { return type == 200 || type == 216; }

bool KeepsStoredValues(qint16 type) {
    // The defaults row counts only when its own type is the one asked for; a row for another type
    // counts as not keeping values.
    const engine::ImageTypeDefaults &row = engine::image_type_defaults(type);
    return row.type == type && row.keeps_calibration;
}

QString HeaderIntegerText(qint16 value) { return QString::number(value); }

QString HeaderRealText(double value, QChar decimalPoint) {
    // NaN and the infinities skip the pattern and come out as QString::number writes them.
    if (!std::isfinite(value)) return QString::number(value);
    return FormatNumber(value, kRealPattern, decimalPoint);
}

std::optional<double> HeaderBoxNumber(const QString &text, const QLocale &locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok) return std::nullopt;
    return value;
}
