#include "printing/label_text.h"

#include "settings/company_details.h"
#include "ui/maker.h"

QString commaJoined(const QStringList& parts)
{
    return parts.join(QLatin1Char(',')) + QLatin1Char('.');
}

QString senderLine(const CompanyDetails& sender)
{
    return commaJoined(sender.fields());
}

QString creditWebLine()
{
    return QStringLiteral("Label software by ") + makerWebAddress();
}

QString creditLine()
{
    return creditWebLine() + QLatin1Char(' ') + makerTelephone();
}
