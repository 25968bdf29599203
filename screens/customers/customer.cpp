#include "screens/customers/customer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/common/message_service.h"
#include "core/common/number_list_model.h"
#include "core/common/sentence.h"
#include "core/common/twips.h"
#include "core/customers/access_import.h"
#include "core/customers/customer_csv.h"
#include "core/customers/search_list_model.h"
#include "core/shared/shared_settings.h"
#include "screens/common/enter_key.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/common/typed_combo.h"
#include "screens/customers/customer_transfer.h"
#include "screens/customers/worker_customer_source.h"
#include "screens/dispatch/quick.h"

namespace
{

using Column = CustomerRecord::Column;

// Frame sizes in twips; Frame1 takes the width of the other two together.
constexpr int Frame2Width = 1695;
constexpr int Frame2Height = 4530;
constexpr int AddFrameWidth = 4635;
constexpr int AddFrameHeight = 5520;
constexpr int Frame1Height = 1680;
constexpr int Frame2Top = 1000;

// Record boxes and their option buttons, one row per column.
constexpr int RowTop = 120;
constexpr int RowStep = 420;
constexpr int RowHeight = 315;
constexpr int CaptionWidth = 1035;
constexpr int BoxLeft = 1155;
constexpr int BoxWidth = 2880;
constexpr int OptionLeft = 4155;
constexpr int OptionCount = 7; // the telephone number cannot be searched

constexpr int LightGreen = 8454016;

const QString Warning = QStringLiteral("Warning!");
const QString NoMatch =
    QStringLiteral("No match found - You may need to re-search from record 1, if so press '<<'");

QLabel* caption(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                Qt::Alignment align)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QFrame* frame(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

// A list of many entries lays out and scrolls without measuring each one.
void listOfMany(QComboBox* list)
{
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Dropped down under the box: a popup over it would first measure every entry's width.
    list->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
}

// An editable list whose typed text is never changed by the box itself.
QComboBox* searchList(QWidget* parent, const char* name, QRect geometry)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(geometry);
    list->setModel(new SearchListModel(list));
    listOfMany(list);
    keepTypedText(list);
    return list;
}

// Offers, in a list under the box, the entries holding the typed text anywhere, letter case
// aside. Not the box's own completer: that would make the box change typed text to an entry
// of other letter case, and the typed text stays as typed until an entry is picked.
QCompleter* offerEntries(QComboBox* list)
{
    auto* completer = new QCompleter(list->model(), list);
    completer->setObjectName(list->objectName() + QStringLiteral("Completer"));
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    if (auto* view = qobject_cast<QListView*>(completer->popup()))
        view->setUniformItemSizes(true);
    QLineEdit* box = list->lineEdit();
    completer->setWidget(box);
    QObject::connect(box, &QLineEdit::textEdited, completer, [completer](const QString& text) {
        completer->setCompletionPrefix(text);
        if (text.isEmpty())
            completer->popup()->hide();
        else
            completer->complete();
    });
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), list,
                     &QComboBox::setEditText);
    return completer;
}

void fillList(QComboBox* list, SearchList entries, const QString& initialText)
{
    entries.sort();
    qobject_cast<SearchListModel*>(list->model())->setList(std::move(entries));
    list->setCurrentIndex(-1);
    list->setEditText(initialText);
}

// db1.mdb still the older program's Access file: offered once, as the screen opens. Without
// the import the screen opens as for any file that is not a customer database. True when the
// user was asked, and so has been told what the file is.
bool offerAccessImport(const QString& path, MessageService& messages)
{
    if (!access_import::isAccessFile(path))
        return false;
    const QString file = QFileInfo(path).fileName();
    const QString title = QStringLiteral("Customer List");
    if (messages.show(QStringLiteral("%1 is an Access database. Import its customers?").arg(file),
                      title, MessageService::Icon::Information,
                      MessageService::Buttons::OkCancel) != MessageService::Answer::Ok)
        return true;
    const access_import::Result result = access_import::importCustomers(path);
    if (result.imported)
        messages.show(QStringLiteral("Customers imported: %1. The Access file is kept as %2.")
                          .arg(result.count)
                          .arg(QFileInfo(result.keptAs).fileName()),
                      title, MessageService::Icon::Information);
    else
        messages.show(
            QStringLiteral("%1 was not imported: %2. Nothing was changed.").arg(file, result.error),
            title, MessageService::Icon::Exclamation);
    return true;
}

} // namespace

Customer::Customer(Screens& screens) : m_screens(screens), m_source(pickSource())
{
    setWindowTitle(QStringLiteral("Customer List"));
    setAutoFillBackground(true);
    layOut();
    open();
}

// Decided once, when the screen is created: another desk's additions appear when it is next
// opened. A shared database that cannot be reached leaves this desk's own customers to look
// at, not to change: what is added here would be missing from the shared list.
CustomerRecordSource& Customer::pickSource()
{
    const SharedSettings settings = SharedSettings::load(m_screens.seams().dataFolder);
    if (!settings.shared)
        return m_local;
    m_shared = std::make_unique<WorkerCustomerSource>(settings);
    if (m_shared->Refresh() || !m_shared->unreachable())
        return *m_shared;
    m_readOnly = true;
    return m_local;
}

Customer::~Customer()
{
    if (m_shared)
        m_shared->waitWithoutEvents();
    // Also when the program ends with the screen open, as a new customer is stored.
    if (m_editing)
        m_source.Update(m_loaded, typed());
    m_source.storeNew();
}

void Customer::closeEvent(QCloseEvent* event)
{
    QPointer<Customer> alive(this);
    if (!settleEdit()) {
        if (alive)
            event->ignore();
        return;
    }
    if (m_source.storeNew()) {
        event->accept();
        return;
    }
    // A customer that cannot be stored is discarded only when the user says so.
    QPointer<Customer> self(this);
    const auto answer = m_screens.messages().show(
        QStringLiteral("The customer could not be saved: %1. Press OK to discard it and close "
                       "the customer list, or Cancel to keep it on the screen.")
            .arg(m_source.errorString()),
        Warning, MessageService::Icon::Exclamation, MessageService::Buttons::OkCancel);
    if (!self)
        return;
    if (answer == MessageService::Answer::Ok && m_source.isAdding()) {
        m_source.Delete();
        event->accept();
    } else {
        event->ignore();
    }
}

void Customer::layOut()
{
    makeScreenTitle(this, QStringLiteral("Customers Details."), m_screens);
    const int width = m_screens.mdiArea()
                          ? twips::fromPixels(m_screens.mdiArea()->viewport()->width())
                          : mainWindowWidthTwips(m_screens);
    const int frame2Left = width / 2 - Frame2Width - 1000;
    const int addFrameLeft = frame2Left + Frame2Width + 250;
    const int frame1Top = Frame2Top + AddFrameHeight;

    auto button = [](QWidget* parent, const char* name, const char* text, QRect geometry) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };

    // Add, delete, exit.
    QWidget* frame2 = frame(this, "Frame2");
    frame2->setGeometry(twips::rect(frame2Left, Frame2Top, Frame2Width, Frame2Height));
    auto* add = button(frame2, "Command6", "Add", twips::rect(120, 120, 1455, 480));
    m_delete = button(frame2, "Command3", "Delete Record", twips::rect(120, 720, 1455, 480));
    auto* exit = button(frame2, "Command5", "Exit", twips::rect(120, 1320, 1455, 480));
    connect(add, &QPushButton::clicked, this, &Customer::addClicked);
    connect(m_delete, &QPushButton::clicked, this, &Customer::deleteClicked);
    connect(exit, &QPushButton::clicked, this, &Customer::closeScreen);
    // Customers in and out of spreadsheets; the screen reopens on what was imported.
    auto* importButton =
        button(frame2, "ImportButton", "Import...", twips::rect(120, 1920, 1455, 480));
    auto* exportButton =
        button(frame2, "ExportButton", "Export...", twips::rect(120, 2520, 1455, 480));
    connect(importButton, &QPushButton::clicked, this, [this] {
        if (!m_readOnly && mayLeave() &&
            customertransfer::importCustomers(this, m_screens, m_source))
            open();
    });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { customertransfer::exportCustomers(this, m_screens, m_source); });
    // A stored customer changed in place: its boxes open for typing, then stored or put back.
    m_edit = button(frame2, "EditButton", "Edit", twips::rect(120, 3120, 1455, 420));
    m_saveEdit = button(frame2, "SaveEditButton", "Save", twips::rect(120, 3600, 1455, 420));
    m_cancelEdit = button(frame2, "CancelEditButton", "Cancel", twips::rect(120, 4080, 1455, 420));
    connect(m_edit, &QPushButton::clicked, this, &Customer::editClicked);
    connect(m_saveEdit, &QPushButton::clicked, this, [this] {
        if (saveEdit())
            m_edit->setFocus();
    });
    connect(m_cancelEdit, &QPushButton::clicked, this, &Customer::cancelEdit);

    // The record, its search options, the number jump, the hand-over and the move buttons.
    QWidget* addFrame = frame(this, "AddFrame");
    addFrame->setGeometry(twips::rect(addFrameLeft, Frame2Top, AddFrameWidth, AddFrameHeight));
    for (int i = 0; i < CustomerRecord::ColumnCount; ++i) {
        const int top = RowTop + i * RowStep;
        QLabel* label =
            caption(addFrame, QStringLiteral("Label1(%1)").arg(i), CustomerCsv::labels()[i],
                    twips::rect(0, top, CaptionWidth, RowHeight), Qt::AlignRight);
        auto* box = new QLineEdit(addFrame);
        box->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        box->setGeometry(twips::rect(BoxLeft, top, BoxWidth, RowHeight));
        label->setBuddy(box);
        const auto column = Column(i);
        connect(box, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (m_source.isAdding())
                m_source.setNewField(column, text);
        });
        m_text[i] = box;
        if (i < OptionCount) {
            auto* option = new QRadioButton(addFrame);
            option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
            option->setGeometry(twips::rect(OptionLeft, top, 300, RowHeight));
            // The option has no caption of its own: it searches the column of its row.
            option->setAccessibleName(
                QStringLiteral("Search by %1").arg(label->text().remove(QLatin1Char(':'))));
            connect(option, &QRadioButton::clicked, this, &Customer::CheckRadio);
            m_option[i] = option;
        }
    }
    m_option[0]->setChecked(true);

    const int jumpTop = RowTop + CustomerRecord::ColumnCount * RowStep + 120;
    QLabel* numberCaption =
        caption(addFrame, QStringLiteral("Label4"), "Cust. No.",
                twips::rect(0, jumpTop, CaptionWidth, RowHeight), Qt::AlignRight);
    m_combo1 = new QComboBox(addFrame);
    numberCaption->setBuddy(m_combo1);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setGeometry(twips::rect(BoxLeft, jumpTop, 1080, RowHeight));
    m_numbers = new NumberListModel(m_combo1);
    m_combo1->setModel(m_numbers);
    listOfMany(m_combo1);
    connect(m_combo1, &QComboBox::activated, this, &Customer::numberChosen);

    auto* shape = new QLabel(addFrame);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(twips::rect(2400, jumpTop - 60, 2055, 540));
    paintColours(shape, LightGreen);
    auto* handOver = button(addFrame, "SaveDispatch", "Add to Dispatch List.",
                            twips::rect(2460, jumpTop, 1935, 420));
    connect(handOver, &QPushButton::clicked, this, &Customer::handOver);

    const int movesTop = jumpTop + 900;
    m_first = button(addFrame, "FirstButton", "<<", twips::rect(390, movesTop, 600, 465));
    m_lessOne = button(addFrame, "LessOneButton", "<", twips::rect(1050, movesTop, 600, 465));
    caption(addFrame, QStringLiteral("Label3"), "Record",
            twips::rect(1710, movesTop - 120, 1215, 255), Qt::AlignHCenter);
    m_label2 = caption(addFrame, QStringLiteral("Label2"), "",
                       twips::rect(1710, movesTop + 150, 1215, RowHeight), Qt::AlignHCenter);
    m_label2->setFrameShape(QFrame::Panel);
    m_label2->setFrameShadow(QFrame::Sunken);
    m_addOne = button(addFrame, "AddOneButton", ">", twips::rect(2985, movesTop, 600, 465));
    m_last = button(addFrame, "LastButton", ">>", twips::rect(3645, movesTop, 600, 465));
    // Arrows say nothing read aloud.
    m_first->setAccessibleName(QStringLiteral("First record"));
    m_lessOne->setAccessibleName(QStringLiteral("Previous record"));
    m_addOne->setAccessibleName(QStringLiteral("Next record"));
    m_last->setAccessibleName(QStringLiteral("Last record"));
    connect(m_first, &QPushButton::clicked, this, &Customer::firstClicked);
    connect(m_lessOne, &QPushButton::clicked, this, &Customer::lessOneClicked);
    connect(m_addOne, &QPushButton::clicked, this, &Customer::addOneClicked);
    connect(m_last, &QPushButton::clicked, this, &Customer::lastClicked);

    // The search inputs, under the other two frames.
    const int frame1Width = Frame2Width + AddFrameWidth;
    auto* frame1 = frame(this, "Frame1");
    frame1->setFrameShape(QFrame::Box);
    frame1->setGeometry(twips::rect(frame2Left, frame1Top, frame1Width, Frame1Height));
    struct Input {
        const char* caption;
        int left, width;
    };
    constexpr Input Inputs[] = {
        {"Name", 120, 2160}, {"Post Code / ZIP", 2400, 1920}, {"Other.....", 4440, 1770}};
    m_combo2 = searchList(frame1, "Combo2", twips::rect(120, 390, 2160, RowHeight));
    m_combo3 = searchList(frame1, "Combo3", twips::rect(2400, 390, 1920, RowHeight));
    m_text9 = new QLineEdit(frame1);
    m_text9->setObjectName(QStringLiteral("Text9"));
    m_text9->setGeometry(twips::rect(4440, 390, 1770, RowHeight));
    QWidget* const inputs[] = {m_combo2, m_combo3, m_text9};
    for (int i = 0; i < 3; ++i)
        caption(frame1, QStringLiteral("Label5(%1)").arg(i), Inputs[i].caption,
                twips::rect(Inputs[i].left, 120, Inputs[i].width, 255), Qt::AlignLeft)
            ->setBuddy(inputs[i]);
    auto* find = button(frame1, "Command4", "Find / Find Next",
                        twips::rect((frame1Width - 2040) / 2, 900, 2040, 495));
    connect(find, &QPushButton::clicked, this, &Customer::findClicked);
    // A name or post code picked from the offered entries is looked for at once. Queued: the
    // box takes the picked text first, and a message box may follow.
    const std::pair<QComboBox*, Column> lists[] = {{m_combo2, Column::Name},
                                                   {m_combo3, Column::PostCode}};
    for (const auto& entry : lists) {
        const Column column = entry.second;
        connect(
            offerEntries(entry.first), qOverload<const QString&>(&QCompleter::activated), this,
            [this, column](const QString& text) { findPicked(column, text); },
            Qt::QueuedConnection);
    }
    orderTabs();
    enterPressesButtons(this);
}

// While a record is entered, Tab goes down its boxes and on to the buttons that store it;
// while browsing the boxes are read-only and left out, and Tab meets the search option, the
// number jump, the hand-over and the moves, in that order.
void Customer::orderTabs()
{
    QList<QWidget*> order;
    for (const char* name :
         {"Command6", "Command3", "Command5", "ImportButton", "ExportButton", "EditButton"})
        order << findChild<QWidget*>(QString::fromLatin1(name));
    for (QRadioButton* option : m_option)
        order << option;
    order << m_combo1;
    for (QLineEdit* box : m_text)
        order << box;
    order << m_saveEdit << m_cancelEdit << findChild<QWidget*>(QStringLiteral("SaveDispatch"))
          << m_first << m_lessOne << m_addOne << m_last << m_combo2 << m_combo3 << m_text9
          << findChild<QWidget*>(QStringLiteral("Command4"));
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Customer::open()
{
    const QString path = m_screens.seams().dataFile(QStringLiteral("db1.mdb"));
    if (m_readOnly) {
        m_screens.messages().show(
            asSentence(m_shared->errorString()) +
                QStringLiteral(" This desk's own customers are shown, read-only."),
            Warning, MessageService::Icon::Exclamation);
        for (const char* name : {"Command6", "Command3", "ImportButton"})
            findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(false);
    }
    const bool toldAboutAccess =
        &m_source == &m_local && offerAccessImport(path, m_screens.messages());
    m_local.setDatabaseName(path);
    // The source knows its count at once: no trip to the last record is needed first.
    SearchList names;
    SearchList postCodes;
    const QString listName =
        &m_source == &m_local ? QFileInfo(path).fileName() : QStringLiteral("(shared)");
    if (!m_source.Refresh(&names, &postCodes) && !toldAboutAccess)
        m_screens.messages().show(QStringLiteral("The customer list %1 cannot be opened: %2.")
                                      .arg(listName, m_source.errorString()),
                                  Warning, MessageService::Icon::Exclamation);
    fillList(m_combo2, std::move(names), QStringLiteral("Name"));
    fillList(m_combo3, std::move(postCodes), QStringLiteral("Post Code / ZIP"));
    m_source.MoveFirst();
    TextOff();
    ShowPosition();
    FillBox();
    CheckRadio();
}

// Stores a record being entered; when that fails it stays on the screen, being entered, and
// the caller does nothing more.
bool Customer::storeTyped()
{
    if (storeAdded())
        return true;
    sayNotSaved();
    return false;
}

// Stores a record being entered; once stored, its name and post code are in the search lists.
bool Customer::storeAdded()
{
    if (!m_source.isAdding())
        return true;
    const CustomerRecord added = m_source.current();
    if (!m_source.storeNew())
        return false;
    changeLists({}, added);
    return true;
}

// Before the record shown changes, or the screen goes: changes typed over a stored customer
// are stored when the user says so, else nothing happens.
bool Customer::settleEdit()
{
    if (!m_editing)
        return true;
    QPointer<Customer> self(this);
    const auto answer = m_screens.messages().show(
        QStringLiteral("The changes to this customer have not been saved. Press OK to save them, "
                       "or Cancel to go back to them."),
        Warning, MessageService::Icon::Exclamation, MessageService::Buttons::OkCancel);
    return self && m_editing && answer == MessageService::Answer::Ok && saveEdit();
}

// What every move asks first.
bool Customer::mayLeave()
{
    return settleEdit() && storeTyped();
}

// Names and post codes as stored: one entry leaves, its replacement goes in its sorted place.
void Customer::changeLists(const CustomerRecord& before, const CustomerRecord& after)
{
    const std::pair<QComboBox*, Column> lists[] = {{m_combo2, Column::Name},
                                                   {m_combo3, Column::PostCode}};
    for (const auto& [list, column] : lists) {
        if (before[column] == after[column])
            continue;
        const QString text = list->currentText();
        auto* model = qobject_cast<SearchListModel*>(list->model());
        if (!before[column].isEmpty())
            model->removeOne(before[column]);
        if (!after[column].isEmpty())
            model->insertSorted(after[column]);
        // The box keeps what was typed in it: a list that was empty takes its first entry.
        if (list->currentText() != text) {
            list->setCurrentIndex(-1);
            list->setEditText(text);
        }
    }
}

CustomerRecord Customer::typed() const
{
    CustomerRecord record;
    for (int i = 0; i < CustomerRecord::ColumnCount; ++i)
        record.values[i] = m_text[i]->text();
    return record;
}

void Customer::showEditing()
{
    m_edit->setEnabled(!m_readOnly && !m_editing && !m_source.isAdding() &&
                       m_source.AbsolutePosition() >= 0);
    m_saveEdit->setEnabled(m_editing);
    m_cancelEdit->setEnabled(m_editing);
}

void Customer::editClicked()
{
    if (m_readOnly || m_editing || m_source.isAdding() || m_source.AbsolutePosition() < 0)
        return;
    m_loaded = m_source.current();
    m_editing = true;
    m_goneMeanwhile = false;
    for (int i = 0; i < CustomerRecord::ColumnCount; ++i) {
        m_text[i]->setText(m_loaded.values[i]);
        m_text[i]->setEnabled(true);
    }
    showEditing();
    m_text[Column::Name]->setFocus();
}

// Stores the changes; when that fails it is said and what was typed stays, still being edited.
bool Customer::saveEdit()
{
    if (!m_editing)
        return true;
    const CustomerRecord changed = typed();
    QString said;
    switch (m_source.Update(m_loaded, changed)) {
    case CustomerRecordSource::UpdateResult::Stored:
        changeLists(m_loaded, changed);
        endEdit();
        return true;
    case CustomerRecordSource::UpdateResult::Failed:
        said = QStringLiteral("The changes to the customer could not be saved: %1. They are still "
                              "on the screen; try again, or press Cancel to put back the stored "
                              "values.")
                   .arg(m_source.errorString().chopped(m_source.errorString().endsWith(u'.')));
        break;
    case CustomerRecordSource::UpdateResult::ChangedMeanwhile:
        said = QStringLiteral("This customer was changed by someone else while you were editing "
                              "it, so your changes were not saved over theirs. Yours are still on "
                              "the screen; press Cancel to see the stored values.");
        break;
    case CustomerRecordSource::UpdateResult::DeletedMeanwhile:
        m_goneMeanwhile = true;
        said = QStringLiteral("This customer was deleted by someone else while you were editing "
                              "it, so your changes were not saved. They are still on the screen; "
                              "press Cancel to leave them.");
        break;
    }
    m_screens.messages().show(said, Warning, MessageService::Icon::Exclamation);
    return false;
}

void Customer::cancelEdit()
{
    if (!m_editing)
        return;
    // A customer deleted meanwhile has no stored values: the list is read again, as after a
    // delete.
    if (m_goneMeanwhile) {
        m_source.Refresh();
        FillBox();
    }
    endEdit();
    m_edit->setFocus();
}

void Customer::endEdit()
{
    m_editing = false;
    m_goneMeanwhile = false;
    TextOff();
    ShowPosition();
}

void Customer::sayNotSaved()
{
    m_screens.messages().show(
        QStringLiteral("The customer could not be saved: %1. It is still on the screen; try "
                       "again, or press Exit to discard it.")
            .arg(m_source.errorString()),
        Warning, MessageService::Icon::Exclamation);
}

void Customer::showCurrent()
{
    const CustomerRecord record = m_source.current();
    for (int i = 0; i < CustomerRecord::ColumnCount; ++i)
        m_text[i]->setText(record.values[i]);
}

void Customer::ShowPosition()
{
    // The bound boxes follow the current record.
    showCurrent();
    m_delete->setEnabled(!m_readOnly);
    const int count = m_source.RecordCount();
    if (count == 1) {
        for (QPushButton* b : {m_first, m_lessOne, m_addOne, m_last, m_delete})
            b->setEnabled(false);
    }
    showCounter();
    CheckButton();
    showEditing();
}

void Customer::showCounter()
{
    // A record being entered has no number until it is stored.
    m_label2->setText(m_source.isAdding() ? QStringLiteral("New record")
                                          : QStringLiteral("%1 of %2")
                                                .arg(m_source.AbsolutePosition() + 1)
                                                .arg(m_source.RecordCount()));
}

void Customer::CheckButton()
{
    for (QPushButton* b : {m_first, m_lessOne, m_addOne, m_last})
        b->setEnabled(true);
    const int position = m_source.AbsolutePosition();
    if (position == 0) {
        m_first->setEnabled(false);
        m_lessOne->setEnabled(false);
    }
    if (m_source.RecordCount() == position + 1) {
        m_addOne->setEnabled(false);
        m_last->setEnabled(false);
    }
}

void Customer::TextOff()
{
    for (QLineEdit* box : m_text)
        box->setEnabled(false);
}

void Customer::FillBox()
{
    m_numbers->setCount(m_source.RecordCount());
    m_combo1->setCurrentIndex(-1);
}

void Customer::CheckRadio()
{
    m_combo2->setEnabled(m_option[Column::Name]->isChecked());
    m_combo3->setEnabled(m_option[Column::PostCode]->isChecked());
    m_text9->setEnabled(!m_combo2->isEnabled() && !m_combo3->isEnabled());
}

void Customer::firstClicked()
{
    if (!mayLeave())
        return;
    TextOff();
    m_source.MoveFirst();
    ShowPosition();
}

void Customer::lessOneClicked()
{
    if (!mayLeave())
        return;
    TextOff();
    m_source.MovePrevious();
    // Never past the first record (a position below 0 is before it).
    if (m_source.AbsolutePosition() <= 0)
        m_source.MoveFirst();
    ShowPosition();
}

void Customer::addOneClicked()
{
    if (m_source.RecordCount() == m_source.AbsolutePosition() + 1) {
        m_addOne->setEnabled(false);
        m_last->setEnabled(false);
        return;
    }
    if (!mayLeave())
        return;
    TextOff();
    m_source.MoveNext();
    if (m_source.Eof())
        m_source.MoveLast();
    ShowPosition();
}

void Customer::lastClicked()
{
    if (!mayLeave())
        return;
    TextOff();
    m_source.MoveLast();
    ShowPosition();
}

void Customer::numberChosen(int index)
{
    if (index < 0 || index >= m_source.RecordCount())
        return;
    if (!mayLeave()) {
        m_combo1->setCurrentIndex(-1); // the record being entered or edited is still shown
        return;
    }
    m_source.setAbsolutePosition(index);
    ShowPosition();
}

void Customer::addClicked()
{
    if (m_readOnly || !mayLeave())
        return;
    m_source.AddNew();
    for (QLineEdit* box : m_text) {
        box->clear();
        box->setEnabled(true);
    }
    m_first->setEnabled(false);
    m_lessOne->setEnabled(false);
    m_addOne->setEnabled(true);
    m_last->setEnabled(true);
    showCounter();
    showEditing();
    m_text[Column::Name]->setFocus();
    FillBox();
}

void Customer::deleteClicked()
{
    // Nothing shown, nothing to delete.
    if (m_readOnly || (!m_source.isAdding() && m_source.AbsolutePosition() < 0))
        return;
    const auto answer =
        m_screens.messages().show(QStringLiteral("Do you want to DELETE this record?"), Warning,
                                  MessageService::Icon::None, MessageService::Buttons::OkCancel);
    if (answer != MessageService::Answer::Ok)
        return;
    // While a record is being entered it is the one shown: it is dropped, never stored.
    if (!m_source.Delete()) {
        m_screens.messages().show(
            QStringLiteral("The customer could not be deleted: %1.").arg(m_source.errorString()),
            Warning, MessageService::Icon::Exclamation);
        return;
    }
    // Changes typed over it go with it.
    if (m_editing) {
        m_editing = false;
        TextOff();
    }
    m_source.Refresh();
    ShowPosition();
    CheckButton();
    FillBox();
}

void Customer::findClicked()
{
    if (!mayLeave())
        return;
    const qint64 bookmark = m_source.Bookmark();
    int option = 0;
    while (option < OptionCount - 1 && !m_option[option]->isChecked())
        ++option;
    const auto column = Column(option);
    const QString value = column == Column::Name       ? m_combo2->currentText()
                          : column == Column::PostCode ? m_combo3->currentText()
                                                       : m_text9->text();
    m_source.FindNext(column, value);
    ShowPosition();
    if (!m_source.NoMatch())
        return;
    m_source.setBookmark(bookmark);
    m_screens.messages().show(NoMatch, Warning, MessageService::Icon::Exclamation);
    ShowPosition();
}

// A picked entry is looked for from the first record on, so that it is found wherever it
// stands; Find / Find Next then goes on from it.
void Customer::findPicked(Column column, const QString& value)
{
    if (!mayLeave())
        return;
    const qint64 bookmark = m_source.Bookmark();
    m_source.MoveFirst();
    m_source.MovePrevious();
    m_source.FindNext(column, value);
    if (m_source.NoMatch()) {
        m_source.setBookmark(bookmark);
        ShowPosition();
        m_screens.messages().show(NoMatch, Warning, MessageService::Icon::Exclamation);
        return;
    }
    ShowPosition();
}

void Customer::handOver()
{
    if (!settleEdit())
        return;
    // Whatever was typed on the entry screen is discarded.
    m_screens.closeIfOpen(QStringLiteral("Quick"));
    auto shown = [this](Column c) { return m_text[c]->text(); };
    if (shown(Column::Name).isEmpty()) {
        m_screens.messages().show(QStringLiteral("You must enter a Name"),
                                  QStringLiteral("Warning"), MessageService::Icon::None);
        return;
    }
    auto* quick = m_screens.obtain<Quick>();
    if (!quick)
        return;
    const std::pair<const char*, QString> copied[] = {
        {"del1", shown(Column::Name)},
        {"Del2", shown(Column::Address1)},
        {"Del3", shown(Column::Address2)},
        {"Del4", shown(Column::Town)},
        {"Del5", shown(Column::County)},
        {"PostCode", shown(Column::PostCode)},
        {"Del6", shown(Column::Country) + QStringLiteral("  ") + shown(Column::Notes)}};
    for (const auto& [box, value] : copied)
        quick->field(QString::fromLatin1(box))->setText(value);
    QLineEdit* noItems = quick->field(QStringLiteral("NoItems"));
    noItems->setFocus();
    m_screens.openMaximized(QStringLiteral("Quick"));
    // The consignment goes ahead; a customer that could not be stored stays here to be tried
    // again or discarded.
    if (!storeAdded()) {
        m_screens.openMaximized(QStringLiteral("Customer"));
        sayNotSaved();
        return;
    }
    closeScreen();
    // Closing this screen hands the focus on; the count of packages is typed next, over the
    // "1" the entry screen starts with.
    noItems->setFocus();
    noItems->selectAll();
}

void Customer::closeScreen()
{
    // The frame goes once this event is done; the closing stores a record being entered.
    if (QMdiSubWindow* frame = Screens::frameOf(this))
        frame->close();
    else
        close();
}
