/*
 * Writes tables as spreadsheet CSV. Every field is quoted with inner quotes doubled, text that
 * would read as a formula is guarded, and a UTF-8 byte order mark goes in front. save hands the
 * finished bytes to CheckedSave.
 */
#include "core/common/csv_text.h"

#include <QLocale>
#include <QStringView>

#include "core/common/checked_save.h"

namespace csvtext
{

namespace
{

// The value behind any leading apostrophes starts as a formula would. Apostrophes count too,
// so that "'=x" is written "''=x" and comes back as it was.
bool startsAsFormula(QStringView value)
{
    // A value that is empty or nothing but apostrophes is no formula, so "''" is written as it is.
    qsizetype i = 0;
    while (i < value.size() && value[i] == u'\'')
        ++i;
    if (i == value.size())
        return false;
    const QChar c = value[i];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

QString guarded(const QString& value)
{
    return startsAsFormula(value) ? QStringLiteral("'") + value : value;
}

QString unguarded(const QString& value)
{
    // Only a value that still starts as a formula behind its apostrophes loses one, mirroring
    // guarded. So "''=x" becomes "'=x", while "'abc" is left alone.
    return value.startsWith(u'\'') && startsAsFormula(value) ? value.sliced(1) : value;
}

QByteArray document(const QList<QStringList>& rows)
{
    QList<QList<Cell>> cells;
    cells.reserve(rows.size());
    for (const QStringList& row : rows) {
        QList<Cell> line;
        line.reserve(row.size());
        for (const QString& value : row)
            line.append(Cell{value, false});
        cells.append(line);
    }
    return document(cells);
}

QByteArray document(const QList<QList<Cell>>& rows)
{
    QString text;
    for (const QList<Cell>& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u',';
            text += u'"';
            const Cell& cell = row[i];
            bool isNumber = false;
            // A cell marked as a number is written bare only if the C locale reads it. For example
            // "-12.5" stays a number, while "-x" is written "'-x".
            if (cell.number)
                QLocale::c().toDouble(cell.text, &isNumber);
            QString field = isNumber ? cell.text : guarded(cell.text);
            text += field.replace(u'"', QStringLiteral("\"\""));
            text += u'"';
        }
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool save(const QString& path, const QByteArray& bytes, QString* error)
{
    return CheckedSave::save(path, bytes, error);
}

} // namespace csvtext
