/*
 * Builds the pieces the label layouts share: the sender and credit lines, a checked colour number
 * from a record's text, the coloured label frame, and text placed at a point in a given size.
 */
#include "printing/label_text.h"

#include "printing/print_surface.h"
#include "settings/company_details.h"
#include "ui/job_failure.h"
#include "ui/maker.h"
#include "ui/number_rules.h"

QString commaJoined(const QStringList& parts)
{
    // An empty list gives just "."; empty parts still keep their commas, so {"a", "", "c"} gives
    // "a,,c.".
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

int labelColour(const QString& colour)
{
    const auto n = numbers::decimalInt32(colour);
    // Only 0 to 0xFFFFFF (16777215) passes; text that does not parse, or a negative or larger
    // number, ends the job with a JobFailure.
    if (!n || *n < 0 || *n > 0xFFFFFF)
        throw JobFailure(QStringLiteral("Not a colour number: \"%1\"").arg(colour));
    return *n;
}

void drawLabelFrame(PrintSurface& surface, double left, double top, double right, double bottom,
                    int colour)
{
    constexpr int Black = 0;
    constexpr int White = 16777215;
    constexpr double Band = 250;
    surface.FilledBox(left, top, right, bottom, colour);
    surface.Box(left, top, right, bottom, Black);
    // The white box is inset by Band on every side, so only a 250-wide ring of the label colour
    // shows; a frame from 500 to 7500 is white from 750 to 7250.
    surface.FilledBox(left + Band, top + Band, right - Band, bottom - Band, White);
    surface.Box(left + Band, top + Band, right - Band, bottom - Band, Black);
}

void printAt(PrintSurface& surface, double x, double y, double points, const QString& text)
{
    surface.setFontSize(points);
    surface.setCurrentX(x);
    surface.setCurrentY(y);
    surface.Print(text);
}
