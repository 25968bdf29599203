#include "core/common/number_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/job_failure.h"

namespace numbers
{

std::optional<qint16> toInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    if (whole < -32768.0 || whole > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(whole);
}

qint16 toInt16OrFail(double value)
{
    if (const auto n = toInt16(value))
        return *n;
    throw JobFailure(QStringLiteral("Overflow: %1 is not a 16-bit integer").arg(value));
}

double leadingNumber(QStringView text)
{
    // Blanks are dropped wherever they stand, so " 1 2" reads as 12.
    QByteArray s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        s.append(c.unicode() < 128 ? char(c.unicode()) : '\x01');
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    QByteArray number;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        number.append(s[i++]);
    bool digits = false;
    bool point = false;
    // The decimal order of the first significant digit, should the value fall out of range.
    qint64 order = 0;
    bool significant = false;
    while (i < n) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (c != '0' && !significant) {
                significant = true;
                if (point)
                    --order;
            } else if (significant && !point) {
                ++order;
            } else if (!significant && point) {
                --order;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number.append(c);
        ++i;
    }
    if (!digits)
        return 0.0;
    // The exponent counts only when digits follow it.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        bool negative = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            negative = s[j] == '-';
            exponent.append(s[j++]);
        }
        const qsizetype firstDigit = j;
        qint64 power = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            // Held short of overflow: far beyond a double's range either way.
            power = std::min<qint64>(power * 10 + (s[j] - '0'), qint64(1) << 40);
            exponent.append(s[j++]);
        }
        if (j > firstDigit) {
            number.append(exponent);
            order += negative ? -power : power;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // Out of a double's range: a number too small for it reads as 0; only one too large is
    // infinite.
    if (!significant || order < 0)
        return 0.0;
    return number.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
}

namespace
{

// QLocale also reads "inf" and "nan", which no one types as a count or a weight. A number is
// digits, the locale's signs, separators and exponent, and the ASCII signs and exponent that
// QLocale reads in every locale; where the locale groups digits with a space, any space.
bool onlyNumberCharacters(const QString& text, const QLocale& locale)
{
    const QString exponent = locale.exponential();
    const QString allowed = QStringLiteral("+-eE") + locale.positiveSign() + locale.negativeSign() +
                            locale.groupSeparator() + locale.decimalPoint() + exponent.toLower() +
                            exponent.toUpper();
    const QString group = locale.groupSeparator();
    const bool spaceGroups = group.size() == 1 && group.front().isSpace();
    for (const QChar c : text) {
        if (!c.isDigit() && !allowed.contains(c) && !(spaceGroups && c.isSpace()))
            return false;
    }
    return true;
}

} // namespace

std::optional<double> localeNumber(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !onlyNumberCharacters(trimmed, locale))
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint16 localeInt16OrFail(const QString& text, const QLocale& locale)
{
    const auto value = localeNumber(text, locale);
    if (!value)
        throw JobFailure(QStringLiteral("Type mismatch: \"%1\" is not a number").arg(text));
    return toInt16OrFail(*value);
}

std::optional<qint32> decimalInt32(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == end)
        return std::nullopt;
    constexpr qint64 Limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > Limit)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value == Limit)
        return std::nullopt;
    return qint32(value);
}

} // namespace numbers
