/*
 * Builds and runs the main window. It has a bar of eight picture buttons at the top, a client area
 * for child screens with the banner centred behind them, and a bottom strip where a lorry and
 * three time pictures move with the clock. Menus and buttons open screens by name through the
 * shared Screens registry. A one-second timer drives ClockTick, which lays out the strip, shows
 * shared-history state, runs the alarm check that Application supplies and rewrites the caption.
 * Application must set those callbacks and call startClock. Tab and F6 cross between the button
 * bar and the screen in front.
 */
#include "screens/shell/mdi_form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/clock.h"
#include "core/common/font_substitutes.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/twips.h"
#include "core/history/shared_history.h"
#include "core/shell/status_strip.h"
#include "screens/common/artwork.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/order_import.h"
#include "screens/shell/form1.h"
#include "screens/shell/picture_button.h"

namespace
{

constexpr int LightGrey = 14737632;

// One picture button: its left edge on the bar in twips, its artwork resource, and the hover text
// shown beside the bar.
struct ButtonInfo {
    int left;
    const char* artwork;
    const char* name; // the caption drawn into the picture, for a screen reader
    const char* hover;
};

// Indexed by button number. PictureButton carries the index, and describeButton and buttonClicked
// look the entry up by it, so an entry's place in this array fixes what its button does.
const std::array<ButtonInfo, 8> Buttons = {{
    {1155, ":/button0.svg", "Add to List", "Use this button to ADD A LABEL to the DISPATCH LIST."},
    {135, ":/button1.svg", "Customer", "Use this button to ADD A CUSTOMER to the database."},
    {2200, ":/button2.svg", "View List", "Use this button to VIEW the DISPATCH LIST."},
    {5355, ":/button3.svg", "Set Timer", "Use this button to SET THE TIMER."},
    {3245, ":/button4.svg", "Label Color",
     "Use this button to VIEW the COLOR options or SELECT a CUSTOMISED COLOR."},
    {4290, ":/button5.svg", "History", "Use this button to find previously dispatched parcels."},
    {6420, ":/button6.svg", "Warning Labels", "Use this button to print WARNING LABELS."},
    {7465, ":/button7.svg", "Collection",
     "Use this button to CHECK each PARCEL against today's list when the courier COLLECTS."},
}};

// Left to right on the bar, the order Tab takes.
constexpr std::array<int, 8> ButtonsOnScreen = {1, 0, 2, 4, 5, 3, 6, 7};

// The first or last control of a screen that Tab stops at.
QWidget* tabStop(QWidget* screen, bool first)
{
    // Walks the focus chain once round from the screen. It keeps only descendants that are
    // visible, enabled, reachable by Tab and without a focus proxy. With first set, the walk stops
    // at the first such widget; otherwise the last one seen is kept. The result is null when the
    // screen has none.
    QWidget* found = nullptr;
    for (QWidget* w = screen->nextInFocusChain(); w != screen; w = w->nextInFocusChain()) {
        if (!screen->isAncestorOf(w) || !w->isVisibleTo(screen) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        found = w;
        if (first)
            break;
    }
    return found;
}

QLabel* placedLabel(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

MDIForm1::MDIForm1(Screens& screens) : m_screens(screens)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(applicationTitle());
    // Closing only hides the window; the Application deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_picture1 = new QWidget(central);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // The bar is 1155 twips high, with the 900-twip buttons 120 twips from its top. The client
    // area takes all the height left over.
    m_picture1->setFixedHeight(twips::toPixels(1155));
    paintColours(m_picture1, LightGrey);

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    m_mdiArea->setBackground(Qt::white);
    // Resizes of the viewport centre the banner through eventFilter, and the first resize also
    // creates the banner.
    m_mdiArea->viewport()->installEventFilter(this);
    // The registry opens child screens inside this area.
    m_screens.setMdiArea(m_mdiArea);

    m_picture2 = new QWidget(central);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setFixedHeight(twips::toPixels(495));
    paintColours(m_picture2, 16777215);

    column->addWidget(m_picture1);
    column->addWidget(m_mdiArea, 1);
    column->addWidget(m_picture2);
    setCentralWidget(central);
    paintColours(this, 16777215);

    buildMenus();
    buildButtonBar();
    buildStatusStrip();
    buildKeys();
    // Laid out on every resize as well as by the tick, so that the pictures do not stand
    // squeezed at the left until the next tick.
    m_picture2->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    // Queued: a timer does not fire again while its own timeout runs, and the tick that rings
    // the alarm waits in it until the dialog closes. Run from the event queue instead, the
    // ticks go on meanwhile and keep the caption's clock moving.
    connect(m_timer, &QTimer::timeout, this, &MDIForm1::ClockTick, Qt::QueuedConnection);
}

void MDIForm1::startClock()
{
    m_timer->start();
}

void MDIForm1::buildMenus()
{
    // Adds a named action to a menu or to the menu bar and connects it to any callable.
    auto action = [this](QWidget* menu, const char* name, const QString& caption, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Screen names are string literals, so the captured raw pointer stays valid for the life of
    // the program.
    auto openMax = [this](const char* screen) {
        return [this, screen] { m_screens.openMaximized(QString::fromLatin1(screen)); };
    };

    QMenu* open = menuBar()->addMenu(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("OpenWindow"));
    action(open, "labCol", QStringLiteral("&Add to Dispatch List"), openMax("Quick"));
    action(open, "custDetails", QStringLiteral("&Customer Details"), openMax("Customer"));
    action(open, "dispList", QStringLiteral("View &Dispatch List"), openMax("Flex"));
    action(open, "mnulabCol", QStringLiteral("Select &Label Colour"), openMax("LabelDesign"));
    action(open, "dispHist", QStringLiteral("View Dispatch &History"), openMax("Form3"));
    action(open, "dispStats", QStringLiteral("View Dispatch &Statistics"), openMax("Statistics"));
    action(open, "importOrders", QStringLiteral("Import &Orders..."),
           [this] { importOrders(this, m_screens); });
    action(open, "collCheck", QStringLiteral("&Collection Check"), openMax("CollectionCheck"));
    open->addSeparator()->setObjectName(QStringLiteral("mnubreak"));
    action(open, "exitmnu", QStringLiteral("&Exit"), [this] { close(); });

    // From the menu the dialog only runs. The button passes true, so closing the dialog there also
    // reloads Timer.txt into the form through the callback that Application sets.
    action(menuBar(), "TimerClick", QStringLiteral("&Timer"), [this] { openTimerDialog(false); });
    action(menuBar(), "mnuAbout", QStringLiteral("&Company Details"),
           [this] { m_screens.execDialog(QStringLiteral("Form2")); });
    action(menuBar(), "mnuShared", QStringLiteral("&Shared Database..."),
           [this] { m_screens.execDialog(QStringLiteral("SharedDb")); });
    action(menuBar(), "mnuHelp", QStringLiteral("&Help"), [this] {
        QString text =
            QStringLiteral("Help files and telephone support can be found at ") + makerWebAddress();
        // The data folder is mentioned only when it was named at start-up.
        if (m_screens.seams().dataFolderNamed)
            text += QStringLiteral("\n\nTavrolet keeps its files in %1")
                        .arg(QDir::toNativeSeparators(m_screens.seams().dataFolder));
        m_screens.messages().show(text, QStringLiteral("Help Files"),
                                  MessageService::Icon::Information);
    });
}

void MDIForm1::buildKeys()
{
    // F10 opens the first menu, as Alt does on the menu bar.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
    // F6 moves between the picture-button bar and the screen in front; Tab stays in each.
    auto* paneKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
    paneKey->setObjectName(QStringLiteral("PaneKey"));
    connect(paneKey, &QShortcut::activated, this, [this] {
        // From the bar, F6 goes into the screen in front if there is one. From anywhere else, or
        // when there is no screen to enter, focus lands on the leftmost button, index 1
        // (Customer).
        if (m_picture1->isAncestorOf(QApplication::focusWidget()) && enterFrontScreen(true))
            return;
        m_buttons[ButtonsOnScreen.front()]->setFocus(Qt::TabFocusReason);
    });
}

bool MDIForm1::enterFrontScreen(bool first)
{
    QMdiSubWindow* front = m_mdiArea->currentSubWindow();
    // There is nothing to enter when no sub-window is current, when it has no widget, or when it
    // is hidden. Callers then fall back to their own move.
    if (!front || !front->widget() || front->isHidden())
        return false;
    QWidget* screen = front->widget();
    QWidget* target = tabStop(screen, first);
    // The sub-window is activated before focus is set. When the screen has no tab stop, the
    // sub-window itself takes the focus.
    m_mdiArea->setActiveSubWindow(front);
    if (target)
        target->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else
        front->setFocus(Qt::TabFocusReason);
    return true;
}

bool MDIForm1::focusNextPrevChild(bool next)
{
    // Past either end of the bar the focus goes into the screen in front, not into whichever
    // screen was made first.
    const QWidget* edge = m_buttons[next ? ButtonsOnScreen.back() : ButtonsOnScreen.front()];
    if (QApplication::focusWidget() == edge && enterFrontScreen(next))
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

void MDIForm1::buildButtonBar()
{
    for (int i = 0; i < int(Buttons.size()); ++i) {
        // Each button gets its index in Buttons and reports that index back through hovered and
        // clicked.
        auto* button = new PictureButton(i, QString::fromLatin1(Buttons[i].artwork), m_picture1);
        // A 900-twip square placed 120 twips down, at the entry's left edge.
        button->setGeometry(twips::rect(Buttons[i].left, 120, 900, 900));
        connect(button, &PictureButton::hovered, this, &MDIForm1::describeButton);
        connect(button, &PictureButton::clicked, this, &MDIForm1::buttonClicked);
        button->setAccessibleName(QString::fromLatin1(Buttons[i].name));
        button->setAccessibleDescription(QString::fromLatin1(Buttons[i].hover));
        m_buttons[i] = button;
    }
    // Chains the buttons left to right as 1, 0, 2, 4, 5, 3, 6, 7, matching their left edges of
    // 135, 1155, 2200, 3245, 4290, 5355, 6420 and 7465 twips.
    for (std::size_t i = 1; i < ButtonsOnScreen.size(); ++i)
        setTabOrder(m_buttons[ButtonsOnScreen[i - 1]], m_buttons[ButtonsOnScreen[i]]);
    // The hover text shows to the right of the buttons and wraps within 4725 twips.
    m_buttonDescription = placedLabel(QStringLiteral("ButtonDescription"), m_picture1,
                                      twips::rect(9280, 180, 4725, 405));
    m_buttonDescription->setWordWrap(true);
    m_buttonDescription->setFont(screenFont(QStringLiteral("MS Sans Serif"), 8));

    QLabel* domain =
        placedLabel(QStringLiteral("DomainName"), m_picture1, twips::rect(9370, 675, 2640, 330));
    domain->setFont(screenFont(QStringLiteral("MS Sans Serif"), 12));
    domain->setText(makerWebAddress());
}

void MDIForm1::buildStatusStrip()
{
    m_lorry = placedLabel(QStringLiteral("Lorry"), m_picture2, twips::rect(0, 0, 780, 450));
    m_lorry->setPixmap(artwork(QStringLiteral(":/lorry.svg"), m_lorry->size()));
    const QSize time = twips::size(720, 195);
    // The three time pictures share one size and start at the origin; layOutStrip moves them along
    // with the lorry.
    m_image2 = placedLabel(QStringLiteral("Image2"), m_picture2, QRect(QPoint(), time));
    m_image2->setPixmap(artwork(QStringLiteral(":/time12pm.svg"), time, Qt::white));
    m_image3 = placedLabel(QStringLiteral("Image3"), m_picture2, QRect(QPoint(), time));
    m_image3->setPixmap(artwork(QStringLiteral(":/time8am.svg"), time, Qt::white));
    m_image4 = placedLabel(QStringLiteral("Image4"), m_picture2, QRect(QPoint(), time));
    m_image4->setPixmap(artwork(QStringLiteral(":/time6pm.svg"), time, Qt::white));
    // Between the 8.00am picture and the noon one, under the lorry's road.
    m_sharedWaiting =
        placedLabel(QStringLiteral("SharedWaiting"), m_picture2, twips::rect(900, 225, 4500, 240));
    // Sent to the bottom so that the lorry and the time pictures draw over it where they cross.
    m_sharedWaiting->lower();
}

void MDIForm1::describeButton(int index)
{
    m_buttonDescription->setText(QString::fromLatin1(Buttons[index].hover));
    // Only the hovered button keeps a border and every other button's border is cleared, so moving
    // between buttons never leaves two marked.
    for (PictureButton* button : m_buttons)
        button->setBorder(button->index() == index);
}

void MDIForm1::buttonClicked(int index)
{
    // Indexes follow Buttons. 3 is the timer, which runs as a dialog and reloads afterwards, and 6
    // opens the warning labels without maximizing. The rest open maximized in the client area.
    switch (index) {
    case 0:
        m_screens.openMaximized(QStringLiteral("Quick"));
        break;
    case 1:
        m_screens.openMaximized(QStringLiteral("Customer"));
        break;
    case 2:
        m_screens.openMaximized(QStringLiteral("Flex"));
        break;
    case 3:
        openTimerDialog(true);
        break;
    case 4:
        m_screens.openMaximized(QStringLiteral("LabelDesign"));
        break;
    case 5:
        m_screens.openMaximized(QStringLiteral("Form3"));
        break;
    case 6:
        m_screens.open(QStringLiteral("WarningLab"));
        break;
    case 7:
        m_screens.openMaximized(QStringLiteral("CollectionCheck"));
        break;
    }
}

void MDIForm1::openTimerDialog(bool reloadAfter)
{
    // Returns quietly when no TimerForm factory is registered.
    if (!m_screens.isDefined(QStringLiteral("TimerForm")))
        return;
    // Runs the modal dialog; the reload waits until the dialog has closed.
    m_screens.execDialog(QStringLiteral("TimerForm"));
    if (reloadAfter && m_afterTimer)
        m_afterTimer();
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    // When no dispatch list is open, nothing counts as unprinted and the window closes without
    // asking.
    const auto* flex = m_screens.ifOpen<Flex>();
    const int unprinted = flex ? flex->unprintedConsignments() : 0;
    if (unprinted > 0) {
        // For example, 1 gives the singular sentence, and 3 gives "holds 3 consignments ... lose
        // them?".
        const QString text =
            unprinted == 1
                ? QStringLiteral("The dispatch list holds 1 consignment whose labels have not "
                                 "been printed. Close Tavrolet and lose it?")
                : QStringLiteral("The dispatch list holds %1 consignments whose labels have not "
                                 "been printed. Close Tavrolet and lose them?")
                      .arg(unprinted);
        if (m_screens.messages().show(text, applicationTitle(), MessageService::Icon::Exclamation,
                                      MessageService::Buttons::YesNo) !=
            MessageService::Answer::Yes) {
            // Any answer other than Yes keeps the window open.
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize)
        centreBanner();
    else if (watched == m_picture2 && event->type() == QEvent::Resize)
        layOutStrip(m_screens.seams().clock->now());
    // Both branches only react to the resize; the base call still passes the event on to the
    // watched widget.
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::centreBanner()
{
    // The banner is made on the first viewport resize, once the client area has a size.
    if (!m_banner) {
        // The banner lies on the client area behind every child screen.
        m_banner = new Form1(m_mdiArea->viewport());
        m_banner->lower();
        m_banner->show();
    }
    const QWidget* client = m_mdiArea->viewport();
    // Centred both ways with integer halves: for example, a 1200 by 800 viewport and a 975 by 383
    // banner give (112, 208).
    m_banner->move((client->width() - m_banner->width()) / 2,
                   (client->height() - m_banner->height()) / 2);
}

void MDIForm1::layOutStrip(const QDateTime& now)
{
    // The strip's width is turned back into twips and the time of day into seconds since midnight,
    // so 12:30:00 gives 45000.0. strip::layout returns twips, which are turned into pixels for
    // each move.
    const int width = twips::fromPixels(m_picture2->width());
    const StripLayout layout = strip::layout(width, now.time().msecsSinceStartOfDay() / 1000.0);
    m_lorry->move(twips::toPixels(layout.lorryLeft), 0);
    const int top = twips::toPixels(layout.picturesTop);
    m_image2->move(twips::toPixels(layout.image2Left), top);
    m_image3->move(twips::toPixels(layout.image3Left), top);
    m_image4->move(twips::toPixels(layout.image4Left), top);
}

void MDIForm1::ClockTick()
{
    try {
        paintColours(m_picture2, 16777215);
        const QDateTime now = m_screens.seams().clock->now();
        layOutStrip(now);
        const QString outbox = SharedHistory::outboxPath(m_screens.seams().dataFolder);
        // What the outbox reports as waiting becomes the strip's text on every tick.
        m_sharedWaiting->setText(strip::sharedWaiting(SharedHistory::waiting(outbox)));
        // What the shared history could not do, said once; not inside the tick, whose work
        // goes on while a message box is up.
        const QStringList notices = HistoryOutbox::takeNotices(outbox);
        if (!notices.isEmpty())
            QTimer::singleShot(0, this, [self = QPointer<MDIForm1>(this), notices] {
                for (const QString& text : notices) {
                    if (!self)
                        return;
                    self->m_screens.messages().show(text, applicationTitle(),
                                                    MessageService::Icon::Exclamation);
                }
            });
        if (m_alarmCheck)
            m_alarmCheck();
        // Read again: the alarm dialog may have held this tick while later ones ran.
        setWindowTitle(strip::caption(m_screens.seams().clock->now(), m_screens.seams().locale));
    } catch (...) {
        // A failed step ends this tick only; the next one starts afresh.
    }
}
