#pragma once

#include <QString>

// A text that ends a sentence of a message: a full stop is added unless it already ends with
// one, or with a question or exclamation mark (a server's hint often asks a question).
inline QString asSentence(const QString& text)
{
    QString out = text.trimmed();
    if (!out.isEmpty() && !out.endsWith(u'.') && !out.endsWith(u'?') && !out.endsWith(u'!'))
        out += u'.';
    return out;
}
