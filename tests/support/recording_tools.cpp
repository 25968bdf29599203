/*
 * Turns recordings and expected text calls into strings that compare line by line, and supplies
 * FailingSurface, which overrides two hooks of RecordingSurface to throw JobFailure at a chosen
 * point.
 */
#include "recording_tools.h"

#include "core/common/job_failure.h"

QStringList describe(const RecordedPage& page)
{
    QStringList out;
    for (const RecordedCall& c : page)
        out << c.toString();
    return out;
}

QString printCall(int x, int y, int points, const QString& text)
{
    return QStringLiteral("Print %1 %2 \"%3\" MS Sans Serif %4 colour 0")
        .arg(QString::number(x), QString::number(y), text, QString::number(points));
}

void FailingSurface::drawnText(const QString& text)
{
    // Counting starts at 1, so failAtText 0 never matches; the failing text throws before it is
    // recorded.
    if (++m_texts == failAtText)
        throw JobFailure(QStringLiteral("printer gone"));
    RecordingSurface::drawnText(text);
}

void FailingSurface::closeDocument(bool print)
{
    // The document is recorded before the throw, and only a printing close fails.
    RecordingSurface::closeDocument(print);
    if (print && failAtEndDoc)
        throw JobFailure(QStringLiteral("queue refused the job"));
}
