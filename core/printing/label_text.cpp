#include "core/printing/label_text.h"

#include <algorithm>
#include <optional>

#include "core/printing/print_surface.h"
#include "core/printing/text_fits.h"
#include "core/settings/company_details.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/number_rules.h"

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

int labelColour(const QString& colour)
{
    const auto n = numbers::decimalInt32(colour);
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

namespace
{

// The size a text is drawn at in its room, and how much of it: smaller until it fits, down to
// 6 points; one still too long there is cut. Leaves the surface at that size.
TextFits::Fit fit(PrintSurface& surface, double points, const QString& text, double room)
{
    constexpr double LeastPoints = 6;
    constexpr double Step = 0.5;
    surface.setFontSize(points);
    // Most texts fit as they are: measured once, printed at their own size.
    double width = surface.TextWidth(text);
    for (double size = points; size > LeastPoints && width > room;) {
        size = std::max(LeastPoints, size - Step);
        surface.setFontSize(size);
        width = surface.TextWidth(text);
    }
    QString shown = text;
    while (!shown.isEmpty() && width > room) {
        shown.chop(shown.size() > 1 && shown.back().isLowSurrogate() ? 2 : 1);
        width = surface.TextWidth(shown);
    }
    return {surface.FontSize(), shown.size()};
}

} // namespace

void printAt(PrintSurface& surface, double x, double y, double points, const QString& text,
             double right)
{
    // Kept clear between a text and the edge, so that no text touches a frame or a line.
    constexpr double Clearance = 60;
    const double room = right - Clearance - x;
    TextFits* fits = surface.textFits();
    std::optional<TextFits::Fit> fitted;
    if (fits) {
        const TextFits::Key key{text, surface.FontName(), points, surface.FontBold(), room};
        fitted = fits->find(key);
        if (!fitted) {
            fitted = fit(surface, points, text, room);
            fits->insert(key, *fitted);
        }
    } else {
        fitted = fit(surface, points, text, room);
    }
    printAt(surface, x, y, fitted->points,
            fitted->kept == text.size() ? text : text.left(fitted->kept));
}
