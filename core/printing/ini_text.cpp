/*
 * Reads and edits settings files in the text form QSettings writes. parse splits the bytes into
 * sections and key=value lines, unescapes each value and marks the Document damaged for any line
 * it cannot take, while keeping all the others; Document::value looks the result up. format writes
 * a list of entries out whole, while update edits an existing file line by line, leaving every
 * line it does not change as it stands. escape and unescape are each other's inverse, so a value
 * written by either of these reads back unchanged.
 */
#include "core/printing/ini_text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "core/common/checked_save.h"

namespace initext
{
namespace
{

// -1 for any character that is not a hexadecimal digit, which lets callers test and convert in one
// call.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 0 for an escape without a name; the octal digits fall here too and are read by the caller.
char namedEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

void appendCode(QString& text, char32_t code)
{
    // A code beyond Unicode's range, or a lone surrogate, becomes U+FFFD, so an escape never
    // yields an invalid string.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    text += QString::fromUcs4(&code, 1);
}

// As QSettings reads a value: spaces around it dropped unless quoted, backslash escapes,
// "@@" for a leading "@". Commas stay as they are.
QString unescape(QByteArrayView raw)
{
    QString text;
    bool quoted = false;
    // Trailing spaces are cut back only as far as this; quoted text and escaped characters move it
    // forward. For example, "  a b  " reads as "a b" and "\" a \"" as " a ".
    qsizetype keep = 0; // text up to here stays whatever spaces follow
    qsizetype i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
        ++i;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
            // The quote marks themselves are dropped; after a closing one, spaces up to the next
            // text are skipped.
            quoted = !quoted;
            ++i;
            keep = text.size();
            if (!quoted) {
                while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
                    ++i;
            }
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= raw.size())
                break;
            const char e = raw[i++];
            // An escape that is neither named, hexadecimal nor octal, such as "\q", adds nothing
            // to the text.
            if (const char named = namedEscape(e)) {
                text += QLatin1Char(named);
            } else if (e == 'x') {
                char32_t code = 0;
                const qsizetype digits = i;
                // Digits stop being taken once the code passes U+10FFFF; any further hex digits
                // are then read as plain text. "\x41" gives "A", and "\x" with no digit gives
                // nothing.
                while (i < raw.size() && hexValue(raw[i]) >= 0 && code <= 0x10FFFF)
                    code = code * 16 + char32_t(hexValue(raw[i++]));
                if (i > digits)
                    appendCode(text, code);
            } else if (e >= '0' && e <= '7') {
                // Octal works the same way: "\101" gives "A".
                char32_t code = char32_t(e - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7' && code <= 0x10FFFF)
                    code = code * 8 + char32_t(raw[i++] - '0');
                appendCode(text, code);
            }
            keep = text.size();
            continue;
        }
        qsizetype j = i + 1;
        // A run of plain bytes up to the next escape or quote is decoded in one piece, so a
        // multibyte UTF-8 character is never split.
        while (j < raw.size() && raw[j] != '\\' && raw[j] != '"')
            ++j;
        // A byte order mark inside a value is a character of it, not one to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        text += utf8.decode(raw.sliced(i, j - i));
        if (quoted)
            keep = text.size();
        i = j;
    }
    while (text.size() > keep && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    // escape writes a value that begins with "@" with a second "@" before it; this takes it away
    // again.
    if (text.startsWith(QLatin1String("@@")))
        text.remove(0, 1);
    return text;
}

QByteArray escape(const QString& value)
{
    QByteArray out;
    // Quoting keeps spaces at either end, which unescape would otherwise drop, and the characters
    // ',', ';', '=' and '#' found below also switch it on.
    bool quote = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (value.startsWith(u'@'))
        out += '@';
    QString plain;          // written as UTF-8 in one piece, so surrogate pairs stay whole
    bool hexBefore = false; // a hex digit next would join a \x escape
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        // After a \x escape, a hexadecimal digit written plainly would be read as part of the
        // escape, so it is escaped too: a control character 0x01 followed by "a" becomes
        // "\x1\x61".
        const bool hexDigit = c < 0x80 && hexValue(char(c)) >= 0;
        const bool control = c < 0x20 || c == 0x7F;
        if (!control && c != u'\\' && c != u'"' && !(hexBefore && hexDigit)) {
            if (c == u',' || c == u';' || c == u'=' || c == u'#')
                quote = true;
            plain += ch;
            hexBefore = false;
            continue;
        }
        out += plain.toUtf8();
        plain.clear();
        hexBefore = false;
        if (c == u'\\' || c == u'"') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else {
            // Any other control character becomes a hexadecimal escape with as many digits as its
            // code needs.
            out += "\\x" + QByteArray::number(int(c), 16);
            hexBefore = true;
        }
    }
    out += plain.toUtf8();
    return quote ? '"' + out + '"' : out;
}

// Binary junk is no setting, even where it happens to hold an '='. (DEL is text: QSettings
// writes it as it is.)
bool isText(QByteArrayView line)
{
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\r')
            return false;
    }
    return line.isValidUtf8();
}

// The key of a key=value line, or a null string for any other line.
QString keyOf(QByteArrayView line)
{
    line = line.trimmed();
    // Comment lines, section headers and lines whose '=' is missing or comes first have no key.
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.startsWith('['))
        return QString();
    const qsizetype equals = line.indexOf('=');
    return equals > 0 ? QString::fromUtf8(line.first(equals).trimmed()) : QString();
}

// The name of a [section] line, or a null string for any other line.
QString sectionOf(QByteArrayView line)
{
    line = line.trimmed();
    if (!line.startsWith('[') || !line.endsWith(']'))
        return QString();
    return QString::fromUtf8(line.sliced(1, line.size() - 2).trimmed());
}

} // namespace

QString Document::value(const QString& section, const QString& key) const
{
    // Searched from the end, so when a key occurs more than once the last occurrence counts; a
    // null string when the key is not there.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->section == section && it->key == key)
            return it->value;
    }
    return QString();
}

Document parse(QByteArrayView bytes)
{
    Document doc;
    // An oversized file counts as damaged and only its first MaxBytes are read, so the last line
    // kept may be cut short.
    if (bytes.size() > MaxBytes) {
        doc.damaged = true;
        bytes = bytes.first(MaxBytes);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QString section;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        // A line that cannot be taken marks the document damaged but is skipped, so the lines
        // after it are still read.
        if (!isText(line)) {
            doc.damaged = true;
            continue;
        }
        if (line.startsWith('[')) {
            if (!line.endsWith(']')) {
                doc.damaged = true;
                continue;
            }
            section = QString::fromUtf8(line.sliced(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            doc.damaged = true;
            continue;
        }
        // Entries before any section header have an empty section. The value is everything after
        // the first '=', so it may hold further '=' characters.
        doc.entries.append(Entry{section, QString::fromUtf8(line.first(equals).trimmed()),
                                 unescape(line.sliced(equals + 1))});
    }
    return doc;
}

Document read(const QString& path)
{
    QFile file(path);
    // A missing file gives an empty Document that is not damaged; one that exists but cannot be
    // opened or read counts as damaged.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return Document{{}, true};
    // One byte more than the limit is read, so that parse can tell an oversized file.
    const QByteArray bytes = file.read(MaxBytes + 1);
    Document doc = parse(bytes);
    if (file.error() != QFileDevice::NoError)
        doc.damaged = true;
    return doc;
}

QByteArray format(const QList<Entry>& entries)
{
    QByteArray out;
    QString section;
    bool first = true;
    for (const Entry& e : entries) {
        // A header is written whenever the section changes from one entry to the next, so entries
        // of one section that are not next to each other get a second header; a blank line
        // separates the sections.
        if (first || e.section != section) {
            if (!first)
                out += '\n';
            out += '[' + e.section.toUtf8() + "]\n";
            section = e.section;
            first = false;
        }
        out += e.key.toUtf8() + '=' + escape(e.value) + '\n';
    }
    return out;
}

bool update(const QString& path, const QList<Entry>& changes, QString* error)
{
    QByteArray bytes;
    bool whole = true;
    QFile file(path);
    if (file.exists()) {
        whole = file.open(QIODevice::ReadOnly);
        if (whole) {
            bytes = file.read(MaxBytes + 1);
            whole = file.error() == QFileDevice::NoError && bytes.size() <= MaxBytes;
        }
    }
    // A file that cannot be read whole, or that parse marks damaged, is not touched at all. A
    // missing file counts as whole and empty, and update then writes it anew.
    if (!whole || parse(bytes).damaged) {
        if (error)
            *error = QStringLiteral("%1 was not changed: it could not be read whole or holds lines "
                                    "that are not settings. Removing the file resets the "
                                    "settings it keeps.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    const bool hadBom = bytes.startsWith("\xEF\xBB\xBF");
    QList<QByteArray> lines =
        QByteArrayView(bytes).sliced(hadBom ? 3 : 0).toByteArray().split('\n');
    // The split leaves one empty piece after a last line end.
    const bool endedLine = lines.size() > 1 && lines.back().isEmpty();
    if (endedLine || (lines.size() == 1 && lines.front().isEmpty()))
        lines.removeLast();
    // The lines keep their '\r' because the split is on '\n' only; new lines take a "\r" too when
    // the first line has one, so a CRLF file stays CRLF.
    const QByteArray eol = !lines.isEmpty() && lines.front().endsWith('\r') ? "\r" : "";

    // Each change sees the lines as the changes before it left them.
    for (const Entry& change : changes) {
        const QByteArray written = change.key.toUtf8() + '=' + escape(change.value) + eol;
        // The file's last line of that key counts, as in reading; earlier ones go with it.
        QString section;
        qsizetype last = -1;
        qsizetype endOfSection = -1;
        QList<qsizetype> found;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString name = sectionOf(lines[i]);
            if (!name.isNull())
                section = name;
            if (section != change.section)
                continue;
            const QString key = keyOf(lines[i]);
            // endOfSection ends on the section's last header or key line, so a new key goes after
            // the last setting and before any comments or blank lines that close the section.
            if (!name.isNull() || !key.isNull())
                endOfSection = i;
            if (key == change.key) {
                found.append(i);
                last = i;
            }
        }
        if (change.value.isNull()) {
            // Removed from the back, so the indices still to be removed stay valid; a null value
            // removes every line of the key.
            for (auto it = found.crbegin(); it != found.crend(); ++it)
                lines.removeAt(*it);
        } else if (last >= 0) {
            lines[last] = written;
            for (auto it = found.crbegin(); it != found.crend(); ++it)
                if (*it != last)
                    lines.removeAt(*it);
        } else if (endOfSection >= 0) {
            lines.insert(endOfSection + 1, written);
        } else {
            // A missing section is appended at the end with its key, after a blank line when the
            // file's last line is not blank already.
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines.append(eol);
            lines.append('[' + change.section.toUtf8() + ']' + eol);
            lines.append(written);
        }
    }
    QByteArray out = hadBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // Every line gets its '\n' back, so the written file always ends with a line end.
    for (const QByteArray& line : lines)
        out += line + '\n';
    return CheckedSave::save(path, out, error);
}

} // namespace initext
