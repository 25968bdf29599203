#pragma once

#include <QString>
#include <QTest>

#include "core/customers/customer_record_source.h"

// Runs a space-separated script of moves on a customer record source, as the screen's buttons
// make them: first, last, next, prev, jump:N, find:VALUE (by name).
inline void run(CustomerRecordSource& source, const QString& script)
{
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == QStringLiteral("first"))
            source.MoveFirst();
        else if (step == QStringLiteral("last"))
            source.MoveLast();
        else if (step == QStringLiteral("next"))
            source.MoveNext();
        else if (step == QStringLiteral("prev"))
            source.MovePrevious();
        else if (step.startsWith(QStringLiteral("jump:")))
            source.setAbsolutePosition(step.mid(5).toInt());
        else if (step.startsWith(QStringLiteral("find:")))
            source.FindNext(CustomerRecord::Name, step.mid(5));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}
