/*
 * Exercises MSFlexGrid and its FlexGridModel through Qt Test: format strings that set headings,
 * row and column changes, clearing, a row source serving long lists, text storage, the item roles
 * views read, change signals, the EnterCell signal and geometry in twips. Grid row 0 holds the
 * headings and is served as the model's horizontal header, so grid row r is QModelIndex row r - 1,
 * while FlexGridModel's own text and colour calls take grid rows. writeCell moves the current cell
 * before writing, because setText and the cell style setters act on the current cell. Style and
 * its toString let QCOMPARE check and print colour and alignment together.
 */
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "core/common/twips.h"
#include "screens/common/msflexgrid.h"

namespace
{

// Seventeen headings; the fifteenth is empty, and the closing bar ends the string without adding
// an eighteenth column.
const QString DispatchHeadings = QStringLiteral(
    "No|Deliver to:|Address1|Address2|Town|County|P.Code|Country|Items|Kgs|Pack|Consig.No.|"
    "Serv|Date||COD|Inv No|");

// Holds the three ints the model keeps for a cell, each FlexGridModel::Unset where nothing was
// written.
struct Style {
    int back;
    int fore;
    int alignment;
    bool operator==(const Style&) const = default;
};

Style styleAt(const MSFlexGrid& grid, int row, int col)
{
    const FlexGridModel& model = *grid.gridModel();
    return {model.backColour(row, col), model.foreColour(row, col), model.alignment(row, col)};
}

// Row and column must be set first: every later call here acts on whatever cell is current.
void writeCell(MSFlexGrid& grid, int row, int col, const QString& text, int back, int fore,
               int alignment)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setText(text);
    grid.setCellBackColor(back);
    grid.setCellForeColor(fore);
    grid.setCellAlignment(alignment);
}

// QCOMPARE on two Styles finds this overload to print both sides on failure;
// QTest::toString(QString) returns a newly allocated char array that QTest deletes after printing.
char* toString(const Style& s)
{
    return QTest::toString(
        QStringLiteral("back %1 fore %2 alignment %3").arg(s.back).arg(s.fore).arg(s.alignment));
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void formatString_data();
    void formatString();
    void changingColumnsKeepsCells();
    void rowsGrowWithEmptyRows();
    void clearEmptiesEveryCellAndKeepsRows();
    void rowsFromASource();
    void settingTextKeepsStyle_data();
    void settingTextKeepsStyle();
    void rewrittenTextsNeverDisturbOtherCells();
    void modelServesTheCellRoles();
    void viewsHearOfChangedCells();
    void textMatrixLeavesTheCurrentCell();
    void enterCellOnlyWhenTheUserMoves_data();
    void enterCellOnlyWhenTheUserMoves();
    void geometryAndWidthsInTwips();
    void longListKeepsEveryColumnInView();
};

void TestGrid::formatString_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("headings");
    const QStringList dispatch = {"No",     "Deliver to:", "Address1", "Address2", "Town",
                                  "County", "P.Code",      "Country",  "Items",    "Kgs",
                                  "Pack",   "Consig.No.",  "Serv",     "Date",     "",
                                  "COD",    "Inv No"};
    QTest::newRow("closing bar adds no column") << DispatchHeadings << dispatch;
    QTest::newRow("without closing bar") << DispatchHeadings.chopped(1) << dispatch;
    QTest::newRow("empty heading at the end") << "a|b||" << QStringList{"a", "b", ""};
    QTest::newRow("single heading") << "No" << QStringList{"No"};
}

void TestGrid::formatString()
{
    QFETCH(QString, format);
    QFETCH(QStringList, headings);
    MSFlexGrid grid;
    // A wider format first shows that a later, narrower one replaces the columns rather than
    // adding to them.
    grid.setFormatString("x|y|z|w|v|u|t|s|r|q|p|o|n|m|l|k|j|i|h|g");
    grid.setFormatString(format);
    const FlexGridModel& model = *grid.gridModel();
    QCOMPARE(model.columnCount(), headings.size());
    for (int c = 0; c < headings.size(); ++c) {
        QCOMPARE(grid.textMatrix(0, c), headings[c]);
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headings[c]);
    }
    // The row count stays 10 whatever the format: the heading row plus nine model rows.
    QCOMPARE(grid.rows(), 10);
}

void TestGrid::changingColumnsKeepsCells()
{
    MSFlexGrid grid;
    grid.setFormatString("a|b|c");
    writeCell(grid, 2, 1, "two-one", 255, 65280, 4);
    writeCell(grid, 3, 2, "three-two", 0, 0, 1);
    writeCell(grid, 3, 0, "three-zero", 16711680, 255, 1);

    grid.setFormatString("a|b|c|d|e");
    QCOMPARE(grid.textMatrix(2, 1), "two-one");
    QCOMPARE(grid.textMatrix(3, 2), "three-two");
    QCOMPARE(grid.textMatrix(3, 0), "three-zero");
    QCOMPARE(styleAt(grid, 2, 1), (Style{255, 65280, 4}));
    // Columns added by a wider format start empty.
    QCOMPARE(grid.textMatrix(2, 3), QString());

    // Narrowing to two columns drops column 2's cells, so widening back gives an empty, unstyled
    // cell rather than "three-two".
    grid.setFormatString("a|b");
    QCOMPARE(grid.textMatrix(2, 1), "two-one");
    QCOMPARE(grid.textMatrix(3, 0), "three-zero");
    QCOMPARE(grid.textMatrix(3, 2), QString());
    grid.setFormatString("a|b|c");
    QCOMPARE(grid.textMatrix(3, 2), QString());
    QCOMPARE(styleAt(grid, 3, 2),
             (Style{FlexGridModel::Unset, FlexGridModel::Unset, FlexGridModel::Unset}));
}

void TestGrid::rowsGrowWithEmptyRows()
{
    MSFlexGrid grid;
    // A default-constructed grid carries this object name.
    QCOMPARE(grid.objectName(), "MSFlexGrid1");
    grid.setFormatString(DispatchHeadings);
    QCOMPARE(grid.rows(), 10);
    // The model counts one row fewer, since the heading row is its header.
    QCOMPARE(grid.gridModel()->rowCount(), 9);
    writeCell(grid, 9, 16, "last", 16776960, 0, 1);

    grid.setRows(11);
    QCOMPARE(grid.rows(), 11);
    QCOMPARE(grid.gridModel()->rowCount(), 10);
    QCOMPARE(grid.textMatrix(9, 16), "last");
    QCOMPARE(grid.textMatrix(10, 16), QString());

    // Rows cut by shrinking come back empty and unstyled when the grid grows again; the heading
    // row is untouched.
    grid.setRows(5);
    grid.setRows(12);
    for (int r = 5; r < 12; ++r) {
        QCOMPARE(grid.textMatrix(r, 16), QString());
        QCOMPARE(styleAt(grid, r, 16).back, FlexGridModel::Unset);
    }
    QCOMPARE(grid.textMatrix(0, 16), "Inv No");
}

namespace
{

// Row r, column c reads "r.c"; column 1 is red and centred.
class Numbered : public FlexGridModel::RowSource
{
public:
    QString text(int row, int col) const override
    {
        return QStringLiteral("%1.%2").arg(row).arg(col);
    }
    int backColour(int, int col) const override { return col == 1 ? 255 : FlexGridModel::Unset; }
    int alignment(int, int col) const override
    {
        return col == 1 ? FlexGridModel::AlignCentred : FlexGridModel::Unset;
    }
};

} // namespace

// A long answer shown from a source: its rows read from it, stored rows follow them, writes
// to its rows are dropped, and clear() or fewer rows let them go without a cell made for each.
void TestGrid::rowsFromASource()
{
    MSFlexGrid grid;
    grid.setFormatString(QStringLiteral("No|Name|Town"));
    writeCell(grid, 3, 2, "old", 255, 255, 4);
    FlexGridModel* model = grid.gridModel();
    // The source's million rows replace the stored data rows, which is why old row 3 no longer
    // reads "old"; rows() counts them plus the heading. The two rows setRows adds are stored rows
    // after them. Grid row r reads source row r - 1, so row 1000000 gives "999999.2".
    model->setRowSource(std::make_shared<Numbered>(), 1000000);
    QCOMPARE(grid.rows(), 1000001);
    grid.setRows(1000003);
    QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("Name"));
    QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("0.0"));
    QCOMPARE(grid.textMatrix(1000000, 2), QStringLiteral("999999.2"));
    QCOMPARE(grid.textMatrix(1000001, 2), QString());
    QCOMPARE(grid.textMatrix(3, 2), QStringLiteral("2.2")); // the old row 3 is gone
    QCOMPARE(model->backColour(5, 1), 255);
    QCOMPARE(model->backColour(5, 2), FlexGridModel::Unset);
    QCOMPARE(model->foreColour(5, 1), FlexGridModel::Unset);
    // Index row 4 is grid row 5 and source row 4; AlignCentred comes out as Qt::AlignCenter and
    // back colour 255 as red.
    QCOMPARE(model->index(4, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model->index(4, 1).data().toString(), QStringLiteral("4.1"));
    QCOMPARE(model->index(4, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // Grid row 7 belongs to the source, so the write is dropped and the source text "6.1" still
    // shows.
    model->setText(7, 1, QStringLiteral("written"));
    QCOMPARE(grid.textMatrix(7, 1), QStringLiteral("6.1"));
    model->setText(1000002, 1, QStringLiteral("after"));
    QCOMPARE(grid.textMatrix(1000002, 1), QStringLiteral("after"));
    // Changing the column count keeps both the stored row and the source, which now also serves
    // column 3.
    model->setColumns(4);
    QCOMPARE(grid.textMatrix(1000002, 1), QStringLiteral("after"));
    QCOMPARE(grid.textMatrix(9, 3), QStringLiteral("8.3"));

    // clear keeps the row count but lets go of the source, so its rows read empty and unset.
    grid.clear();
    QCOMPARE(grid.rows(), 1000003);
    QCOMPARE(grid.textMatrix(9, 3), QString());
    QCOMPARE(model->backColour(5, 1), FlexGridModel::Unset);
    grid.setRows(10);
    QCOMPARE(grid.rows(), 10);
    model->setText(5, 1, QStringLiteral("stored"));
    QCOMPARE(grid.textMatrix(5, 1), QStringLiteral("stored"));
}

void TestGrid::clearEmptiesEveryCellAndKeepsRows()
{
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    grid.setRows(14);
    // Fills every data cell with text and style, then writes one heading cell, so clear must empty
    // both kinds.
    for (int r = 1; r < grid.rows(); ++r)
        for (int c = 0; c < 17; ++c)
            writeCell(grid, r, c, QStringLiteral("cell %1 %2").arg(r).arg(c), 16776960, 255, 4);
    writeCell(grid, 0, 3, "Address2", 255, 255, 1);

    grid.clear();

    QCOMPARE(grid.rows(), 14);
    QCOMPARE(grid.gridModel()->columns(), 17);
    const QModelIndex unset = grid.gridModel()->index(5, 14);
    // An unset background is served to views as white.
    QCOMPARE(unset.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < 17; ++c) {
            grid.setRow(r);
            grid.setCol(c);
            QCOMPARE(grid.text(), QString());
            // The current-cell getters read 0 for an unset colour, while the model itself reports
            // Unset.
            QCOMPARE(grid.cellBackColor(), 0);
            QCOMPARE(grid.cellForeColor(), 0);
            QCOMPARE(grid.gridModel()->alignment(r, c), FlexGridModel::Unset);
        }
    }

    // Filling again after a clear starts from a clean slate.
    grid.setFormatString(DispatchHeadings);
    // Only the written cell holds text after the clear, and the heading row is back from the new
    // format.
    writeCell(grid, 1, 0, "1", 16776960, 0, 4);
    QCOMPARE(grid.textMatrix(1, 0), "1");
    QCOMPARE(grid.textMatrix(1, 1), QString());
    QCOMPARE(grid.textMatrix(0, 16), "Inv No");
}

void TestGrid::settingTextKeepsStyle_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("longer text") << 3 << "Box"
                                 << "Carton and pallet";
    QTest::newRow("shorter text") << 3 << "Carton and pallet"
                                  << "Box";
    QTest::newRow("emptied") << 1 << "Leeds"
                             << "";
    QTest::newRow("first text") << 1 << ""
                                << "Leeds";
    QTest::newRow("heading cell") << 0 << "Date"
                                  << "Date of despatch";
}

void TestGrid::settingTextKeepsStyle()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, after);
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    // Column 14 is the empty-heading column; the neighbour checks that resizing one cell's text
    // shifts nothing next to it.
    writeCell(grid, row, 13, before, 16776960, 4194304, 4);
    writeCell(grid, row, 14, "neighbour", 65535, 65535, 1);

    grid.setRow(row);
    grid.setCol(13);
    grid.setText(after);

    QCOMPARE(grid.text(), after);
    QCOMPARE(styleAt(grid, row, 13), (Style{16776960, 4194304, 4}));
    QCOMPARE(grid.textMatrix(row, 14), "neighbour");
    QCOMPARE(styleAt(grid, row, 14), (Style{65535, 65535, 1}));
}

// Texts share one buffer that is packed as rewrites leave old characters behind; a fault
// there shows as one cell reading another's text.
void TestGrid::rewrittenTextsNeverDisturbOtherCells()
{
    FlexGridModel model;
    model.setColumns(17);
    model.setRows(300);
    // Text for a cell in a given round: a letter repeated 0 to 12 times, then r*100 + c. For r 1,
    // c 2, round 0 that is "d" nine times then "102". The length changes from round to round, so
    // rewrites both grow and shrink the stored text.
    const auto expected = [](int r, int c, int round) {
        return QString(QLatin1Char('a' + (r + c + round) % 26)).repeated((r * 7 + c + round) % 13) +
               QString::number(r * 100 + c);
    };
    // Cells where (r + c + round) % 3 is 0 are skipped that round and must keep their earlier
    // text.
    for (int round = 0; round < 6; ++round) {
        for (int r = 0; r < model.rows(); ++r)
            for (int c = 0; c < 17; ++c)
                if ((r + c + round) % 3 != 0)
                    model.setText(r, c, expected(r, c, round));
        for (int r = 0; r < model.rows(); ++r)
            for (int c = 0; c < 17; ++c) {
                // Walks back to the latest round that wrote this cell. For r 0, c 0 round 0 is
                // skipped, so the cell reads empty; in round 3 it is skipped again and still reads
                // round 2's text.
                int last = round;
                while (last >= 0 && (r + c + last) % 3 == 0)
                    --last;
                QCOMPARE(model.text(r, c), last < 0 ? QString() : expected(r, c, last));
            }
    }
}

void TestGrid::modelServesTheCellRoles()
{
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    writeCell(grid, 1, 2, "12 Station Road", 255, 16711680, 4);
    writeCell(grid, 2, 4, "Leeds", 65280, 4194304, 1);
    const FlexGridModel& model = *grid.gridModel();

    // Grid row 1 is model row 0: the heading row is the header.
    const QModelIndex set = model.index(0, 2);
    // The colour int keeps red in the low byte and blue in the high byte: 255 gives red, 16711680
    // blue, 4194304 dark blue (0, 0, 64).
    QCOMPARE(set.data(Qt::DisplayRole).toString(), "12 Station Road");
    QCOMPARE(set.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(set.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    // Alignment 4 is served as centred, 1 as left and vertically centred.
    QCOMPARE(set.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    const QModelIndex left = model.index(1, 4);
    QCOMPARE(left.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    QCOMPARE(left.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 64));
    QCOMPARE(left.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    const QModelIndex unset = model.index(1, 2);
    QCOMPARE(unset.data(Qt::DisplayRole).toString(), QString());
    QCOMPARE(unset.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "Deliver to:");
}

// Changes are announced as one block per pass of the event loop; a view must still hear of
// every changed cell, headings included.
void TestGrid::viewsHearOfChangedCells()
{
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    // Flushes the announcement from setFormatString so both spies start at zero.
    QCoreApplication::processEvents();
    const FlexGridModel& model = *grid.gridModel();
    QSignalSpy cells(&model, &FlexGridModel::dataChanged);
    QSignalSpy headings(&model, &FlexGridModel::headerDataChanged);

    writeCell(grid, 2, 3, "C123", 255, 0, 1);
    writeCell(grid, 5, 1, "Acme Ltd", 0, 0, 1);
    grid.setRow(0);
    grid.setCol(4);
    grid.setText("Town");
    QCoreApplication::processEvents();

    // The writes at grid rows 2 and 5 (model rows 1 and 4), columns 3 and 1, arrive as one
    // dataChanged whose block must cover them all.
    QCOMPARE(cells.count(), 1);
    const auto topLeft = cells[0][0].value<QModelIndex>();
    const auto bottomRight = cells[0][1].value<QModelIndex>();
    QVERIFY(topLeft.row() <= 1 && topLeft.column() <= 1);
    QVERIFY(bottomRight.row() >= 4 && bottomRight.column() >= 3);
    QCOMPARE(headings.count(), 1);
    // headerDataChanged carries orientation, first and last section; the range must include
    // section 4.
    QVERIFY(headings[0][1].toInt() <= 4 && headings[0][2].toInt() >= 4);
}

void TestGrid::textMatrixLeavesTheCurrentCell()
{
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    writeCell(grid, 6, 1, "Acme Ltd", 16776960, 0, 1);
    writeCell(grid, 3, 5, "West Yorkshire", 0, 0, 1);

    // Reading textMatrix, even of a heading, must not move the current cell away from the last one
    // written.
    QCOMPARE(grid.textMatrix(6, 1), "Acme Ltd");
    QCOMPARE(grid.textMatrix(0, 1), "Deliver to:");
    QCOMPARE(grid.row(), 3);
    QCOMPARE(grid.col(), 5);
    QCOMPARE(grid.text(), "West Yorkshire");
}

void TestGrid::enterCellOnlyWhenTheUserMoves_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("toRow"); // where the mouse clicks; ignored for the key
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("raised");
    QTest::addColumn<int>("rowSel");
    QTest::addColumn<int>("col");
    // The last two values are where the current cell must end up; rowSel follows row.
    QTest::newRow("click on another cell") << true << 5 << 3 << 1 << 1 << 5 << 3;
    QTest::newRow("click on another column") << true << 2 << 4 << 1 << 1 << 2 << 4;
    // The user has not been there yet: the program moved there.
    QTest::newRow("click on the cell the program left current")
        << true << 2 << 1 << 1 << 1 << 2 << 1;
    QTest::newRow("second click on the same cell") << true << 5 << 3 << 2 << 1 << 5 << 3;
    // From the program's current cell at row 2, column 1, the down arrow moves to row 3.
    QTest::newRow("down arrow") << false << 0 << 0 << 1 << 1 << 3 << 1;
}

void TestGrid::enterCellOnlyWhenTheUserMoves()
{
    QFETCH(bool, byMouse);
    QFETCH(int, toRow);
    QFETCH(int, toCol);
    QFETCH(int, clicks);
    QFETCH(int, raised);
    QFETCH(int, rowSel);
    QFETCH(int, col);
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    // 17 columns of 900 twips (15300) exceed the 12000-twip width; the grid is shown so clicks and
    // keys reach its viewport.
    for (int c = 0; c < 17; ++c)
        grid.setColWidth(c, 900);
    grid.setWidthTwips(12000);
    grid.setHeightTwips(3000);
    QSignalSpy entered(&grid, &MSFlexGrid::EnterCell);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Neither the program's own moves nor rows vanishing under the current cell count.
    writeCell(grid, 8, 7, "written by the program", 0, 0, 1);
    QCoreApplication::processEvents();
    // Shrinking to six rows removes row 8 from under the current cell.
    grid.setRows(6);
    grid.setRows(10);
    grid.setRow(2);
    grid.setCol(1);
    QCoreApplication::processEvents();
    QCOMPARE(entered.count(), 0);

    if (byMouse) {
        // Grid row toRow is model row toRow - 1, since row 0 is the header.
        const QModelIndex at = grid.gridModel()->index(toRow - 1, toCol);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(at).center());
    } else {
        QTest::keyClick(&grid, Qt::Key_Down);
    }

    QCOMPARE(entered.count(), raised);
    QCOMPARE(grid.rowSel(), rowSel);
    QCOMPARE(grid.row(), rowSel);
    QCOMPARE(grid.col(), col);
}

void TestGrid::geometryAndWidthsInTwips()
{
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    grid.setLeftTwips(480);
    grid.setTopTwips(840);
    grid.setWidthTwips(12510);
    grid.setHeightTwips(2500);
    // At 15 twips to a pixel, as these numbers show: 480 gives 32, 840 gives 56, 12510 gives 834,
    // and 2500 gives 166.67, rounded to 167.
    QCOMPARE(grid.geometry(), QRect(32, 56, 834, 167));
    // Reads give back what was set, so layouts that add twips up stay exact.
    QCOMPARE(grid.topTwips() + grid.heightTwips() + 100, 3440);
    // Had the height been derived from 167 pixels it would read 2505, breaking the sum above.
    QCOMPARE(grid.leftTwips(), 480);
    QCOMPARE(grid.widthTwips(), 12510);

    // After a resize in pixels, the twips come from them: 100 × 15 and 200 × 15.
    grid.resize(100, 200);
    QCOMPARE(grid.widthTwips(), 1500);
    QCOMPARE(grid.heightTwips(), 3000);

    grid.setColWidth(1, 1496);
    grid.setColWidth(7, 1);
    grid.setColWidth(15, 599);
    // 1496 twips rounds to 100 pixels and 1 twip to 0, hiding column 7, while colWidth returns the
    // twips as set.
    QCOMPARE(grid.columnWidth(1), 100);
    QCOMPARE(grid.columnWidth(7), 0);
    QCOMPARE(grid.colWidth(1), 1496);
    QCOMPARE(grid.colWidth(7), 1);
    QCOMPARE(grid.colWidth(15), 599);
}

void TestGrid::longListKeepsEveryColumnInView()
{
    // Ten rows in 2500 twips, columns filling the grid's width, as the list has them.
    MSFlexGrid grid;
    grid.setFormatString(DispatchHeadings);
    grid.setWidthTwips(12510);
    grid.setHeightTwips(2500);
    // Sixteen columns of 780 plus column 7's 1 twip make 12481 twips, within the 12510 width.
    for (int c = 0; c < 17; ++c)
        grid.setColWidth(c, c == 7 ? 1 : 780);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // QTRY waits, since scroll bar visibility is settled by layout events after showing.
    QTRY_VERIFY(!grid.verticalScrollBar()->isVisible());
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
    QCOMPARE(grid.colWidth(16), 780);

    // The scroll bar of a long list takes its room from the last column.
    grid.setRows(20);
    QTRY_VERIFY(grid.verticalScrollBar()->isVisible());
    QTRY_VERIFY(!grid.horizontalScrollBar()->isVisible());
    // The last column now gives up pixels so the header fits the narrowed viewport.
    QVERIFY(grid.columnWidth(16) < twips::toPixels(780));
    QVERIFY(grid.horizontalHeader()->length() <= grid.viewport()->width());

    // And has it back when the list is short again.
    grid.setRows(10);
    QTRY_VERIFY(!grid.verticalScrollBar()->isVisible());
    QTRY_COMPARE(grid.colWidth(16), 780);
}

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
