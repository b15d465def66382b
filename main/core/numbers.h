// Conversions between texts and the fixed-width number types of the parameter
// variables. Stored and exchanged numbers always use "." as decimal mark,
// whatever the user's locale. Whole numbers round halves to the even
// neighbour; a value outside the target type's range is an overflow, never a
// wrap.
#pragma once

#include <QString>
#include <QtGlobal>

// Why a conversion failed; the texts are those of the run-time errors.
enum class NumberError { None, TypeMismatch, Overflow };

// "Type mismatch" or "Overflow" (empty for None).
QString numberErrorText(NumberError error);

// Rounds to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double value);

// Whole-text conversions: blanks around the number are allowed, nothing else
// may follow it. The target keeps its value when the conversion fails.
NumberError textToDouble(const QString &text, double &value);
NumberError textToSingle(const QString &text, float &value);
NumberError textToInteger16(const QString &text, qint16 &value);
// Read as a single, then rounded to 0..255.
NumberError textToByte(const QString &text, quint8 &value);

// Rounds a double to a 16-bit whole number (halves to even); Overflow when
// the rounded value lies outside -32768..32767 or is not finite.
NumberError roundToInteger16(double value, qint16 &result);

// The leading number of a text: blanks are skipped, then an optional sign,
// digits, an optional "." fraction and an optional exponent are read; what
// follows is ignored. No digits give 0.
double leadingNumber(const QString &text);

// The leading number of a text rounded to a 16-bit whole number; throws
// std::runtime_error with "Overflow" when it does not fit.
qint16 wholeNumber16(const QString &text);

// The shortest text that reads back as the same single ("0.25", "7",
// "1E+20"), with "." as decimal mark.
QString singleToText(float value);
// The shortest text that reads back as the same double.
QString doubleToText(double value);
