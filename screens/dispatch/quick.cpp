/*
 * Gives the "Add to Dispatch List." entry screen, on which one consignment is typed and added. The
 * constructor lays the boxes out in twips on a framed panel in two columns, and it tracks which
 * boxes the user has typed into or picked from. Clear Fields asks before it throws such text away.
 * The add button first brings the dispatch list forward and checks the entries, then passes one
 * record built from the boxes to the list, together with the chosen label colour's name and
 * number. The free functions map label colour names to colour numbers, for this screen and for
 * others.
 */
#include "screens/dispatch/quick.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "core/common/clock.h"
#include "core/common/font_substitutes.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/number_rules.h"
#include "core/common/twips.h"
#include "screens/colours/label_design.h"
#include "screens/common/enter_key.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/common/typed_combo.h"
#include "screens/dispatch/flex.h"

namespace
{

constexpr int FrameTop = 960;
constexpr int FrameWidth = 10560;
constexpr int FrameHeight = 4800;
constexpr int RowHeight = 480;

// Places a right-aligned caption and its box on one row of a column. Column 0 ends before column 1
// starts: for row 3 of column 1, top is 240 + 3 * 480 = 1680, and the box runs from 5280 + 2640 +
// 120 = 8040 to 10320, inside the frame's 10560.
template <class W>
W* placed(QWidget* frame, const char* name, const char* caption, int column, int row)
{
    // The right column's captions are the longer ones.
    const int left = column == 0 ? 240 : 5280;
    const int labelWidth = column == 0 ? 2040 : 2640;
    const int boxWidth = column == 0 ? 2640 : 2280;
    const int top = 240 + row * RowHeight;
    auto* label = new QLabel(QString::fromLatin1(caption), frame);
    label->setGeometry(twips::rect(left, top, labelWidth, 330));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* w = new W(frame);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(twips::rect(left + labelWidth + 120, top, boxWidth, 330));
    // The label is tied to its box, so the caption's focus goes to the box.
    label->setBuddy(w);
    return w;
}

QComboBox* combo(QWidget* frame, const char* name, const char* caption, int row, bool editable,
                 const QStringList& items)
{
    // Every combo sits in the right-hand column.
    auto* c = placed<QComboBox>(frame, name, caption, 1, row);
    if (editable)
        keepTypedText(c);
    c->addItems(items);
    // addItems makes the first item current, so this undoes that and the combo starts with nothing
    // chosen.
    c->setCurrentIndex(-1);
    if (editable)
        c->setEditText(QString());
    return c;
}

} // namespace

Quick::Quick(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Add to Dispatch List."));
    setAutoFillBackground(true);
    QLabel* title = makeScreenTitle(this, QStringLiteral("Add to Dispatch List."), screens);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    // Centres the frame under the title, in twips. A title 12000 twips wide at x 0 gives left =
    // (12000 - 10560) / 2 = 720.
    const int left =
        twips::fromPixels(title->x()) + (twips::fromPixels(title->width()) - FrameWidth) / 2;
    frame->setGeometry(twips::rect(left, FrameTop, FrameWidth, FrameHeight));

    m_del1 = placed<QLineEdit>(frame, "del1", "Deliver To:", 0, 0);
    m_del2 = placed<QLineEdit>(frame, "Del2", "Address 1", 0, 1);
    m_del3 = placed<QLineEdit>(frame, "Del3", "Address 2", 0, 2);
    m_del4 = placed<QLineEdit>(frame, "Del4", "Town", 0, 3);
    m_del5 = placed<QLineEdit>(frame, "Del5", "County", 0, 4);
    m_postCode = placed<QLineEdit>(frame, "PostCode", "Postcode", 0, 5);
    m_del6 = placed<QLineEdit>(frame, "Del6", "Att:", 0, 6);
    m_invoice = placed<QLineEdit>(frame, "Invoice", "Invoice No:", 0, 7);

    m_noItems = placed<QLineEdit>(frame, "NoItems", "No. Packages", 1, 0);
    m_noItems->setText(QStringLiteral("1"));
    m_grossWeight = placed<QLineEdit>(frame, "grossWeight", "Gross Weight (kgs)", 1, 1);
    m_packageType = combo(frame, "PackageType", "Type of Package", 2, true,
                          {"Envelope", "Box", "Bag", "Carton", "Trolley", "Pallet", "LTR"});
    m_conNumber = placed<QLineEdit>(frame, "ConNumber", "Consignment Note Number.", 1, 3);
    m_serviceType = combo(frame, "ServiceType", "Service", 4, true,
                          {"Next Day", "Same Day", "24 Hours", "48 Hours"});
    // Next Day is the default, set before the currentIndexChanged hooks below, so it does not
    // count as typed.
    m_serviceType->setCurrentIndex(0);
    m_dateBox = placed<QLineEdit>(frame, "dateBox", "Date of Despatch", 1, 5);
    // Despatch date defaults to today, in the locale's short format.
    m_dateBox->setText(
        screens.seams().locale.toString(screens.seams().clock->now().date(), QLocale::ShortFormat));
    QStringList amounts;
    // Gives 60 amounts, 5.00 to 300.00 in steps of 5.
    for (int amount = 5; amount <= 300; amount += 5)
        amounts.append(QString::number(amount) + QStringLiteral(".00"));
    m_cod = combo(frame, "COD", "COD:", 6, true, amounts);
    // The label colour is not in clearedCombos, so Clear Fields keeps it and it never counts as
    // typed.
    m_combo2 = combo(frame, "Combo2", "Select Label Color.", 7, false, labelColourNames());

    // Comes to 4200, so the 420-high buttons end at 4620, inside the 4800-high frame.
    const int buttonsTop = 240 + 8 * RowHeight + 120;
    auto* clear = new QPushButton(QStringLiteral("Clear Fields"), frame);
    clear->setObjectName(QStringLiteral("ClearField"));
    clear->setGeometry(twips::rect(2400, buttonsTop, 2160, 420));
    connect(clear, &QPushButton::clicked, this, &Quick::clearFields);

    auto* shape = new QLabel(frame);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(twips::rect(7500, buttonsTop - 60, 2640, 540));
    paintColours(shape, 8454016);
    auto* add = new QPushButton(QStringLiteral("Add to Dispatch List."), frame);
    add->setObjectName(QStringLiteral("FlexButton"));
    add->setGeometry(twips::rect(7560, buttonsTop, 2520, 420));
    connect(add, &QPushButton::clicked, this, &Quick::addToDispatchList);

    // The colour is the last entry: Tab goes from it to the add, then to Clear Fields.
    setTabOrder(m_combo2, add);
    setTabOrder(add, clear);
    // textEdited fires only on the user's edits, not on setText, so defaults and a hand-over's
    // text stay out of m_typed.
    for (QLineEdit* box : clearedBoxes())
        connect(box, &QLineEdit::textEdited, this, [this, box] { m_typed.insert(box); });
    for (QComboBox* c : clearedCombos()) {
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] { m_typed.insert(c); });
        // Picked from the list, with the mouse or the arrows.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { m_typed.insert(c); });
    }

    auto* domain = new QLabel(makerWebAddress(), this);
    domain->setObjectName(QStringLiteral("DomainName"));
    domain->setFont(screenFont(QStringLiteral("MS Sans Serif"), 12));
    domain->setAlignment(Qt::AlignCenter);
    domain->setGeometry(twips::rect(left, FrameTop + FrameHeight + 240, FrameWidth, 360));
    enterPressesButtons(this);
}

// Looks up a box by its object name, such as "PostCode" or "del1" (exact case). Yields null for a
// combo or an unknown name.
QLineEdit* Quick::field(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

QList<QLineEdit*> Quick::clearedBoxes() const
{
    return {m_del1,     m_del2,    m_del3,        m_del4,      m_del5,   m_del6,
            m_postCode, m_noItems, m_grossWeight, m_conNumber, m_invoice};
}

QList<QComboBox*> Quick::clearedCombos() const
{
    return {m_packageType, m_serviceType, m_cod};
}

bool Quick::holdsTypedText() const
{
    // A box counts only while it is both marked as typed and still holds text, so text typed and
    // then erased asks nothing.
    for (QLineEdit* e : clearedBoxes()) {
        if (m_typed.contains(e) && !e->text().isEmpty())
            return true;
    }
    for (QComboBox* c : clearedCombos()) {
        if (m_typed.contains(c) && !c->currentText().isEmpty())
            return true;
    }
    return false;
}

void Quick::clearFields()
{
    // A consignment typed but not yet added would be lost by a slip of the key.
    if (holdsTypedText()) {
        // The message box waits for an answer. If the screen is destroyed meanwhile, the guard
        // turns null and nothing is cleared.
        QPointer<Quick> self(this);
        const auto answer = m_screens.messages().show(
            QStringLiteral("The fields hold text typed since the last consignment was added "
                           "to the dispatch list. Clear them?"),
            applicationTitle(), MessageService::Icon::Exclamation, MessageService::Buttons::YesNo);
        if (!self || answer != MessageService::Answer::Yes)
            return;
    }
    for (QLineEdit* e : clearedBoxes())
        e->clear();
    for (QComboBox* c : clearedCombos()) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Once everything is empty, nothing is left to warn about until the user types again.
    m_typed.clear();
}

QString Quick::checkColour()
{
    // With nothing chosen, an empty name goes through and gets labelColourNumber's default,
    // 16777215.
    return labelColourNumber(m_screens,
                             m_combo2->currentIndex() < 0 ? QString() : m_combo2->currentText());
}

// The order here is the colour combo's order. "Custom" has no fixed number and is looked up
// separately.
QStringList labelColourNames()
{
    return {"Red", "Blue", "Green", "Black", "White", "Yellow", "Custom"};
}

QString labelColourNumber(Screens& screens, const QString& name)
{
    // Built once, on the first call. Any name not here, including an empty one, yields 16777215.
    static const QHash<QString, int> Colours = {{"Red", 255},        {"Blue", 16711680},
                                                {"Green", 65280},    {"Black", 4194304},
                                                {"White", 16777215}, {"Yellow", 65535}};
    if (name == QStringLiteral("Custom"))
        return QString::number(customLabelColour(screens));
    return QString::number(Colours.value(name, 16777215));
}

bool Quick::checksPass()
{
    const QLocale& locale = m_screens.seams().locale;
    // The list was brought forward before the checks: a refused entry puts this screen back
    // in front, maximised, with the cursor in the emptied box.
    auto reEnter = [this](QLineEdit* box) {
        m_screens.openMaximized(objectName());
        box->clear();
        box->setFocus();
    };
    // An empty or non-numeric package count is refused outright. Gross weight, by contrast, may be
    // blank.
    if (!numbers::localeNumber(m_noItems->text(), locale)) {
        m_screens.messages().show(QStringLiteral("No Packages can only accept numbers."),
                                  QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
        reEnter(m_noItems);
        return false;
    }
    // A blank weight passes here, but it is still listed as missing below.
    if (!m_grossWeight->text().isEmpty() && !numbers::localeNumber(m_grossWeight->text(), locale)) {
        m_screens.messages().show(QStringLiteral("Enter a number in Gross Weight or leave blank."),
                                  applicationTitle(), MessageService::Icon::Exclamation);
        reEnter(m_grossWeight);
        return false;
    }

    QStringList missing;
    // Deliver To and the address lines are not checked. Only these fields, and the colour, are
    // reported as missing.
    const QList<QPair<QString, const char*>> fields = {
        {m_conNumber->text(), "CONSIGNMENT NUMBER."},
        {m_dateBox->text(), "DATE."},
        {m_grossWeight->text(), "GROSS WEIGHT."},
        {m_packageType->currentText(), "PACKAGE TYPE."},
        {m_serviceType->currentText(), "SERVICE."},
        {m_cod->currentText(), "COD"},
        {m_invoice->text(), "INVOICE"}};
    for (const auto& [text, name] : fields) {
        if (text.isEmpty())
            missing.append(QString::fromLatin1(name));
    }
    if (m_combo2->currentIndex() < 0)
        missing.append(QStringLiteral("LABEL COLOR."));
    if (missing.isEmpty())
        return true;

    // Lines are broken with carriage returns: a blank line after the heading, then one name per
    // line.
    QString text = QStringLiteral("Data is missing from the following fields:\r\r");
    for (const QString& name : missing)
        text += name + u'\r';
    text += QStringLiteral("\r\rPress 'OK' to continue or 'Cancel' to re-enter.");
    const auto answer =
        m_screens.messages().show(text, QStringLiteral("WARNING"), MessageService::Icon::None,
                                  MessageService::Buttons::OkCancel);
    // OK adds the consignment despite the gaps. Cancel brings this screen's window forward and
    // active again, for the user to re-enter.
    if (answer == MessageService::Answer::Ok)
        return true;
    if (QMdiSubWindow* frame = Screens::frameOf(this)) {
        frame->show();
        frame->raise();
        if (frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
    }
    return false;
}

void Quick::addToDispatchList()
{
    // The list is made ready first, so it stands behind any message below.
    auto* flex = m_screens.obtain<Flex>();
    // With no list to add to, nothing happens and no checks are run.
    if (!flex)
        return;
    flex->hideDeletePanel();
    if (QMdiSubWindow* frame = Screens::frameOf(flex)) {
        frame->showNormal();
        frame->raise();
    }
    MSFlexGrid* grid = flex->grid();
    // A reference to the count shared on Screens. When the list's first data row is blank, the
    // list is empty, so numbering starts again from 0, before any checks run.
    qint16& counter = m_screens.dispatchRowCounter;
    if (grid->textMatrix(1, 0).isEmpty())
        counter = 0;

    if (!checksPass())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list gets a single record, the colour's name (empty when none is chosen) and its number.
    // Only when at least one row is added are the typed marks dropped, so Clear Fields then clears
    // without asking.
    if (flex->addConsignments({typedRecord()},
                              m_combo2->currentIndex() < 0 ? QString() : m_combo2->currentText(),
                              checkColour().toInt()) > 0)
        m_typed.clear();
    // Paired with the override above. It is restored before the list is shown maximised.
    QApplication::restoreOverrideCursor();
    m_screens.openMaximized(QStringLiteral("Flex"));
}

DispatchRecord Quick::typedRecord() const
{
    DispatchRecord r;
    r.DeliverTo = m_del1->text();
    r.Address1 = m_del2->text();
    r.Address2 = m_del3->text();
    r.Town = m_del4->text();
    r.County = m_del5->text();
    r.PostCode = m_postCode->text();
    r.Att = m_del6->text();
    r.Items = m_noItems->text();
    r.Kgs = m_grossWeight->text();
    // The combos' current text is used, so text typed into them counts as well as picks from the
    // list.
    r.Pack = m_packageType->currentText();
    r.ConsigNo = m_conNumber->text();
    r.Serv = m_serviceType->currentText();
    r.Date = m_dateBox->text();
    r.COD = m_cod->currentText();
    r.InvNo = m_invoice->text();
    return r;
}
