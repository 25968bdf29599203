/*
 * Builds CSV bytes from rows, quoting every field and ending each row with CR LF, and passes
 * saving on to CheckedSave.
 */
#include "ui/csv_text.h"

#include "ui/checked_save.h"

namespace csvtext
{

QByteArray document(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u',';
            text += u'"';
            // Doubling inner quotes turns a"b into "a""b".
            text += QString(row[i]).replace(u'"', QStringLiteral("\"\""));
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
