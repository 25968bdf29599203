#include "core/common/code_page.h"

#include <array>

#include <QList>

namespace codepage
{
namespace
{

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined, which read as their
// C1 control characters.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Below 0x80 and from 0xA0 to 0xFF the code page matches Unicode, so the unit is its own byte.
// Between them the unit is looked up in HighControls, and a C1 control whose byte the table marks
// 0 keeps that byte. Anything else becomes '?'.
char encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == c || (HighControls[i] == 0 && c == 0x80 + i))
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toWindows1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    // Most text is plain ASCII: runs of sixteen such characters are copied without a look-up,
    // in a loop the compiler can vectorise.
    constexpr qsizetype Run = 16;
    qsizetype i = 0;
    for (; i + Run <= n; i += Run) {
        char16_t any = 0;
        for (qsizetype k = 0; k < Run; ++k)
            any |= s[i + k];
        // OR-ing the run's units stays below 0x80 only when every unit does. For example 0x61 |
        // 0xE9 is 0xE9, so a run holding an é goes through encode.
        if (any < 0x80) {
            for (qsizetype k = 0; k < Run; ++k)
                p[i + k] = char(s[i + k]);
        } else {
            for (qsizetype k = 0; k < Run; ++k)
                p[i + k] = encode(s[i + k]);
        }
    }
    for (; i < n; ++i)
        p[i] = encode(s[i]);
    return out;
}

std::optional<QByteArray> toWindows1252Exactly(QStringView text)
{
    QByteArray out = toWindows1252(text);
    for (qsizetype i = 0; i < out.size(); ++i) {
        // A '?' byte is a lack only where the text did not hold '?' itself. One byte per unit
        // keeps i valid in both.
        if (out[i] == '?' && text[i] != u'?')
            return std::nullopt;
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* p = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0 && HighControls[u - 0x80] != 0)
            *p++ = QChar(HighControls[u - 0x80]);
        else
            *p++ = QChar(u);
    }
    return out;
}

QString lackedCharacters(QStringView text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        // A character above 0xFFFF comes as one char32_t from toUcs4 and can never fit one byte.
        const bool lacked = c > 0xFFFF || (encode(char16_t(c)) == '?' && c != u'?');
        const QString one = QString::fromUcs4(&c, 1);
        if (lacked && !out.contains(one))
            out += one;
    }
    return out;
}

} // namespace codepage
