/*
 * A screen that checks today's consignments against a barcode scanner before collection. It loads
 * the day's consignments from the history into a CollectionTally and shows one table row per tally
 * item, in the same order. Every scan entered in the scan box goes to the tally, which counts it,
 * rejects it or fails to keep it. The row, the running total and the message line are then
 * repainted from the tally. Printing builds a sheet grid from the chosen consignments and hands it
 * to the selectprinter dialog, after asking what to do about parcels still unscanned.
 */
#include "screens/courier/collection_check.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "core/common/clock.h"
#include "core/common/flex_grid_model.h"
#include "core/common/message_service.h"
#include "core/common/twips.h"
#include "core/courier/collection_list.h"
#include "core/courier/collection_tally.h"
#include "screens/common/enter_key.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/courier/select_printer.h"

namespace
{

const QString Title = QStringLiteral("Collection Check.");
const QColor Complete(0x90, 0xEE, 0x90);
constexpr int Left = 480;
constexpr int ListTop = 1800;
constexpr int ListHeight = 4500;

// A consignment of 3 parcels with 2 scanned reads "2 of 3".
QString ofText(const CollectionTally::Item& item)
{
    return QStringLiteral("%1 of %2").arg(item.scanned).arg(item.packages);
}

// The sheet's rows: the consignments given, numbered from 1, then the empty row the sheet
// ends with.
std::shared_ptr<FlexGridModel> sheetGrid(const QList<DispatchRecord>& records)
{
    auto grid = std::make_shared<FlexGridModel>();
    grid->setColumns(DispatchRecord::FieldCount);
    // Two records give four rows: row 0 is left unfilled, rows 1 and 2 hold the records, and row 3
    // stays empty.
    grid->setRows(int(records.size()) + 2);
    for (int i = 0; i < records.size(); ++i) {
        // A copy, so that No can be set to the sheet position without touching the caller's list.
        DispatchRecord r = records[i];
        r.No = QString::number(i + 1);
        for (int c = 0; c < DispatchRecord::FieldCount; ++c)
            grid->setText(i + 1, c, r.field(c));
    }
    return grid;
}

} // namespace

CollectionCheck::CollectionCheck(Screens& screens) : m_screens(screens)
{
    setWindowTitle(Title);
    setAutoFillBackground(true);
    QLabel* title = makeScreenTitle(this, Title, screens);
    // The message line, list and total take the title's width, so they line up under it.
    const int width = twips::fromPixels(title->width());

    auto* scanCaption = new QLabel(QStringLiteral("Scan:"), this);
    scanCaption->setObjectName(QStringLiteral("ScanCaption"));
    scanCaption->setGeometry(twips::rect(Left, 900, 900, 400));
    m_scanBox = new QLineEdit(this);
    m_scanBox->setObjectName(QStringLiteral("ScanBox"));
    m_scanBox->setGeometry(twips::rect(Left + 960, 900, 4200, 400));
    scanCaption->setBuddy(m_scanBox);
    // Lets eventFilter catch a Tab typed into the scan box.
    m_scanBox->installEventFilter(this);
    connect(m_scanBox, &QLineEdit::returnPressed, this, &CollectionCheck::scanEntered);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("ScanMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setGeometry(twips::rect(Left, 1380, width, 360));

    // The third column starts empty and is filled by showItem.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Consignment"), QStringLiteral("Deliver to"), QStringLiteral("Scanned")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("CollectionList"));
    m_table->setModel(m_model);
    m_table->setAccessibleName(QStringLiteral("Consignments printed today"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of moving from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setGeometry(twips::rect(Left, ListTop, width, ListHeight));

    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("TotalLabel"));
    m_total->setGeometry(twips::rect(Left, ListTop + ListHeight + 120, width, 360));

    const int buttonsTop = ListTop + ListHeight + 600;
    auto* undo = new QPushButton(QStringLiteral("Undo last scan"), this);
    undo->setObjectName(QStringLiteral("UndoScan"));
    undo->setGeometry(twips::rect(Left, buttonsTop, 2400, 480));
    undo->setAutoDefault(false);
    auto* print = new QPushButton(QStringLiteral("Print Dispatch Sheet"), this);
    print->setObjectName(QStringLiteral("PrintSheet"));
    print->setGeometry(twips::rect(Left + 2600, buttonsTop, 2800, 480));
    print->setAutoDefault(false);
    connect(undo, &QPushButton::clicked, this, &CollectionCheck::undoLastScan);
    connect(print, &QPushButton::clicked, this, &CollectionCheck::printSheet);

    // The history lookup takes the date as text in the locale's short format, while the tally
    // takes the QDate itself.
    const QDate today = screens.seams().clock->now().date();
    QString error;
    QList<DispatchRecord> consignments = collectionlist::todays(
        screens.seams(), screens.seams().locale.toString(today, QLocale::ShortFormat), &error);
    m_tally = std::make_unique<CollectionTally>(std::move(consignments), screens.seams().dataFolder,
                                                today);
    // Row i of the model is item i of the tally. showItem, scanEntered and undoLastScan all rely
    // on this.
    for (int i = 0; i < m_tally->items().size(); ++i) {
        const DispatchRecord& r = m_tally->items()[i].record;
        m_model->appendRow(
            {new QStandardItem(r.ConsigNo), new QStandardItem(r.DeliverTo), new QStandardItem()});
        showItem(i);
    }
    // Sized once here; column 1 stretches to fill the rest of the width.
    m_table->resizeColumnToContents(0);
    showTotal();
    enterPressesButtons(this);
    // Focus given to the screen itself, as when its frame is activated, lands in the scan box.
    setFocusProxy(m_scanBox);
    m_scanBox->setFocus();
    QString trouble;
    // A history error takes precedence over a tally error, so only one of the two is reported.
    if (!error.isEmpty())
        trouble = QStringLiteral("Today's consignments could not all be read from the history: "
                                 "%1")
                      .arg(error);
    else if (!m_tally->error().isEmpty())
        trouble = QStringLiteral("The scans kept so far today could not be read: %1")
                      .arg(m_tally->error());
    if (trouble.isEmpty())
        return;
    // Shown in the message line at once. The box follows once the screen is up.
    say(trouble, true);
    // Said once the screen stands: a message box now would run its loop inside the registry's
    // making of this screen.
    QTimer::singleShot(0, this, [this, trouble] {
        m_screens.messages().show(trouble, Title, MessageService::Icon::Exclamation);
    });
}

CollectionCheck::~CollectionCheck() = default;

// For example, 5 scanned out of 12 gives "5 of 12 parcels scanned".
QString CollectionCheck::totalText(int scanned, int packages)
{
    return QStringLiteral("%1 of %2 parcels scanned").arg(scanned).arg(packages);
}

bool CollectionCheck::eventFilter(QObject* watched, QEvent* event)
{
    // A scanner set to end with Tab ends a scan as Enter does, and the focus stays.
    if (watched == m_scanBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Tab on a non-empty box counts as a scan. Shift+Tab, or Tab on an empty box,
        // moves the focus as usual.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
            !m_scanBox->text().trimmed().isEmpty()) {
            scanEntered();
            // Swallowing the Tab keeps the focus in the scan box for the next scan.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CollectionCheck::say(const QString& text, bool wrong)
{
    m_message->setText(text);
    paintColours(m_message, wrong ? 255 : 16777215, wrong ? 16777215 : 0);
    // paintColours turns auto-fill on. A message that is not wrong switches it off again, so only
    // the text colour shows.
    m_message->setAutoFillBackground(wrong);
}

void CollectionCheck::showItem(int item)
{
    const CollectionTally::Item& it = m_tally->items()[item];
    m_model->item(item, 2)->setText(ofText(it));
    // A row turns green only when it has at least one parcel and the tally calls it complete, so a
    // consignment of 0 parcels stays plain.
    const QBrush back = it.packages > 0 && it.complete() ? QBrush(Complete) : QBrush();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_model->item(item, c)->setBackground(back);
}

void CollectionCheck::showTotal()
{
    m_total->setText(totalText(m_tally->scanned(), m_tally->packages()));
}

void CollectionCheck::scanEntered()
{
    const QString scanned = m_scanBox->text().trimmed();
    // Cleared before the tally is asked, so the box is empty for the next scan whatever the
    // outcome.
    m_scanBox->clear();
    if (scanned.isEmpty())
        return;
    const CollectionTally::Scan result = m_tally->scan(scanned);
    switch (result.outcome) {
    case CollectionTally::Outcome::Counted: {
        const CollectionTally::Item& item = m_tally->items()[result.item];
        showItem(result.item);
        showTotal();
        // Brings the counted row into view in a long list.
        m_table->scrollTo(m_model->index(result.item, 0));
        say(QStringLiteral("%1  %2  %3").arg(scanned, item.record.DeliverTo, ofText(item)), false);
        return;
    }
    case CollectionTally::Outcome::Unknown:
        // Every outcome other than Counted beeps, so the person scanning notices without looking.
        QApplication::beep();
        say(QStringLiteral("%1 is not on today's list. Nothing was counted.").arg(scanned), true);
        return;
    case CollectionTally::Outcome::Excess: {
        QApplication::beep();
        // The parcel count picks the singular or plural wording.
        const int packages = m_tally->items()[result.item].packages;
        say(packages == 1
                ? QStringLiteral("%1 has 1 parcel, already scanned. Nothing was counted.")
                      .arg(scanned)
                : QStringLiteral("%1 has %2 parcels, all already scanned. Nothing was counted.")
                      .arg(scanned)
                      .arg(packages),
            true);
        return;
    }
    case CollectionTally::Outcome::NotKept:
        QApplication::beep();
        say(QStringLiteral("%1 was not counted.").arg(scanned), true);
        // The message line alone would be easy to miss, so this failure also opens a box naming
        // the scan file and the tally's error.
        m_screens.messages().show(
            QStringLiteral("The scan of %1 could not be kept in %2: %3. It was not counted; "
                           "scan it again once the file can be written.")
                .arg(scanned, CollectionTally::scanFile(m_screens.seams().dataFolder),
                     m_tally->error()),
            Title, MessageService::Icon::Exclamation);
        return;
    }
}

void CollectionCheck::undoLastScan()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The focus goes back to the scan box before any return, so the scanner is ready whichever
    // path is taken.
    m_scanBox->setFocus();
    if (rows.isEmpty()) {
        m_screens.messages().show(
            QStringLiteral("Select the consignment whose last scan is to be taken back."), Title,
            MessageService::Icon::Exclamation);
        return;
    }
    const int item = rows.first().row();
    const CollectionTally::Item& it = m_tally->items()[item];
    // Checked here so the tally is asked to undo only where there is a scan to take back.
    if (it.scanned == 0) {
        m_screens.messages().show(
            QStringLiteral("No parcel of %1 has been scanned.").arg(it.record.ConsigNo), Title,
            MessageService::Icon::Exclamation);
        return;
    }
    if (!m_tally->undo(item)) {
        m_screens.messages().show(QStringLiteral("The scan of %1 could not be taken back: %2")
                                      .arg(it.record.ConsigNo, m_tally->error()),
                                  Title, MessageService::Icon::Exclamation);
        return;
    }
    // it is read after the undo, so the row and the message show the count the undo left.
    showItem(item);
    showTotal();
    say(QStringLiteral("Last scan of %1 taken back: %2").arg(it.record.ConsigNo, ofText(it)),
        false);
}

void CollectionCheck::printSheet()
{
    // The choice box and the printer dialog both run event loops in which this screen may be
    // closed. self is checked after each of them.
    QPointer<CollectionCheck> self(this);
    QStringList unscanned;
    int missing = 0;
    QList<DispatchRecord> all;
    QList<DispatchRecord> scannedOnly;
    for (const CollectionTally::Item& item : m_tally->items()) {
        all << item.record;
        if (item.scanned > 0) {
            // The sheet lists what the courier takes: the parcels scanned.
            DispatchRecord r = item.record;
            // A partly scanned consignment lists only the parcels scanned: 3 parcels with 2
            // scanned gives Items "2".
            if (item.scanned < item.packages)
                r.Items = QString::number(item.scanned);
            scannedOnly << r;
        }
        if (!item.complete()) {
            // Adds up the parcels still unscanned, for example 3 − 1 plus 2 − 0 gives 3.
            missing += item.packages - item.scanned;
            unscanned << QStringLiteral("%1 (%2)").arg(item.record.ConsigNo, ofText(item));
        }
    }
    // With nothing missing, no question is asked and the sheet lists every consignment.
    QList<DispatchRecord> listed = all;
    if (missing > 0) {
        constexpr int Named = 10;
        // At most ten consignments are named: thirteen give ten names followed by " and 3 more".
        QString names = unscanned.mid(0, Named).join(QStringLiteral(", "));
        if (unscanned.size() > Named)
            names += QStringLiteral(" and %1 more").arg(unscanned.size() - Named);
        const QString text =
            (missing == 1 ? QStringLiteral("1 parcel not scanned: %1.").arg(names)
                          : QStringLiteral("%1 parcels not scanned: %2.").arg(missing).arg(names)) +
            QStringLiteral("\n\nPrint the dispatch sheet with the scanned parcels only, with "
                           "all of them, or go back?");
        const int answer = m_screens.messages().choose(
            text, Title, MessageService::Icon::Exclamation,
            {QStringLiteral("Scanned Only"), QStringLiteral("All"), QStringLiteral("Go Back")}, 2,
            2);
        if (!self)
            return;
        // Answer 0 is Scanned Only and 1 is All. Anything else, Go Back included, returns to
        // scanning without printing.
        if (answer != 0 && answer != 1) {
            m_scanBox->setFocus();
            return;
        }
        if (answer == 0)
            listed = scannedOnly;
    }
    // Kept as a local reference because the registry outlives this screen, which may be destroyed
    // while the dialog is up.
    Screens& screens = m_screens;
    auto* dialog = screens.obtain<selectprinter>();
    if (!dialog)
        return;
    // The grid must be set before the dialog runs, since execDialog deletes the dialog when it
    // closes.
    dialog->setSheetGrid(sheetGrid(listed));
    // execDialog finds the instance obtain just made under this class name and shows that one.
    screens.execDialog(QStringLiteral("selectprinter"));
    if (self)
        m_scanBox->setFocus();
}
