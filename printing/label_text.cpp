#include "printing/label_text.h"

#include "printing/print_surface.h"
#include "ui/maker.h"

QString senderLine(const CompanyDetails& sender)
{
    return sender.fields().join(QLatin1Char(',')) + QLatin1Char('.');
}

QString creditLine()
{
    return QStringLiteral("Label software by ") + makerWebAddress();
}

QString creditLineWithTelephone()
{
    return creditLine() + QLatin1Char(' ') + makerTelephone();
}

void printAt(PrintSurface& surface, double x, double y, double points, const QString& text)
{
    surface.setFontSize(points);
    surface.setCurrentX(x);
    surface.setCurrentY(y);
    surface.Print(text);
}
