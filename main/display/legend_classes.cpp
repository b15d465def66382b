/*
 * Builds the classes of the class table from the last data load. CreateColorTableFrom picks a
 * classification by the first word of LegType. Each classification sizes the table to N + 1
 * entries through sizeTable, sets the bounds of classes 1..N and fills entry N + 1 through
 * closingEntry. PopulateColorTable then colours the classes and PopulateLegendKey labels them.
 * Every entry is reached through entry(i), which is 1-based and throws on a bad index, so the
 * enclosing catch reports the failure under that routine's "Legend." name instead of indexing past
 * the table.
 */
#include "display/legend_classes.h"

#include "display/class_table.h"
#include "display/colour_schemes.h"
#include "display/legend_colours.h"
#include "display/mvd_dll.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/parameters.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

constexpr qint16 kTextMissing = 7700;
constexpr qint16 kTextTo = 7701;
constexpr qint16 kTextCategories255 = 8365;
constexpr qint16 kTextCategories100 = 8366;
constexpr qint16 kTextBadLegendType = 8367;
// The data's missing marker: unique values skip it, and the Missing closing entry takes it as both
// bounds.
constexpr float kMissing = -9999.0f;
constexpr int kMaxUniqueClasses = 255;

void warn(qint16 id) { ShowMessage(QApplication::applicationName(), GetText(id), MessageIcon::None); }

void report(const std::exception &e, const char *routine) {
    ErrorMessage(QString::fromUtf8(e.what()), QString::fromLatin1(routine));
}

// Entries count from 1; an index outside 1..size throws rather than reading past the vector.
engine::ColorTableEntry &entry(int i) {
    auto &entries = ClassTable().entries;
    if (i < 1 || i > int(entries.size())) throw std::runtime_error("Subscript out of range");
    return entries[std::size_t(i - 1)];
}

// Keeps the global count and the table's own count equal; the colouring and labelling steps that
// follow read the global.
void setCategories(int N) {
    NrOfCategories = qint16(N);
    ClassTable().NrOfCategories = qint16(N);
}

// The table becomes N + 1 empty entries.
void sizeTable(int N) {
    setCategories(N);
    // assign replaces every entry, so no bound, colour or label survives from an earlier
    // classification.
    ClassTable().entries.assign(std::size_t(N + 1), engine::ColorTableEntry{});
}

// The closing entry N + 1: Missing with missing data, else the rest of the
// range up to the data maximum.
void closingEntry(int N) {
    engine::ColorTableEntry &last = entry(N + 1);
    if (DataValueMissing) {
        last.From = last.To = kMissing;
        last.Legend = GetText(kTextMissing).toStdString();
    } else {
        // N is 0 only when a unique-values legend finds no value that is not missing; the closing
        // entry then spans the whole data range.
        last.From = N >= 1 ? entry(N).To : DataValueMin;
        last.To = DataValueMax;
    }
}

// N within 2..limit, else 10 with the message.
int checkedCategories(int limit, qint16 message) {
    int N = NrOfCategories;
    // For example, NrOfCategories 300 with limit 255, or 1 with any limit, becomes 10 and shows
    // the message.
    if (N < 2 || N > limit) {
        N = 10;
        warn(message);
    }
    return N;
}

// The text before the first blank, so "3 Percentiles" gives "3"; a text without a blank comes back
// whole.
QString firstWord(const QString &text) { return text.section(QLatin1Char(' '), 0, 0); }

}  // namespace

QString PlainNumberText(double value) {
    const QString digits = singleToText(float(value));
    // A number that is not negative takes a blank in the place a minus sign would take.
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

bool CreateEqualIntervalsLegend() {
    try {
        const int N = checkedCategories(255, kTextCategories255);
        sizeTable(N);
        // For example, min 0, max 100 and N 10 give w 10 and the classes 0-10, 10-20, ... 90-100.
        // Each bound adds w to the one before, so single-precision rounding accumulates along the
        // classes.
        const float w = (DataValueMax - DataValueMin) / float(N);
        DataValueInterval = w;
        entry(1).From = DataValueMin;
        entry(1).To = DataValueMin + w;
        for (int i = 2; i <= N; ++i) {
            entry(i).From = entry(i - 1).From + w;
            entry(i).To = entry(i - 1).To + w;
        }
        closingEntry(N);
        return true;
    } catch (const std::exception &e) {
        report(e, "Legend.CreateEqualIntervalsLegend");
        return false;
    }
}

bool CreateLogarithmicLegend() {
    try {
        const int N = checkedCategories(255, kTextCategories255);
        sizeTable(N);
        // The table is already sized when this throws; the report is made and false is returned.
        if (DataValueMin < 0 || DataValueMax <= 0) throw std::runtime_error("Invalid procedure call or argument");
        // A minimum of 0 starts the exponents at 0, while class 1 still starts at DataValueMin.
        // For example, min 1, max 1000 and N 3 give s = 1 and the classes 1-10, 10-100, 100-1000.
        const double a = DataValueMin != 0 ? std::log10(double(DataValueMin)) : 0;
        const double b = std::log10(double(DataValueMax));
        const double s = (b - a) / N;
        // The exponent is stepped in single precision, and each class starts at the previous
        // class's upper bound, so the classes join without gaps.
        float e = float(a + s);
        entry(1).From = DataValueMin;
        entry(1).To = float(std::pow(10.0, double(e)));
        for (int i = 2; i <= N; ++i) {
            e = float(e + s);
            entry(i).From = entry(i - 1).To;
            entry(i).To = float(std::pow(10.0, double(e)));
        }
        closingEntry(N);
        return true;
    } catch (const std::exception &e) {
        report(e, "Legend.CreateLogarithmicLegend");
        return false;
    }
}

bool CreateUniqueValuesLegend() {
    try {
        QList<float> distinct;
        for (float v : std::as_const(DataValues))
            if (v != kMissing) distinct.append(v);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // The table is not touched when there are too many values, because sizeTable comes later.
        if (distinct.size() > kMaxUniqueClasses) {
            ErrorMessage(QStringLiteral("The data hold %1 different values; a legend of unique values takes at "
                                        "most %2.")
                             .arg(distinct.size())
                             .arg(kMaxUniqueClasses),
                         QStringLiteral("Legend.CreateUniqueValuesLegend"));
            return false;
        }
        const int N = int(distinct.size());
        sizeTable(N);
        // Each class is one value (From = To). For example, the values 3, 1, 3, 7 give N = 3 and
        // the classes 1, 3 and 7.
        for (int k = 1; k <= N; ++k) entry(k).From = entry(k).To = distinct[k - 1];
        closingEntry(N);
        return true;
    } catch (const std::exception &e) {
        report(e, "Legend.CreateUniqueValuesLegend");
        return false;
    }
}

bool CreatePercentageLegend() {
    try {
        // Percentiles take the checked count, up to 100; quartiles always take 4.
        const int N = firstWord(LegType) == QLatin1String("3") ? checkedCategories(100, kTextCategories100) : 4;
        sizeTable(N);
        // The positions below assume the copy as SortArray orders it; missing values stay in the
        // copy but fall before f while DataValueMin lies above them.
        QList<float> s = DataValues;
        SortArray(s);
        // f and l: the first and last (1-based) positions within the range.
        qsizetype f = 0, l = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (f == 0 && s[i] >= DataValueMin) f = i + 1;
            if (s[i] <= DataValueMax) l = i + 1;
        }
        // m is the count of values within the range. For example, s = [-9999, 2, 4, 6, 8, 10] with
        // min 2 and max 10 gives f = 2, l = 6 and m = 5.
        const qsizetype m = f == 0 ? 0 : l - f + 1;
        if (m < 1) throw std::runtime_error("No data value lies within the legend's range");
        // Continuing that example with N = 4: d = 1, p runs 2, 3, 4, 5, 6, and the classes are
        // 2-4, 4-6, 6-8 and 8-10.
        const double d = double(m - 1) / N;
        auto at = [&s](float position) {
            // Positions are rounded half to even; a position outside the copy throws.
            const qsizetype index = qsizetype(roundHalfEven(position));
            if (index < 1 || index > s.size()) throw std::runtime_error("Subscript out of range");
            return s[index - 1];
        };
        // Positions count from the first value within the range.
        float p = float(f);
        for (int k = 1; k <= N; ++k) {
            entry(k).From = at(p);
            p = float(p + d);
            entry(k).To = at(p);
        }
        closingEntry(N);
        return true;
    } catch (const std::exception &e) {
        report(e, "Legend.CreatePercentageLegend");
        return false;
    }
}

void PopulateLegendKey() {
    try {
        const int N = NrOfCategories;
        const QString type = firstWord(LegType);
        const bool upper = IsUpperLegendRange(LegRange);
        const QString to = GetText(kTextTo);
        const QString pattern = NumberFormatFor(double(DataValueMax) - double(DataValueMin));
        auto patterned = [&pattern](float v) { return FormatNumber(v, pattern); };
        for (int i = 1; i <= N; ++i) {
            engine::ColorTableEntry &e = entry(i);
            QString label;
            if (type == QLatin1String("2")) {
                label = PlainNumberText(e.From);
            } else if (type == QLatin1String("3") || type == QLatin1String("4")) {
                // Example with N 4: percent(1) is " 25%". Class 2 is " 25%", the joining text,
                // then " 50%"; with an upper range it is "< 50%".
                auto percent = [N](int k) { return PlainNumberText(std::floor(k * 100.0 / N)) + QLatin1Char('%'); };
                label = upper ? QLatin1Char('<') + percent(i) : percent(i - 1) + to + percent(i);
            } else if (upper && i > 1) {
                // A zero bound is written as the plain number text, not through the pattern.
                label = QStringLiteral("< ") + (e.To == 0 ? PlainNumberText(e.To) : patterned(e.To));
            } else {
                label = (e.From == 0 ? PlainNumberText(e.From) : patterned(e.From)) + to + patterned(e.To);
            }
            e.Legend = label.toStdString();
        }
        // Without missing data, entry N + 1 keeps the empty label that sizeTable gave it.
        if (DataValueMissing) entry(N + 1).Legend = GetText(kTextMissing).toStdString();
    } catch (const std::exception &e) {
        report(e, "Legend.PopulateLegendKey");
    }
}

bool CreateColorTableFrom() {
    try {
        const QString type = firstWord(LegType);
        bool built = false;
        if (type == QLatin1String("1")) {
            built = CreateEqualIntervalsLegend();
        } else if (type == QLatin1String("2")) {
            built = CreateUniqueValuesLegend();
        } else if (type == QLatin1String("3") || type == QLatin1String("4")) {
            built = CreatePercentageLegend();
        } else if (type == QLatin1String("5")) {
            built = CreateLogarithmicLegend();
        } else {
            // An unknown type also resets the count, so the equal-interval step reads 10.
            warn(kTextBadLegendType);
            NrOfCategories = 10;
            built = CreateEqualIntervalsLegend();
        }
        // A failed classification has already been reported; nothing is coloured or labelled.
        if (!built) return false;
        // A colouring failure is reported, but the labels are still written and true is still
        // returned.
        try {
            PopulateColorTable(ClassTable(), NrOfCategories, ColourSchemeFromChoice(ClrScheme));
        } catch (const std::exception &e) {
            report(e, "Legend.PopulateColorTable");
        }
        PopulateLegendKey();
        return true;
    } catch (const std::exception &e) {
        report(e, "Legend.CreateColorTableFrom");
        return false;
    }
}

void CreateColorTableFromDefaults() {
    try {
        engine::ClassTable &table = ClassTable();
        // For example, min 0 and interval 20 give 0-20, 20-40, ... 80-100. These labels use the
        // literal " to " rather than text 7701, and the table gets no closing entry.
        if (DataValueInterval != 0) {
            static constexpr quint8 kColours[5][3] = {
                {127, 0, 0}, {192, 127, 0}, {255, 255, 0}, {127, 192, 0}, {0, 127, 0}};
            const QString pattern = NumberFormatFor(double(DataValueMax) - double(DataValueMin));
            table.entries.assign(5, engine::ColorTableEntry{});
            for (int k = 1; k <= 5; ++k) {
                engine::ColorTableEntry &e = table.entries[std::size_t(k - 1)];
                e.From = k == 1 ? DataValueMin : table.entries[std::size_t(k - 2)].To;
                e.To = e.From + DataValueInterval;
                e.Red = kColours[k - 1][0];
                e.Green = kColours[k - 1][1];
                e.Blue = kColours[k - 1][2];
                e.Legend = (FormatNumber(e.From, pattern) + QStringLiteral(" to ") + FormatNumber(e.To, pattern))
                               .toStdString();
            }
            setCategories(5);
        } else {
            // An interval of 0 gives one grey entry, both of whose bounds are the minimum.
            engine::ColorTableEntry e;
            e.From = e.To = DataValueMin;
            e.Red = e.Green = e.Blue = 127;
            e.Legend = singleToText(DataValueMin).toStdString();
            table.entries.assign(1, e);
            setCategories(1);
        }
    } catch (const std::exception &e) {
        report(e, "Legend.CreateColorTableFromDefaults");
    }
}
