#include "core/common/csv_reading.h"

#include <QFile>
#include <QStringDecoder>

#include "core/common/code_page.h"

namespace csvreading
{

bool readWhole(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    return false;
}

namespace
{

// Control characters no text file holds (tab, line ends and form feed aside).
bool looksBinary(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return true;
    return false;
}

bool isSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'\t';
}

} // namespace

bool decode(QByteArrayView bytes, QString* text, QString* encoding)
{
    // UTF-16 only with its byte order mark, as spreadsheets save "Unicode Text"; UTF-8 with or
    // without one; anything else is Windows-1252.
    const auto decodeUtf16 = [&](QStringConverter::Encoding e, const char* name) {
        QStringDecoder utf16(e, QStringDecoder::Flag::Stateless);
        const QByteArrayView units = bytes.sliced(2);
        *text = utf16.decode(units);
        *encoding = QString::fromLatin1(name);
        // A byte left over or a lone surrogate: the file is cut or is no UTF-16.
        return !utf16.hasError() && units.size() % 2 == 0 && text->isValidUtf16();
    };
    bool decoded = true;
    if (bytes.startsWith("\xFF\xFE")) {
        decoded = decodeUtf16(QStringConverter::Utf16LE, "UTF-16 LE");
    } else if (bytes.startsWith("\xFE\xFF")) {
        decoded = decodeUtf16(QStringConverter::Utf16BE, "UTF-16 BE");
    } else {
        const QByteArrayView bom("\xEF\xBB\xBF");
        if (bytes.startsWith(bom))
            bytes = bytes.sliced(bom.size());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        *text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            *encoding = QStringLiteral("UTF-8");
        } else {
            *text = codepage::fromWindows1252(bytes);
            *encoding = QStringLiteral("Windows-1252");
        }
    }
    return decoded && !looksBinary(*text);
}

// As in parse, only a quote that begins a field quotes; any of the three may be the one that
// ends the field before it.
QChar detectSeparator(QStringView text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                ++i;
            else if (c == u'"')
                quoted = false;
        } else if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == u'\n' || c == u'\r') {
            break;
        } else {
            comma += c == u',', semicolon += c == u';', tab += c == u'\t';
            fieldStart = isSeparator(c);
        }
    }
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

// RFC 4180 with CR LF, LF or CR line ends. Records are handed on one at a time, so that a
// large file is never held twice over.
void parse(QStringView text, QChar separator,
           const std::function<void(QStringList& row, int line)>& take)
{
    QStringList row;
    QString field; // reused; each value is copied out at its own size
    bool quoted = false;
    bool any = false;       // something of the current record has been read
    bool fieldStart = true; // nothing of the current field has been read
    int line = 1;           // of the character being read
    int recordLine = 1;     // where the current record began
    auto endField = [&] {
        row << QString(field.constData(), field.size());
        field.resize(0);
        fieldStart = true;
    };
    // A line end inside quotes: CR LF, LF or CR each count one line.
    auto lineEnd = [&](qsizetype& i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        ++line;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'\r' || c == u'\n') {
                const qsizetype from = i;
                lineEnd(i);
                field.append(text.sliced(from, i - from + 1));
            } else if (c != u'"') {
                field += c;
            } else if (i + 1 < n && text[i + 1] == u'"') {
                field += c, ++i;
            } else {
                quoted = false;
            }
        } else if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
            any = true;
        } else if (c == separator) {
            endField();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            lineEnd(i);
            endField();
            take(row, recordLine);
            row.clear();
            any = false;
            recordLine = line;
        } else {
            field += c;
            fieldStart = false;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        endField();
        take(row, recordLine);
    }
}

bool blank(const QStringList& row)
{
    for (const QString& f : row)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

QString headingKey(const QString& heading)
{
    QString key;
    for (const QChar c : heading)
        if (c.isLetterOrNumber())
            key += c.toCaseFolded();
    return key;
}

QString separatorName(QChar separator)
{
    return separator == u'\t'  ? QStringLiteral("tab")
           : separator == u';' ? QStringLiteral("semicolon")
                               : QStringLiteral("comma");
}

} // namespace csvreading
