// The number rules on any text: besides not failing, each keeps its promises. The leading
// number agrees with a plain reading of the same prefix, the locale reader gives only finite
// values that its checked form and its own printing agree with, and a colour number is what
// the other two read too.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <QLocale>

#include "fuzz/fuzz_support.h"
#include "core/common/job_failure.h"
#include "core/common/number_rules.h"

namespace
{

// The leading number by its own description, done another way: drop the blanks, take the
// longest prefix of the form [+-]digits[.digits][e[+-]digits] and let strtod read it.
double plainLeadingNumber(const QString& text)
{
    std::string s;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c.unicode() >= 128)
            break;
        s += char(c.unicode());
    }
    const auto digitsAt = [&](size_t i) {
        size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        return j - i;
    };
    size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    size_t digits = digitsAt(i);
    i += digits;
    if (i < s.size() && s[i] == '.') {
        const size_t fraction = digitsAt(i + 1);
        digits += fraction;
        i += 1 + fraction;
    }
    if (digits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (const size_t exponent = digitsAt(j))
            i = j + exponent;
    }
    s.resize(i);
    return std::strtod(s.c_str(), nullptr);
}

// Spaces and tabs, a sign and ASCII digits; nothing else.
bool isPlainDecimal(const QString& text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    while (end > i && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == end)
        return false;
    for (; i < end; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

const QLocale& localeNumbered(uint8_t n)
{
    // Decimal comma, space and apostrophe groups, other digits, signs and exponents.
    static const QLocale locales[] = {QLocale::c(),
                                      QLocale(QStringLiteral("en_GB")),
                                      QLocale(QStringLiteral("de_DE")),
                                      QLocale(QStringLiteral("fr_FR")),
                                      QLocale(QStringLiteral("de_CH")),
                                      QLocale(QStringLiteral("fa_IR")),
                                      QLocale(QStringLiteral("ar_EG")),
                                      QLocale(QStringLiteral("sv_SE")),
                                      QLocale(QStringLiteral("hi_IN"))};
    return locales[n % std::size(locales)];
}

void checkLeadingNumber(const QString& text)
{
    const double value = numbers::leadingNumber(text);
    fuzz::check(!std::isnan(value), "the leading number is NaN");
    const double plain = plainLeadingNumber(text);
    // Below the smallest subnormal the rule reads 0 where strtod may round up to it.
    if (!(std::fabs(plain) <= std::numeric_limits<double>::denorm_min() && value == 0.0))
        fuzz::check(value == plain, "the leading number differs from a plain reading");
}

void checkLocaleNumber(const QString& text, const QLocale& locale)
{
    const std::optional<double> value = numbers::localeNumber(text, locale);
    if (!value) {
        try {
            numbers::localeInt16OrFail(text, locale);
            fuzz::fail("a text that is no number was read as a count");
        } catch (const JobFailure&) {
        }
        return;
    }
    fuzz::check(std::isfinite(*value), "the locale number is not finite");
    const std::optional<qint16> whole = numbers::toInt16(*value);
    try {
        const qint16 count = numbers::localeInt16OrFail(text, locale);
        fuzz::check(whole && count == *whole, "the checked count differs from the number");
    } catch (const JobFailure&) {
        fuzz::check(!whole, "a number that fits failed as a count");
    }
    // The locale's own printing of the number reads back as the same number. (QLocale cannot
    // read back every text it prints: its bidi-marked signs and exponents, as in fa_IR.)
    const QString printed = locale.toString(*value, 'g', QLocale::FloatingPointShortest);
    bool ok = false;
    locale.toDouble(printed, &ok);
    const std::optional<double> again = numbers::localeNumber(printed, locale);
    fuzz::check(!ok || (again && *again == *value),
                "the locale's printing of a number does not read back");
}

void checkDecimalInt32(const QString& text)
{
    const std::optional<qint32> n = numbers::decimalInt32(text);
    if (!n) {
        // A plain decimal that is refused must be out of range.
        if (isPlainDecimal(text)) {
            const double v = plainLeadingNumber(text);
            fuzz::check(v > 2147483647.0 || v < -2147483648.0, "a colour number in range refused");
        }
        return;
    }
    fuzz::check(numbers::leadingNumber(text) == *n, "the leading number reads a colour otherwise");
    const std::optional<double> c = numbers::localeNumber(text, QLocale::c());
    fuzz::check(c && *c == *n, "the C locale reads a colour number otherwise");
}

void checkToInt16(double value)
{
    const std::optional<qint16> n = numbers::toInt16(value);
    if (!n) {
        fuzz::check(!std::isfinite(value) || value < -32768.5 || value >= 32767.5,
                    "a value in range does not round to 16 bits");
        return;
    }
    const double distance = std::fabs(value - *n);
    fuzz::check(distance < 0.5 || (distance == 0.5 && *n % 2 == 0),
                "16-bit rounding is not to nearest, halves to even");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    if (length >= qsizetype(sizeof(double))) {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        checkToInt16(value);
    }
    // Text as typed (UTF-8), or as it came from a file of UTF-16 units.
    QString text;
    if (data[0] & 0x80) {
        text = QString::fromUtf8(bytes, length);
    } else {
        text.resize(length / qsizetype(sizeof(QChar)));
        std::memcpy(text.data(), bytes, text.size() * sizeof(QChar));
    }
    checkLeadingNumber(text);
    checkLocaleNumber(text, localeNumbered(data[0] & 0x7F));
    checkDecimalInt32(text);
    return 0;
}
