#pragma once

#include <optional>

#include <QLocale>
#include <QString>
#include <QStringView>

// Number rules shared by every screen and job.
namespace numbers
{

// Rounds to a 16-bit integer, halves to even; nothing when the result falls outside
// -32768..32767 or the value is not finite.
std::optional<qint16> toInt16(double value);

// As toInt16, but a value out of range is a job failure.
qint16 toInt16OrFail(double value);

// The number at the start of a text, read without regard to the locale: blanks (space,
// tab, line feed, carriage return) anywhere are ignored, then an optional sign, digits with
// at most one period and an optional exponent; reading stops at the first other character.
// A text that does not start with a number gives 0 ("---" gives 0). A number too small for a
// double gives 0, one too large an infinity.
double leadingNumber(QStringView text);

// The text as a number by the locale's rules: digits with the locale's signs, separators
// and exponent. Empty text, "inf" and "nan" are not numbers.
std::optional<double> localeNumber(const QString& text, const QLocale& locale);

// localeNumber then toInt16; a failure of either is a job failure.
qint16 localeInt16OrFail(const QString& text, const QLocale& locale);

// A whole decimal number that fits in 32 bits, as colour numbers are kept: an optional sign
// and ASCII digits, with spaces or tabs allowed around them. Nothing else counts: no
// fraction, exponent, hexadecimal, digit grouping or blank inside; empty text is not a number.
std::optional<qint32> decimalInt32(QStringView text);

} // namespace numbers
