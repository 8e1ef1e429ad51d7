#pragma once
// Numbers as the program reads them from text and writes them into texts.

#include <QString>
#include <QtGlobal>

namespace orbelo::app {

// The leading number of `text`: blanks are skipped everywhere, then an optional sign, digits
// with a decimal point and an exponent, or "&H" / "&O" followed by hexadecimal / octal
// digits. Reading stops at the first character that cannot continue the number; a text
// without a leading number reads as 0.
double ReadNumber(const QString& text);

// A value rounded to the nearest integer, a half to the even neighbour.
double RoundHalfEven(double v);

// ReadNumber rounded into 16 bits. `overflow` (when given) is set when the rounded value does
// not fit; the result is then clamped to the nearest end.
qint16 ReadInt16(const QString& text, bool* overflow = nullptr);
qint32 ReadInt32(const QString& text, bool* overflow = nullptr);

// A number joined into a text: one blank before 0 or more, a minus sign before a negative.
QString JoinNumber(qint64 v);

// Format patterns: "0" at least one digit, "00" at least two, "###" digits without leading
// zeros and nothing for 0. Negative numbers carry their minus sign before the digits.
QString FormatNumber(qint64 v, const QString& pattern);

} // namespace orbelo::app
