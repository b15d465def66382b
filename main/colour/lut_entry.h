// One row of the calibrated colour-table editor as its entry dialog edits
// it: the four exchange values filled before the dialog opens and read back
// after a confirmed one (the program's binding of the editor's row-dialog
// seam does both), and the conversions between them and the dialog's four
// boxes. No widgets: the dialog (colour/form_lut_change.h)
// only shows the texts and calls AcceptLutEntry on OK.
#pragma once

#include "core/numbers.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace colour {

// The row handed over: its From and To values, its colour as red + 256 x
// green + 65536 x blue, and its legend text.
extern double LUTEntryFrom;
extern double LUTEntryTo;
extern qint32 LUTEntryColor;
extern QString LUTEntryLegend;

// A value as the From and To boxes show it: the ordinary decimal text with
// up to 15 significant digits, no leading blank, an exponent from 1E+15 up
// and below 1E-04 ("0.1", "-10", "1E+15", "1E-05"), `decimalPoint` as the
// decimal mark.
QString LutEntryNumberText(double value, QChar decimalPoint);

// A From or To box read back: blanks around the number are allowed, the
// decimal mark is `decimalPoint` (a "." is taken as well). TypeMismatch for
// an empty or non-numeric text, Overflow for one beyond the double range.
NumberError LutEntryNumber(const QString &text, QChar decimalPoint, double &value);

// The colour box read as a 32-bit whole number, a fraction rounded half to
// even. TypeMismatch for a text that is no number, Overflow outside 32 bits.
NumberError LutEntryColour(const QString &text, qint32 &value);

// The colour a colour value paints (red in the low byte); nothing for a
// value outside 0..16777215, which paints nothing.
std::optional<QColor> LutEntryRgb(qint32 value);

// The legend as the row keeps it: each line break typed into the box (CR
// LF, CR or LF) becomes one blank, since a colour-table line must stay one
// line; then leading and trailing blanks are dropped.
QString LutEntryLegendText(const QString &typed);

// The four boxes of the dialog.
enum class LutEntryBox { From, To, Color, Legend };

struct LutEntryTexts {
    QString from, to, color, legend;
};

// The boxes' texts for the exchange values as they stand.
LutEntryTexts LutEntryBoxTexts(QChar decimalPoint);

// A box whose text did not convert, with the conversion's message ("Type
// mismatch", "Overflow").
struct LutEntryFailure {
    LutEntryBox box;
    QString message;
};

// The dialog's OK: converts the boxes in the order From, To, Color, Legend
// and writes each exchange value as soon as its box converts. At the first
// box that does not convert it stops and names it; the values before it
// stay written (the caller reads them only after a confirmed dialog). No
// check is made that From is below To or that the colour lies in
// 0..16777215: the calibrated editor judges the row.
std::optional<LutEntryFailure> AcceptLutEntry(const LutEntryTexts &texts, QChar decimalPoint);

}  // namespace colour
