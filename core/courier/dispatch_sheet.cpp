#include "core/courier/dispatch_sheet.h"

#include <QFile>

#include "core/common/checked_save.h"
#include "core/common/flex_grid_model.h"
#include "core/common/job_failure.h"
#include "core/common/number_rules.h"
#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_document.h"
#include "core/printing/label_text.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_surface.h"

namespace
{

constexpr int FieldCount = 16;
constexpr int LastRow = 1000;
constexpr int Black = 0;
constexpr int Red = 255;
constexpr double Left = 500;
constexpr double Right = 11000;
// Rows listed on the first page, under the header, and on each page after.
constexpr int FirstPageRows = 10;
constexpr int LaterPageRows = 15;

// The grid columns of the sixteen fields; -1 for the two always left empty.
constexpr int Columns[FieldCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -1, 15};

// The work file's fields stand where a record line's do; its Date and Colour stay empty.
using namespace recordfield;

// The columns' left edges, in twips: a text ends before the next column begins.
constexpr double NoColumn = 700;
constexpr double AddressColumn = 1000;
constexpr double ItemsColumn = 7900;
constexpr double KgsColumn = 8500;
constexpr double ServiceColumn = 9500;

// A text with its top-left corner at (x, y), fitted between x and `right` as the label texts
// are: smaller down to 6 points, then cut.
void text(PrintSurface& surface, double x, double y, double points, const QString& s, double right)
{
    // Every text sets its font again, as the sheet's items are printed one by one.
    surface.setFontName(QStringLiteral("MS Sans Serif"));
    surface.setFontBold(false);
    printAt(surface, x, y, points, s, right);
}

void rule(PrintSurface& surface, double y)
{
    surface.Line(Left, y, Right, y);
}

void printHeader(PrintSurface& surface, const DispatchSheetHeader& h)
{
    const TimerSettings& c = h.courier;
    // The header's three columns.
    constexpr double Middle = 3500;
    constexpr double Third = 7000;
    text(surface, 1000, 1000, 24, QStringLiteral("To: ") + c.DistributorName, Right);
    text(surface, 1000, 2000, 15,
         QStringLiteral("From: ") + h.sender.fields().join(QStringLiteral(", ")), Right);
    text(surface, 1000, 2500, 10, QStringLiteral(" "), Right);
    rule(surface, 2775);
    text(surface, 1000, 3000, 10, QStringLiteral("Account No: ") + c.AccountNo, Right);
    text(surface, 1000, 3500, 10, QStringLiteral("Date: ") + h.date, Middle);
    text(surface, Middle, 3500, 10, QStringLiteral("Contact Name: ") + c.ContactName, Third);
    text(surface, Third, 3500, 10, QStringLiteral("Contact Number: ") + c.ContactNumber, Right);
    rule(surface, 3775);
    text(surface, 1000, 4000, 10, QStringLiteral("Collection Time: ") + c.CollectionTime, Middle);
    text(surface, Middle, 4000, 10, QStringLiteral("Opening Time: ") + c.OpeningTime, Third);
    text(surface, Third, 4000, 10, QStringLiteral("Closing Time: ") + c.ClosingTime, Right);
    rule(surface, 4250);
    rule(surface, 4275);
    // The headings stand a little left of the values under them.
    text(surface, 1000, 4500, 10, QStringLiteral("Delivery Address."), 7500);
    text(surface, 7500, 4500, 10, QStringLiteral("No Items."), KgsColumn);
    text(surface, KgsColumn, 4500, 10, QStringLiteral("kg's."), ServiceColumn);
    text(surface, ServiceColumn, 4500, 10, QStringLiteral("Service."), Right);
    rule(surface, 4750);
}

// Grid rows 1, 2, ... up to and including the first with an empty column 0, never past row
// LastRow: the rows the sheet lists.
int sheetRows(const FlexGridModel& grid)
{
    int rows = 0;
    for (int row = 1; row <= LastRow && row < grid.rows(); ++row) {
        ++rows;
        if (grid.text(row, 0).isEmpty())
            break;
    }
    return rows;
}

// The sheet's rows, as sheetRows counts them. A row the grid does not have is a failure, after
// which the file holds the rows before it; a write that fails leaves the old file.
void writeWorkFile(const FlexGridModel& grid, const QString& path)
{
    CheckedSave file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw JobFailure(file.errorString());
    QStringList fields;
    for (int row = 1; row <= LastRow; ++row) {
        if (row >= grid.rows()) {
            file.commit();
            throw JobFailure(QStringLiteral("Subscript out of range: grid row %1").arg(row));
        }
        fields.clear();
        for (int col : Columns)
            fields.append(col < 0 ? QString() : grid.text(row, col));
        recordline::write(file, fields);
        if (fields[No].isEmpty())
            break;
    }
    if (!file.commit())
        throw JobFailure(file.errorString());
}

// The total after adding the text's leading number, rounded half to even; beyond 16 bits
// is a failure.
qint16 add(qint16 total, const QString& value)
{
    return numbers::toInt16OrFail(total + numbers::leadingNumber(value));
}

void printRows(PrintSurface& surface, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    RecordLineReader reader(file, FieldCount);
    double top = 5000;
    int rowsOnPage = 0;
    int rowsAllowed = FirstPageRows;
    qint16 packages = 0;
    qint16 weight = 0;
    while (!reader.atEnd()) {
        const QStringList f = reader.readFields(FieldCount);
        text(surface, NoColumn, top, 10, f[No], AddressColumn);
        text(surface, AddressColumn, top, 10, f[DeliverTo], ItemsColumn);
        text(surface, AddressColumn, top + 200, 10,
             QStringList{f[Address1], f[Address2], f[Town], f[County], f[PostCode]}.join(u' '),
             ItemsColumn);
        text(surface, ItemsColumn, top, 10, f[Items], KgsColumn);
        packages = add(packages, f[Items]);
        text(surface, KgsColumn, top, 10, f[Kgs], ServiceColumn);
        weight = add(weight, f[Kgs]);
        text(surface, ServiceColumn, top, 10, f[Serv], Right);
        if (!f[ConsigNo].isEmpty()) {
            surface.setForeColor(Red);
            text(surface, AddressColumn, top + 400, 10,
                 QStringLiteral("Consignment No. ") + f[ConsigNo], ItemsColumn);
        }
        surface.setForeColor(Black);
        surface.Line(Left, top + 674, Right, top + 675);
        top += 700;
        if (++rowsOnPage == rowsAllowed) {
            text(surface, 1000, top + 250, 10, creditWebLine(), Right);
            surface.NewPage();
            top = 2000;
            rowsOnPage = 0;
            rowsAllowed = LaterPageRows;
        }
    }
    // The totals stand right of the credit on the same line.
    constexpr double Totals = 7000;
    text(surface, Totals, top + 250, 10,
         QStringLiteral("Total No kg's = ") + QString::number(weight), Right);
    text(surface, Totals, top + 750, 10,
         QStringLiteral("Total No Packages = ") + QString::number(packages), Right);
    text(surface, 1000, top + 250, 10, creditWebLine(), Totals);
}

} // namespace

void PrintDispatchSheet(PrintSurface& surface, const DispatchSheetHeader& header,
                        const FlexGridModel& grid, const QString& workPath)
{
    try {
        // The paper the single labels take: Letter, or A4 on a printer that takes A4 and not
        // Letter. A printer with neither prints on the paper it holds.
        const int paper = singleLabelPaper(surface);
        if (surface.offersPaper(paper))
            surface.setPaperSize(paper);
        surface.setOrientation(PrintSurface::Portrait);
        surface.setForeColor(Black);
        printHeader(surface, header);
        writeWorkFile(grid, workPath);
        printRows(surface, workPath);
    } catch (const JobFailure&) {
        // The sheet ends here; what was drawn still prints.
    }
    endDocument(surface);
}

int dispatchSheetPages(const FlexGridModel& grid)
{
    // A full page moves the totals on to the next.
    const int rows = sheetRows(grid);
    return rows < FirstPageRows ? 1 : 2 + (rows - FirstPageRows) / LaterPageRows;
}
