/*
 * Builds and runs the dispatch list screen: a grid of consignments, a row of buttons, a
 * label-stock choice whose place a delete panel can take, and a details panel for the clicked row.
 * Consignments arrive through addConsignments, numbered from a row counter kept on Screens.
 * Deleting marks a row with "---" instead of removing it, so row numbers stay fixed and the set of
 * printed rows keeps pointing at the same consignments. Label jobs read the grid's model or the
 * details panel and go through runLabelJob, whose callback marks rows printed only if this screen
 * still exists when the labels are out.
 */
#include "screens/dispatch/flex.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/common/flex_grid_model.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/number_rules.h"
#include "core/common/twips.h"
#include "core/dispatch/flex_columns.h"
#include "core/dispatch/label_job.h"
#include "core/history/desk_history.h"
#include "core/printing/label_stock.h"
#include "screens/common/details_panel.h"
#include "screens/common/enter_key.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/dispatch/order_import.h"
#include "screens/printing/print_opt.h"
#include "screens/settings/form2.h"

namespace
{

// Runs a label job, then the printer choice, which calls printed once the labels have gone
// out whole. A job that stopped part-way says where, one that had nothing to print ends
// quietly.
void runLabelJob(Screens& screens, const std::function<void()>& job,
                 const std::function<void()>& printed)
{
    // The job runs to its end before anything else; a failure of either kind returns before the
    // sender check and the printer dialog, so printed is not called for it.
    try {
        job();
    } catch (const LabelJobFailure& failure) {
        tellLabelJobStopped(screens.messages(), failure.stop());
        return;
    } catch (const JobFailure&) {
        return;
    }
    // A sender that is not ready ends things here, before the printer choice, so no rows are
    // marked printed.
    if (!senderReadyForLabels(screens))
        return;
    // The callback is handed to PrintOpt before its dialog runs, so it is in place when the labels
    // go out; without a PrintOpt the dialog is still asked for, but nothing will call printed.
    if (auto* printOpt = screens.obtain<PrintOpt>())
        printOpt->whenLabelsOut(printed);
    screens.execDialog(QStringLiteral("PrintOpt"));
}

// Sizes and positions here and below are in twips, turned into pixels by the twips helpers; the
// grid's height is fixed, while SetFlexGrid sets its width from the title's.
constexpr int GridTop = 840;
constexpr int GridHeight = 2500;
constexpr int Frame2Width = 9750;
constexpr int Frame2Height = 600;
constexpr int Frame3Width = 12900;
constexpr int PanelHeight = 1100;
// The delete panel's prompt is at least this wide, and wider where the font needs it.
constexpr int PromptWidth = 4200;
// The details panel's three columns end here; a narrower panel draws them closer together.
constexpr int DetailsContentWidth = 13740;
constexpr int DetailsHeight = 2700;
// Colours as whole numbers, the form paintColours and the grid's colour setters take; DeletedWhite
// paints the emptied cell of a deleted row.
constexpr int LightGreen = 8454016;
constexpr int Cyan = 16776960;
constexpr int DeletedWhite = 16777215;

// A plain frame of a given size in twips; callers place it themselves with move().
QFrame* borderlessFrame(QWidget* parent, const char* name, int width, int height)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->resize(twips::size(width, height));
    return frame;
}

// setAutoDefault(false) keeps a focused button from making itself the default one.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

// The details panel's value boxes: 13 and 16, hidden, hold the number and colour a single
// label prints with.
constexpr DetailBox DetailBoxes[] = {
    {0, 1, nullptr, 240, 360},           {1, 2, nullptr, 240, 690},
    {2, 3, nullptr, 240, 1020},          {3, 4, nullptr, 240, 1350},
    {4, 5, nullptr, 240, 1680},          {5, 6, nullptr, 240, 2010},
    {6, 7, "Attn:", 5400, 360},          {7, 8, "Items:", 5400, 690},
    {8, 9, "Weight:", 5400, 1020},       {9, 10, "Pack:", 5400, 1350},
    {10, 11, "Cons.No.:", 5400, 1680},   {11, 12, "Service:", 5400, 2010},
    {12, 13, "Date:", 9600, 360},        {14, 15, "COD:", 9600, 690},
    {15, 16, "Invoice No:", 9600, 1020}, {13, -1, nullptr, 0, 0, "1"},
    {16, -1, nullptr, 0, 0, "16777215"}};

} // namespace

// Every part is built first and laid out once at the end, since the positions depend on widths
// measured while building: the prompt's text and the title that SetFlexGrid reads.
Flex::Flex(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Dispatch List."));
    setAutoFillBackground(true);
    m_title = makeScreenTitle(this, QStringLiteral("Dispatch List"), screens);
    // Panels are centred against the MDI area's visible width when there is one, otherwise against
    // the main window's width.
    const int screenWidth = screens.mdiArea()
                                ? twips::fromPixels(screens.mdiArea()->viewport()->width())
                                : mainWindowWidthTwips(screens);

    m_grid = new MSFlexGrid(this);
    m_grid->setTopTwips(GridTop);
    m_grid->setHeightTwips(GridHeight);
    m_grid->setAccessibleName(m_title->text());
    // Entering a cell fills the details panel and remembers its row for Print this label.
    connect(m_grid, &MSFlexGrid::EnterCell, this, &Flex::showDetails);

    // Buttons.
    m_frame2 = borderlessFrame(this, "Frame2", Frame2Width, Frame2Height);
    m_deleteButton = button(m_frame2, "DeleteButton", QStringLiteral("Delete Item."),
                            twips::rect(0, 60, 1800, 480));
    auto* clearButton =
        button(m_frame2, "clearButton", QStringLiteral("Clear."), twips::rect(1950, 60, 1800, 480));
    auto* importOrders = button(m_frame2, "ImportOrders", QStringLiteral("Import Orders."),
                                twips::rect(3900, 60, 1800, 480));
    auto* shape = new QLabel(m_frame2);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(twips::rect(5850, 0, 1920, 600));
    paintColours(shape, LightGreen);
    auto* printLabels = button(m_frame2, "PrintLabels", QStringLiteral("Print Labels."),
                               twips::rect(5910, 60, 1800, 480));
    auto* printFax = button(m_frame2, "PrintFaxButton", QStringLiteral("Print Disp.List"),
                            twips::rect(7950, 60, 1800, 480));
    // The leading :: reaches the free function, which the local button variable of the same name
    // would otherwise hide.
    connect(importOrders, &QPushButton::clicked, this, [this] { ::importOrders(this, m_screens); });
    connect(m_deleteButton, &QPushButton::clicked, this, &Flex::deleteItem);
    connect(clearButton, &QPushButton::clicked, this, &Flex::clearList);
    connect(printLabels, &QPushButton::clicked, this, &Flex::printLabels);
    connect(printFax, &QPushButton::clicked, this,
            [this] { m_screens.execDialog(QStringLiteral("selectprinter")); });

    // Label stock, left to right 0, 1, 3, 2.
    m_frame3 = borderlessFrame(this, "Frame3", Frame3Width, PanelHeight);
    const int lefts[4] = {0, 2700, 9900, 6300};
    const int widths[4] = {2500, 3400, 3000, 3400};
    for (int i = 0; i < 4; ++i) {
        m_stock[i] = new QRadioButton(labelStockCaption(i), m_frame3);
        m_stock[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        m_stock[i]->setGeometry(twips::rect(lefts[i], 360, widths[i], 380));
    }
    // The first stock starts checked, so labelStock finds a checked button unless the user's
    // choice changes that.
    m_stock[0]->setChecked(true);

    // Delete panel, in the same place as the stock choice. The prompt takes the width its
    // font needs, and the list and buttons follow it.
    m_frame1 = borderlessFrame(this, "Frame1", 0, PanelHeight);
    auto* prompt =
        new QLabel(QStringLiteral("Select Record Number to Delete, then  Press OK."), m_frame1);
    prompt->setObjectName(QStringLiteral("Label1"));
    // The prompt's measured text plus 8 pixels, turned into twips, with PromptWidth as the floor:
    // text measuring 3900 twips still gets 4200.
    const int promptWidth =
        std::max(PromptWidth,
                 twips::fromPixels(prompt->fontMetrics().horizontalAdvance(prompt->text()) + 8));
    // The 5400 twips after the prompt hold the list at +120 (to +1920), OK at +2160 (to +3560) and
    // Cancel at +3720 (to +5120), leaving 280 spare; a 4200-twip prompt gives a 9600-twip panel.
    const int frame1Width = promptWidth + 5400;
    m_frame1->resize(twips::size(frame1Width, PanelHeight));
    prompt->setGeometry(twips::rect(0, 360, promptWidth, 380));
    m_list1 = new QListWidget(m_frame1);
    m_list1->setObjectName(QStringLiteral("List1"));
    // A list is not named by a buddy label.
    m_list1->setAccessibleName(prompt->text());
    m_list1->setGeometry(twips::rect(promptWidth + 120, 0, 1800, PanelHeight));
    auto* ok = button(m_frame1, "OKButton", QStringLiteral("OK"),
                      twips::rect(promptWidth + 2160, 300, 1400, 480));
    auto* cancel = button(m_frame1, "Cancel", QStringLiteral("Cancel."),
                          twips::rect(promptWidth + 3720, 300, 1400, 480));
    connect(ok, &QPushButton::clicked, this, &Flex::confirmDelete);
    connect(cancel, &QPushButton::clicked, this, &Flex::cancelDelete);

    // Details of the clicked row. The panel is as wide as the grid; in a narrow main window
    // its columns close up.
    const double fit =
        std::min(1.0, twips::fromPixels(m_title->width()) / double(DetailsContentWidth));
    // fit is the share of DetailsContentWidth the title spans, capped at 1: a title 6870 twips
    // wide gives 0.5, placing the button at 4800 with a width of 1200.
    auto across = [fit](int t) { return int(t * fit); };
    // The panel is given the same fit that places the button below.
    m_details = new DetailsPanel(this, DetailBoxes, fit);
    auto* details = m_details;
    auto* printOne = button(details, "Command1", QStringLiteral("Print this label."),
                            twips::rect(across(9600), 1560, across(2400), 600));
    connect(printOne, &QPushButton::clicked, this, &Flex::printThisLabel);

    // Laid out once, here.
    SetFlexGrid();
    // The delete panel starts hidden; deleteItem shows it and hideDeletePanel brings the stock
    // choice back.
    m_frame1->hide();
    // Frames stack under the grid with 100-twip gaps: buttons at 3440, the stock choice and the
    // delete panel at 4140, details at 5340.
    const int frame2Top = GridTop + GridHeight + 100;
    // Centred; in a window narrower than a panel it starts at the left edge, where the
    // screen can scroll to it.
    const auto centred = [screenWidth](int width) {
        // A 12000-twip screen puts the 9750-wide button frame (12000 - 9750) / 2 = 1125 twips from
        // the left.
        return twips::toPixels(std::max(0, (screenWidth - width) / 2));
    };
    m_frame2->move(centred(Frame2Width), twips::toPixels(frame2Top));
    const int frame3Top = frame2Top + Frame2Height + 100;
    m_frame3->move(centred(Frame3Width), twips::toPixels(frame3Top));
    m_frame1->move(centred(frame1Width), twips::toPixels(frame3Top));
    // The details panel lines up with the grid, whose left and width SetFlexGrid has just set from
    // the title.
    details->setGeometry(twips::rect(m_grid->leftTwips(), frame3Top + PanelHeight + 100,
                                     m_grid->widthTwips(), DetailsHeight));
    enterPressesButtons(this);
}

// Applies the column format and widths scaled to the title's width, then lines the grid's left
// edge up with the title; clearList calls it again after emptying the grid.
void Flex::SetFlexGrid()
{
    m_screens.closeIfOpen(QStringLiteral("PrintFaxList"));
    m_grid->setFormatString(flexcolumns::formatString());
    const int titleWidth = twips::fromPixels(m_title->width());
    m_grid->setWidthTwips(titleWidth);
    auto widths = flexcolumns::widths(titleWidth);
    // A fixed column too narrow for its heading in the grid's font ("Items" in 400 twips) is
    // widened just enough; the last column gives up as much, so the columns still fit.
    constexpr int Last = flexcolumns::Count - 1;
    for (int c = 0; c < Last; ++c) {
        const int need = m_grid->headingWidth(c);
        // Columns given 0 or 1 are left alone. A column given 400 whose heading needs 520 becomes
        // 520, and the last column loses 120.
        if (widths[c] > 1 && widths[c] < need) {
            widths[Last] -= need - widths[c];
            widths[c] = need;
        }
    }
    for (int c = 0; c < flexcolumns::Count; ++c)
        m_grid->setColWidth(c, widths[c]);
    // While it is being created the registry shows it as soon as it has its frame.
    if (QMdiSubWindow* frame = Screens::frameOf(this))
        frame->show();
    // The grid's left is taken from the title's position, read after the frame has been shown.
    m_grid->setLeftTwips(twips::fromPixels(m_title->x()));
}

// The counter is held on Screens rather than here; an empty first cell means the list was cleared
// or never filled, so numbering starts again at 1.
int Flex::addConsignments(const QList<DispatchRecord>& records, const QString& colourName,
                          int colour)
{
    qint16& counter = m_screens.dispatchRowCounter;
    if (m_grid->textMatrix(1, 0).isEmpty())
        counter = 0;
    FlexGridModel& model = *m_grid->gridModel();
    constexpr int Centred[] = {recordfield::No, recordfield::Items, recordfield::Kgs,
                               recordfield::Date};
    int added = 0;
    for (const DispatchRecord& record : records) {
        // The next number is worked out in floating point and checked against qint16's range; at
        // the largest qint16 no value comes back, the loop stops and the rest are left out, which
        // the caller sees as a short count.
        const auto next = numbers::toInt16(counter + 1.0);
        if (!next)
            break;
        counter = *next;
        const int row = counter;
        // Rows 1 to 8 go into rows the grid already has; each later number grows the grid by one
        // row.
        if (row > 8)
            m_grid->setRows(m_grid->rows() + 1);
        // A copy is numbered with its row and given the colour's name; the caller's records stay
        // as they are.
        DispatchRecord r = record;
        r.No = QString::number(row);
        r.Colour = colourName;
        for (int c = 0; c < DispatchRecord::FieldCount; ++c) {
            model.setText(row, c, r.field(c));
            // The colour cell gets the same back and fore colour, so it shows only the colour;
            // every other cell is aligned, with the number, items, weight and date centred and the
            // rest left.
            if (c == recordfield::Colour) {
                model.setBackColour(row, c, colour);
                model.setForeColour(row, c, colour);
            } else {
                const bool centred =
                    std::find(std::begin(Centred), std::end(Centred), c) != std::end(Centred);
                model.setAlignment(row, c,
                                   centred ? FlexGridModel::AlignCentred
                                           : FlexGridModel::AlignLeftCentred);
            }
        }
        ++added;
    }
    // With nothing added, the striping and the current cell stay as they were.
    if (added == 0)
        return 0;
    int lastStriped = 1;
    // Every odd row up to the counter is striped again, earlier rows included, the colour column
    // aside: with 6 rows, rows 1, 3 and 5 turn cyan and row 5 becomes current.
    for (int r = 1; r <= counter; r += 2) {
        for (int c = 0; c < DispatchRecord::FieldCount; ++c)
            if (c != recordfield::Colour)
                model.setBackColour(r, c, Cyan);
        lastStriped = r;
    }
    // The current cell is left where striping cell by cell leaves it, as the details panel
    // and a click on that cell expect.
    m_grid->setRow(lastStriped);
    m_grid->setCol(recordfield::InvNo);
    return added;
}

QSet<QString> Flex::consignmentNumbers() const
{
    QSet<QString> numbers;
    for (const int r : consignmentRows())
        numbers.insert(m_grid->textMatrix(r, recordfield::ConsigNo));
    // A row blank in the consignment-number column adds an empty string, which is dropped here so
    // it never counts as a listed number.
    numbers.remove(QString());
    return numbers;
}

int Flex::labelStock() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_stock[i]->isChecked())
            return i;
    }
    // With no button checked, the first stock is given.
    return 0;
}

void Flex::hideDeletePanel()
{
    // A keyboard user in the panel goes back to the button that opened it.
    const bool inPanel = m_frame1->isAncestorOf(QApplication::focusWidget());
    m_frame1->hide();
    m_frame3->show();
    if (inPanel)
        m_deleteButton->setFocus(Qt::OtherFocusReason);
}

void Flex::showDetails()
{
    // The selected row is stored for printThisLabel, which marks it printed once its label is out.
    m_detailsRow = m_grid->rowSel();
    m_details->showSelectedRow(*m_grid);
}

QList<int> Flex::consignmentRows() const
{
    QList<int> rows;
    for (int r = 1; r < m_grid->rows(); ++r) {
        const QString no = m_grid->textMatrix(r, 0);
        if (no.isEmpty())
            break;
        // A deleted row, its number replaced by "---", is skipped but does not end the walk.
        if (no != QStringLiteral("---"))
            rows.append(r);
    }
    return rows;
}

int Flex::unprintedConsignments() const
{
    const QList<int> rows = consignmentRows();
    // m_printed holds row numbers, which stay valid because deleting marks a row without removing
    // it; clearList empties the set together with the grid.
    return int(
        std::count_if(rows.begin(), rows.end(), [this](int r) { return !m_printed.contains(r); }));
}

DispatchRecord Flex::detailsRecord() const
{
    DispatchRecord r;
    // Box 13 holds the number, boxes 0 to 12 fill fields 1 to 13 in order, and boxes 16, 14 and 15
    // give the colour, COD and invoice number.
    r.No = m_details->text(13);
    for (int i = 0; i <= 12; ++i)
        r.field(i + 1) = m_details->text(i);
    r.Colour = m_details->text(16);
    r.COD = m_details->text(14);
    r.InvNo = m_details->text(15);
    return r;
}

void Flex::deleteItem()
{
    // Lists every numbered row, deleted ones included, and puts the delete panel in the stock
    // frame's place with focus on the list.
    m_frame3->hide();
    m_list1->clear();
    for (int r = 1; r < m_grid->rows(); ++r) {
        const QString no = m_grid->textMatrix(r, 0);
        if (!no.isEmpty())
            m_list1->addItem(no);
    }
    m_frame1->show();
    m_list1->setFocus(Qt::OtherFocusReason);
}

void Flex::confirmDelete()
{
    // Only a highlighted entry counts; the list's focus item alone is not a choice.
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    const QString no = selected.isEmpty() ? QString() : selected.first()->text();
    // Choosing a deleted row's "---" entry is ignored without a message.
    if (no == QStringLiteral("---"))
        return;
    if (selected.isEmpty()) {
        m_screens.messages().show(QStringLiteral("Please HIGHLIGHT a Number."),
                                  QStringLiteral("Re-Select..."), MessageService::Icon::None);
        return;
    }
    // The panel closes before the grid changes, so focus that was in it goes back to the Delete
    // button.
    hideDeletePanel();
    // The first row with the chosen number is marked: cells 0 to 15 read "---", then column 14 is
    // emptied and painted white. The row stays, so later rows keep their numbers and printed
    // marks.
    for (int r = 1; r < m_grid->rows(); ++r) {
        if (m_grid->textMatrix(r, 0) != no)
            continue;
        m_grid->setRow(r);
        for (int c = 0; c <= 15; ++c) {
            m_grid->setCol(c);
            m_grid->setText(QStringLiteral("---"));
            m_grid->setCellAlignment(4);
        }
        m_grid->setCol(14);
        m_grid->setText(QString());
        m_grid->setCellBackColor(DeletedWhite);
        break;
    }
}

void Flex::cancelDelete()
{
    hideDeletePanel();
}

void Flex::clearList()
{
    // After OK, the grid and the printed-row set are emptied and SetFlexGrid restores headings and
    // widths; the next addConsignments then finds an empty first row and numbers from 1 again.
    const auto answer = m_screens.messages().show(
        QStringLiteral("Do you want to clear the list"), QStringLiteral("Warning!"),
        MessageService::Icon::None, MessageService::Buttons::OkCancel);
    if (answer != MessageService::Answer::Ok)
        return;
    m_grid->clear();
    m_printed.clear();
    SetFlexGrid();
}

void Flex::printLabels()
{
    m_screens.closeIfOpen(QStringLiteral("Form3"));
    // An empty first cell means nothing to print, so no job is started.
    if (m_grid->textMatrix(1, 0).isEmpty()) {
        m_screens.messages().show(labeljob::EmptyListMessage, applicationTitle(),
                                  MessageService::Icon::Information);
        return;
    }
    // The rows as the job reads them; the list may not change while the printer choice is up,
    // but this screen may be gone by the time the labels are out.
    const QList<int> rows = consignmentRows();
    runLabelJob(
        m_screens,
        [this] {
            labeljob::runListJob(*m_grid->gridModel(),
                                 m_screens.seams().dataFile(QStringLiteral("printlabels.txt")),
                                 *deskHistory(m_screens.seams()));
        },
        [flex = QPointer<Flex>(this), rows] {
            // The QPointer turns null once this screen is deleted, so a late callback does
            // nothing.
            if (flex)
                flex->m_printed.unite(QSet<int>(rows.begin(), rows.end()));
        });
}

void Flex::printThisLabel()
{
    // The row is taken now; the record itself is read from the details panel when the job runs.
    const int row = m_detailsRow;
    runLabelJob(
        m_screens,
        [this] {
            labeljob::runSingleLabelJob(
                detailsRecord(), m_screens.seams().locale,
                m_screens.seams().dataFile(QStringLiteral("printlabels.txt")),
                *deskHistory(m_screens.seams()));
        },
        [flex = QPointer<Flex>(this), row] {
            // Row 0 is the starting value, before any cell was entered, so nothing is marked then.
            if (flex && row > 0)
                flex->m_printed.insert(row);
        });
}
