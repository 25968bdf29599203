/*
 * Imports orders from a delimited file into the dispatch list. importOrders picks the file and
 * reads it into an OrderFile, gathers what the checks compare against through deskContext, and
 * shows an OrderImport dialog in which each field is given a file column or none. Every change of
 * column runs ordercheck::check over the whole file again into the dialog's OrderImportModel,
 * whose ticked rows decide what is added. Once the dialog is accepted, the mapping is remembered
 * for files with the same headings, the ticked records go into the Flex screen under the chosen
 * label colour and, when asked, delivery names the customer list lacks are added to it.
 */
#include "screens/dispatch/order_import.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/clock.h"
#include "core/common/code_page.h"
#include "core/common/csv_reading.h"
#include "core/common/csv_text.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/dispatch/order_columns.h"
#include "core/dispatch/order_import_model.h"
#include "core/dispatch/record_line.h"
#include "core/shared/shared_settings.h"
#include "screens/common/file_chooser.h"
#include "screens/common/screen_history.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/history/scan_progress.h"

namespace
{

const QString Title = QStringLiteral("Import Orders");

// The fields' names as objectNames: ColumnDeliverTo, ColumnPhone, ...
const char* const FieldKeys[OrderFile::FieldCount] = {
    "DeliverTo", "Address1", "Address2", "Town",     "County", "PostCode", "Att",  "Phone",
    "Items",     "Kgs",      "Pack",     "ConsigNo", "Serv",   "COD",      "InvNo"};

} // namespace

// m_mapping starts as the file's own match, by heading or by order, and is replaced below when a
// mapping was remembered for these exact headings.
OrderImport::OrderImport(Screens& screens, const OrderFile& file, const QString& fileName,
                         ordercheck::Context context, QWidget* parent)
    : QDialog(parent), m_screens(screens), m_file(file), m_context(std::move(context)),
      m_mapping(file.matched()), m_fileName(fileName)
{
    setObjectName(QStringLiteral("OrderImport"));
    setWindowTitle(Title);
    auto* layout = new QVBoxLayout(this);
    m_counts = plainLabel(this, "CountLabel");
    layout->addWidget(m_counts);

    // A file without a heading row has nothing to look a remembered mapping up by.
    const std::optional<OrderFile::Mapping> remembered =
        file.hasHeader() ? ordercolumns::recall(screens.seams().dataFolder, file.headings())
                         : std::nullopt;
    if (remembered)
        m_mapping = *remembered;
    layout->addWidget(
        plainLabel(this, "MappingLabel",
                   remembered         ? QStringLiteral("Columns as chosen before for files with "
                                                               "these headings:")
                   : file.hasHeader() ? QStringLiteral("Columns matched by heading:")
                                      : QStringLiteral("No heading row; columns taken "
                                                       "in order:")));

    // One choice of column per field; four fields to a row.
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("Columns"));
    auto* grid = new QGridLayout(box);
    // Item 0 is "(none)" with -1, so a combo's index is its column + 1: column 2 shows at index 3
    // and an unmapped -1 at index 0. Four fields go to a grid row, caption beside combo, so field
    // 5 sits in row 1 with its caption in column 2 and its combo in column 3.
    for (int f = 0; f < OrderFile::FieldCount; ++f) {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("Column") + QString::fromLatin1(FieldKeys[f]));
        combo->addItem(QStringLiteral("(none)"), -1);
        for (int c = 0; c < file.columnCount(); ++c)
            combo->addItem(file.columnName(c), c);
        combo->setCurrentIndex(m_mapping[f] + 1);
        auto* caption = new QLabel(OrderFile::labels()[f], box);
        caption->setObjectName(QStringLiteral("Caption") + QString::fromLatin1(FieldKeys[f]));
        caption->setBuddy(combo);
        grid->addWidget(caption, f / 4, (f % 4) * 2);
        grid->addWidget(combo, f / 4, (f % 4) * 2 + 1);
        // Connected after the starting index is set, so filling the combos triggers no check;
        // recheck at the end of the constructor does the first one.
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, f](int index) { chooseColumn(f, index - 1); });
        m_columns[f] = combo;
    }
    layout->addWidget(box);

    m_model = new OrderImportModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("OrderTable"));
    m_table->setModel(m_model);
    m_table->setAccessibleName(QStringLiteral("Orders to add"));
    m_table->setTabKeyNavigation(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view then never measures ten thousand of them.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(OrderImportModel::Reason, 260);
    layout->addWidget(m_table, 1);

    auto* options = new QHBoxLayout;
    auto* colourCaption = new QLabel(QStringLiteral("Select Label Color."), this);
    colourCaption->setObjectName(QStringLiteral("LabelColourCaption"));
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("LabelColour"));
    m_colour->addItems(labelColourNames());
    // No colour is chosen at first; colourName then gives an empty string.
    m_colour->setCurrentIndex(-1);
    colourCaption->setBuddy(m_colour);
    m_customers =
        new QCheckBox(QStringLiteral("Add names not in the customer list as customers"), this);
    m_customers->setObjectName(QStringLiteral("NewCustomers"));
    options->addWidget(colourCaption);
    options->addWidget(m_colour);
    options->addSpacing(24);
    options->addWidget(m_customers);
    options->addStretch(1);
    layout->addLayout(options);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    m_saveProblems =
        buttons->addButton(QStringLiteral("Save Refused Rows..."), QDialogButtonBox::ActionRole);
    m_saveProblems->setObjectName(QStringLiteral("SaveProblems"));
    // The caption is replaced by showCounts as soon as recheck runs.
    m_add = buttons->addButton(QStringLiteral("Add 0 orders"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("AddButton"));
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_saveProblems, &QPushButton::clicked, this, &OrderImport::saveProblems);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ticking rows in the model updates the counts and the Add button without checking the file
    // again.
    connect(m_model, &OrderImportModel::tickedCountChanged, this, &OrderImport::showCounts);
    layout->addWidget(buttons);

    recheck();
    resize(1000, 640);
}

void OrderImport::chooseColumn(int field, int column)
{
    // Choosing the column already in use does nothing, which spares a full check of the file.
    if (m_mapping[field] == column)
        return;
    m_mapping[field] = column;
    recheck();
}

void OrderImport::recheck()
{
    // Every order is checked again against the current mapping and context, and the model's rows
    // are replaced.
    m_model->setOrders(ordercheck::check(m_file, m_mapping, m_context));
    showCounts();
}

void OrderImport::showCounts()
{
    const int ready = m_model->count(ordercheck::State::Ready);
    const int warning = m_model->count(ordercheck::State::Warning);
    const int refused = m_model->count(ordercheck::State::Refused);
    // %1 is the row count; one three-argument arg fills %2 to %4 with the file name without its
    // folder, the encoding and the separator's name; then %5 to %7 take the ready, warning and
    // refused counts.
    m_counts->setText(QStringLiteral("%1 orders in %2 (%3, %4 separated): %5 ready, %6 with a "
                                     "warning, %7 refused.")
                          .arg(m_model->rowCount())
                          .arg(QFileInfo(m_fileName).fileName(), m_file.encoding(),
                               csvreading::separatorName(m_file.separator()))
                          .arg(ready)
                          .arg(warning)
                          .arg(refused));
    const int ticked = m_model->tickedCount();
    // Add is enabled only while a row is ticked, and Save Refused Rows only while a row is
    // refused.
    m_add->setText(ticked == 1 ? QStringLiteral("Add 1 order")
                               : QStringLiteral("Add %1 orders").arg(ticked));
    m_add->setEnabled(ticked > 0);
    m_saveProblems->setEnabled(refused > 0);
}

void OrderImport::saveProblems()
{
    const QFileInfo source(m_fileName);
    // The suggested file sits beside the source: "orders.csv" gives "orders problems.csv" in the
    // same folder.
    const QString suggested =
        source.dir().filePath(source.completeBaseName() + QStringLiteral(" problems.csv"));
    const QString path = FileChooser::of(m_screens.seams().files)
                             .saveFileName(this, QStringLiteral("Save Refused Rows"), suggested,
                                           QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty path means the save was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // The refused rows come from the model's current orders, so they follow the mapping chosen
    // now.
    if (!csvtext::save(path, ordercheck::problems(m_file, m_model->orders()), &error))
        m_screens.messages().show(
            QStringLiteral("The refused rows could not be saved: %1").arg(error), Title,
            MessageService::Icon::Exclamation);
}

QList<const ordercheck::Order*> OrderImport::tickedOrders() const
{
    // The pointers lead into the model's own list, so they are read while the dialog exists and
    // before any further check replaces that list.
    QList<const ordercheck::Order*> ticked;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->ticked(r))
            ticked << &m_model->orders()[r];
    return ticked;
}

QList<DispatchRecord> OrderImport::tickedRecords() const
{
    QList<DispatchRecord> records;
    for (const ordercheck::Order* order : tickedOrders())
        records << order->record;
    return records;
}

QString OrderImport::colourName() const
{
    // Without a colour chosen the name is empty.
    return m_colour->currentIndex() < 0 ? QString() : m_colour->currentText();
}

bool OrderImport::addsCustomers() const
{
    return m_customers->isChecked();
}

namespace
{

// What the checks need from the desk: today's list, the history's consignment numbers, the
// date the entry screen would fill in. The history is read as the screens read it: a shared one
// from a worker, so that a silent server holds nothing up for long, and a long reading of the
// file with its progress and Cancel, shown over `owner`.
ordercheck::Context deskContext(Screens& screens, QWidget* owner, QString* historyError)
{
    // today is written as the locale writes a short date.
    ordercheck::Context context;
    context.locale = screens.seams().locale;
    context.today =
        screens.seams().locale.toString(screens.seams().clock->now().date(), QLocale::ShortFormat);
    // Without an open dispatch list, no numbers count as already listed.
    if (auto* flex = screens.ifOpen<Flex>())
        context.listed = flex->consignmentNumbers();
    std::unique_ptr<HistorySource> history = screenHistory(screens);
    bool cancelled = false;
    // picks is shared, so the inHistory function returned in the context keeps it alive after this
    // one returns.
    auto picks = std::make_shared<historysearch::PickLists>();
    {
        // The progress dialog lives only for the reading and is closed before the preview shows.
        ScanDialog progress(screens, owner, QStringLiteral("Reading the dispatch history..."),
                            QStringLiteral("HistoryProgress"), history->progressTotal());
        *picks = history->pickLists([&](qint64 done) {
            // Once the progress refuses, cancelled stays set and every later call returns false,
            // stopping the reading.
            cancelled = cancelled || !progress(done);
            return !cancelled;
        });
    }
    *historyError = cancelled ? QStringLiteral("its reading was cancelled") : history->error();
    // The history keeps what its file can hold: a double quote as a single one, a letter
    // Windows-1252 lacks as "?".
    context.inHistory = [picks](const QString& consigNo) {
        // A consignment number is compared in the form it would take in the history file, so one
        // holding a double quote or a letter outside Windows-1252 still matches its stored form.
        const QString kept =
            codepage::fromWindows1252(codepage::toWindows1252(recordline::storable(consigNo)));
        return picks->consigNo.indexOf(kept) >= 0;
    };
    return context;
}

// New customers from the added orders: each name the customer list lacks, once, compared as
// the customer search compares (letter case aside). All in one transaction, or none.
bool addCustomers(Screens& screens, const QList<const ordercheck::Order*>& orders, QString* error,
                  int* added)
{
    // The shared setting chooses between the server's customer list and the local db1.mdb file.
    const SharedSettings settings = SharedSettings::load(screens.seams().dataFolder);
    std::unique_ptr<CustomerRecordSource> source;
    if (settings.shared) {
        source = std::make_unique<SharedCustomerSource>(settings);
    } else {
        auto local = std::make_unique<CustomerSource>();
        local->setDatabaseName(screens.seams().dataFile(QStringLiteral("db1.mdb")));
        source = std::move(local);
    }
    // Refresh's result is not checked; a source that failed shows up as a readAll that is not
    // whole.
    source->Refresh();
    bool whole = false;
    const QList<CustomerRecord> existing = source->readAll(&whole);
    if (!whole) {
        *error = source->errorString();
        return false;
    }
    // Names are case-folded, so "Smith Ltd" and "SMITH LTD" count as one, and a name in several
    // orders is added only for the first.
    QSet<QString> known;
    for (const CustomerRecord& c : existing)
        known.insert(c[CustomerRecord::Name].toCaseFolded());
    QList<CustomerRecord> fresh;
    for (const ordercheck::Order* order : orders) {
        const DispatchRecord& r = order->record;
        const QString key = r.DeliverTo.toCaseFolded();
        if (known.contains(key))
            continue;
        known.insert(key);
        CustomerRecord c;
        c[CustomerRecord::Name] = r.DeliverTo;
        c[CustomerRecord::Address1] = r.Address1;
        c[CustomerRecord::Address2] = r.Address2;
        c[CustomerRecord::Town] = r.Town;
        c[CustomerRecord::County] = r.County;
        c[CustomerRecord::PostCode] = r.PostCode;
        // The order's Att goes into Country and its phone into Notes.
        c[CustomerRecord::Country] = r.Att;
        c[CustomerRecord::Notes] = order->phone;
        fresh << c;
    }
    *added = int(fresh.size());
    // With nothing new there is no write, and *added is 0.
    if (fresh.isEmpty())
        return true;
    // All new customers go in one appendAll call.
    if (!source->appendAll(fresh)) {
        *error = source->errorString();
        return false;
    }
    return true;
}

} // namespace

// Gives true only when at least one order reached the dispatch list; cancelling, an unreadable
// file or a list that cannot be obtained give false.
bool importOrders(QWidget* parent, Screens& screens)
{
    const QString path = FileChooser::of(screens.seams().files)
                             .openFileName(parent, Title, QDir::homePath(),
                                           QStringLiteral("Orders (*.csv *.txt *.tsv *.tab);;"
                                                          "All files (*)"));
    if (path.isEmpty())
        return false;
    OrderFile file;
    // A file that cannot be read is reported with its own error text, and nothing more happens.
    if (!file.readFile(path)) {
        screens.messages().show(file.errorString(), Title, MessageService::Icon::Exclamation);
        return false;
    }
    // Owned by the main window, which outlives the loops below whatever else closes in them.
    QWidget* owner = screens.mdiArea() ? screens.mdiArea()->window() : parent;
    QString historyError;
    // The history is read before the preview is built, so its progress dialog comes first.
    ordercheck::Context context = deskContext(screens, owner, &historyError);
    OrderImport preview(screens, file, path, std::move(context), owner);
    // A failed or cancelled reading of the history is stated under the dialog's other parts, and
    // the check goes on without it.
    if (!historyError.isEmpty())
        preview.layout()->addWidget(
            plainLabel(&preview, "HistoryLabel",
                       QStringLiteral("The history could not be read (%1): consignment numbers are "
                                      "not checked against it.")
                           .arg(historyError)));
    if (preview.exec() != QDialog::Accepted)
        return false;

    // The columns chosen are kept even if the list cannot take the orders.
    QString error;
    // Only files with headings can be recognised later, so only their mapping is stored.
    if (file.hasHeader() && !ordercolumns::remember(screens.seams().dataFolder, file.headings(),
                                                    preview.mapping(), &error))
        screens.messages().show(
            QStringLiteral("The columns chosen could not be remembered: %1").arg(error), Title,
            MessageService::Icon::Exclamation);

    // Screens may have come and gone while the preview was up: the list is found afresh.
    auto* flex = screens.obtain<Flex>();
    if (!flex)
        return false;
    // The delete panel is closed before rows are added.
    flex->hideDeletePanel();
    const QList<DispatchRecord> records = preview.tickedRecords();
    const QString colourName = preview.colourName();
    const int colour = labelColourNumber(screens, colourName).toInt();
    // Looked up once more after labelColourNumber, so the pointer used is one obtained after it
    // ran.
    flex = screens.obtain<Flex>();
    if (!flex)
        return false;
    const int added = flex->addConsignments(records, colourName, colour);
    screens.openMaximized(QStringLiteral("Flex"));
    // Fewer added than ticked means the row counter could count no further.
    if (added < records.size())
        screens.messages().show(
            QStringLiteral("The dispatch list can number no more consignments: %1 of %2 orders "
                           "were added. Print the labels and clear the list, then import the "
                           "rest.")
                .arg(added)
                .arg(records.size()),
            Title, MessageService::Icon::Exclamation);

    if (preview.addsCustomers()) {
        int newCustomers = 0;
        // Only orders that reached the list go to the customer list; ticked orders and records
        // share one order, so with 10 ticked and 7 added, the first 7 are used.
        if (!addCustomers(screens, preview.tickedOrders().mid(0, added), &error, &newCustomers))
            screens.messages().show(
                QStringLiteral("The orders were added to the dispatch list, but the new "
                               "customers could not be added to the customer list: %1")
                    .arg(error),
                Title, MessageService::Icon::Exclamation);
    }
    return added > 0;
}
