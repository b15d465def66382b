/*
 * Reads comma-separated data tables and draws map labels from them. GraphLabelRow ties the helpers
 * together: GetNumberOfDataFields checks that the header has fields, and GetDataFieldNumber finds
 * the wanted column. Then the first field of each later line is looked up through the
 * FeatureCenterQuery, and that column's value is drawn centred there. IsRowHeader and
 * NormalizeField serve the field pickers, while DataGraphScale and GraphColor serve graph axes and
 * curves.
 */
#include "core/data_table.h"

#include "core/error_reporter.h"
#include "core/numbers.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace {

constexpr qint16 kTextNoFieldNames = 8200;   // "No data field names in file "
constexpr qint16 kTextFieldNotFound = 8201;  // "Data field not found in file"
const QString kComma = QStringLiteral(",");
const QString kProgramTitle = QStringLiteral("veldra51");

bool isNumber(const QString &text) {
    double value = 0;
    return textToDouble(text, value) == NumberError::None;
}

// Colours of the standard 16-colour palette used by the curves.
struct CurveColour {
    int red, green, blue;
};
// Twelve entries; GraphColor maps curve n to entry n - 1, so the array's size sets the valid
// range.
constexpr CurveColour kCurveColours[] = {
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 0},
    {128, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 0},
};

// The feature name of a table line: trimmed, one leading and one trailing
// double quote removed, letter case kept.
QString featureName(const QString &field) {
    // Unlike NormalizeField, letter case is kept, and trimmed() strips tabs and other whitespace
    // where NormalizeField strips only spaces.
    QString name = field.trimmed();
    if (name.startsWith(u'"')) name.remove(0, 1);
    if (name.endsWith(u'"')) name.chop(1);
    return name;
}

// Shows the wait cursor for as long as it lives; the qGuiApp checks let it run without a GUI
// application.
class BusyPointer {
public:
    BusyPointer() {
        if (qGuiApp) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyPointer() {
        if (qGuiApp) QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

}  // namespace

QString NormalizeField(const QString &text) {
    if (text.isEmpty()) return text;
    QString normal = text.toUpper();
    // Only spaces are trimmed, not tabs; for example ' "ab" ' becomes AB.
    qsizetype begin = 0, end = normal.size();
    while (begin < end && normal[begin] == u' ') ++begin;
    while (end > begin && normal[end - 1] == u' ') --end;
    normal = normal.mid(begin, end - begin);
    if (normal.startsWith(u'"')) normal.remove(0, 1);
    if (normal.endsWith(u'"')) normal.chop(1);
    return normal;
}

bool IsRowHeader(const QString &line) {
    QString rest = line;
    // The first field, the feature-name column, is skipped, so a line with a single field leaves
    // rest empty and gives false.
    ParseString(rest, kComma);
    while (!rest.isEmpty())
        if (!isNumber(ParseString(rest, kComma))) return true;
    return false;
}

qint16 GetNumberOfDataFields(const QString &path) {
    TextFileIn file;
    if (!FileOpen(path, file)) return 0;
    QString line;
    // A first line that reached end of file without a line break is reported as input past the
    // end.
    if (!file.readLine(line) || !file.lastLineEnded()) {
        ErrorMessage(QStringLiteral("Input past end of file"), QStringLiteral("Data.GetNumberOfDataFields"));
        return 0;
    }
    // Counts commas, so commas inside quotes also split: a,"b,c" gives 3.
    const qsizetype fields = line.count(u',') + 1;
    if (fields > 32767) {
        ErrorMessage(numberErrorText(NumberError::Overflow), QStringLiteral("Data.GetNumberOfDataFields"));
        return 0;
    }
    return qint16(fields);
}

qint16 GetDataFieldNumber(const QString &path, const QString &field, qint16 count) {
    TextFileIn file;
    if (!FileOpen(path, file)) return 0;
    QString line;
    file.readLine(line);
    qint16 candidate = 0;
    double number = 0;
    // A numeric field n is column n + 1, counted after the feature column; for example "2" gives
    // 3. An overflow in that rounding is reported.
    if (textToDouble(field, number) == NumberError::None &&
        roundToInteger16(number + 1, candidate) != NumberError::None) {
        ErrorMessage(numberErrorText(NumberError::Overflow), QStringLiteral("Data.GetDataFieldNumber"));
        return 0;
    }
    const QString wanted = field.toUpper();
    for (qint16 i = 1; i <= count; ++i)
        if (NormalizeField(ParseString(line, kComma)) == wanted) candidate = i;
    // Out-of-range numeric candidates give 0: "-1" gives 0, and a number equal to count gives
    // count + 1.
    if (candidate > count || candidate < 1) return 0;
    return candidate;
}

void GraphLabelRow(const QString &mapFile, QPainter &picture, const QString &dataFile, const QString &field,
                   const FeatureCenterQuery &featureCenter) {
    const qint16 fields = GetNumberOfDataFields(dataFile);
    if (fields == 0) {
        ShowMessage(kProgramTitle,
                    GetTextOr(kTextNoFieldNames, "No data field names in file ") + ShownName(dataFile),
                    MessageIcon::None);
        return;
    }
    const qint16 column = GetDataFieldNumber(dataFile, field, fields);
    if (column == 0) {
        ShowMessage(kProgramTitle,
                    ShownName(field) + u' ' + GetTextOr(kTextFieldNotFound, "Data field not found in file") +
                        ShownName(dataFile),
                    MessageIcon::None);
        return;
    }
    BusyPointer busy;
    TextFileIn file;
    if (!file.open(dataFile)) {
        ErrorMessage(file.errorString(), QStringLiteral("Data.GraphLabelRow"));
        return;
    }
    const QFontMetricsF metrics(picture.font(), picture.device());
    QString line;
    // Skips the header line.
    file.readLine(line);
    while (file.readLine(line)) {
        QString rest = line;
        const QString name = featureName(ParseString(rest, kComma));
        // rest has lost the first field, so table column `column` is token column - 1 of it.
        const QString label = GetToken(rest, kComma, column - 1);
        double x = 0, y = 0;
        // Features the map lacks, or a missing query, are skipped without a message.
        if (!featureCenter || !featureCenter(mapFile, name, x, y)) continue;
        const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
        const QPointF topLeft(x - size.width() / 2, y - size.height() / 2);
        picture.drawText(QRectF(topLeft, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
        // Events are handled after each label so the window keeps responding through long tables.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
}

double DataGraphScale(float x) {
    // Written as !(x > 0) so that NaN is also rejected.
    if (!(x > 0)) {
        ErrorMessage(QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Data.DataGraphScale"));
        return 0;
    }
    // For example, x = 250: log10 is about 2.40, which rounds to 2, giving 10^1 = 10; x = 1 gives
    // 10^-1 = 0.1.
    const double r = roundHalfEven(std::log10(double(x)));
    return std::pow(10.0, r - 1);
}

QColor GraphColor(int curve) {
    if (curve < 1 || curve > int(std::size(kCurveColours))) return QColor(0, 0, 0);
    const CurveColour &c = kCurveColours[curve - 1];
    return QColor(c.red, c.green, c.blue);
}
