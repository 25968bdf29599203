#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "dialog_hook.h"
#include "file_tools.h"
#include "screen_tools.h"
#include "screens/common/screen_scroll_area.h"
#include "screens/shell/form1.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "test_desk.h"

namespace
{

QString pathOf(const QWidget* w)
{
    QStringList names;
    for (; w; w = w->parentWidget()) {
        // The scroll area that holds a child screen is no part of its path.
        if (qobject_cast<const ScreenScrollArea*>(w) ||
            (w->parentWidget() && ScreenScrollArea::screenIn(w->parentWidget())))
            continue;
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w))
            break;
    }
    return names.join(u'/');
}

QString overflow(QSize need, QSize room)
{
    if (need.width() <= room.width() && need.height() <= room.height())
        return {};
    return QStringLiteral("text %1x%2 in %3x%4")
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// What of a control's text cannot be seen in the space it has.
QString textProblem(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            return label->heightForWidth(label->width()) > label->height()
                       ? QStringLiteral("wrapped text taller than the label")
                       : QString();
        }
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        return overflow(label->fontMetrics().size(0, label->text()), room.size());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        QSize need = button->sizeHint();
        QSize room = button->size();
        // A push button may be smaller than the style would like, so long as its text fits
        // inside its frame.
        if (auto* push = qobject_cast<const QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            room =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).size();
            need = push->fontMetrics().size(Qt::TextShowMnemonic, push->text());
        }
        return overflow(need, room);
    }
    if (auto* header = qobject_cast<const QHeaderView*>(w)) {
        // Headings of the columns that show (a width of 1 twip hides a column).
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QStringList cut;
        for (int c = 0; c < header->count(); ++c) {
            const QString text = header->model()->headerData(c, header->orientation()).toString();
            const int size = header->sectionSize(c);
            if (size > 0 && header->fontMetrics().horizontalAdvance(text) + 2 * margin > size)
                cut.append(text);
        }
        return cut.isEmpty() ? QString() : QStringLiteral("headings cut: ") + cut.join(u',');
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->fontMetrics().horizontalAdvance(group->title()) + 16 > group->width())
            return QStringLiteral("title wider than the frame");
    }
    return {};
}

// Every shown control of a screen lies inside its parent and shows its whole text.
// Scroll areas and combo boxes are checked as wholes, not by their inner parts.
void collectClipping(const QWidget* parent, QStringList& problems,
                     const QStringList& mayOverhang = {})
{
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : children) {
        if (w->isWindow() || !w->isVisibleTo(parent) || mayOverhang.contains(w->objectName()))
            continue;
        if (!parent->rect().contains(w->geometry()))
            problems.append(pathOf(w) + QStringLiteral(": outside its parent"));
        if (const QString text = textProblem(w); !text.isEmpty())
            problems.append(pathOf(w) + QStringLiteral(": ") + text);
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w);
            area && area->horizontalScrollBar()->isVisible())
            problems.append(pathOf(w) + QStringLiteral(": scrolls sideways"));
        if (auto* table = qobject_cast<const QTableView*>(w)) {
            if (const QString text = textProblem(table->horizontalHeader()); !text.isEmpty())
                problems.append(pathOf(w) + QStringLiteral(": ") + text);
        }
        if (!qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QComboBox*>(w))
            collectClipping(w, problems, mayOverhang);
    }
}

QStringList clippingOfScreen(Screens& screens, const QString& name)
{
    QWidget* screen = screens.ifOpen(name);
    QMdiSubWindow* frame = Screens::frameOf(screen);
    QStringList problems;
    if (!frame->isMaximized())
        problems.append(name + QStringLiteral(": not maximised"));
    // A screen that fits fills its frame and does not scroll.
    for (const QScrollBar* bar : frame->findChildren<QScrollBar*>()) {
        if (!screen->isAncestorOf(bar) && bar->isVisible())
            problems.append(name + QStringLiteral(": scrolls"));
    }
    const QWidget* client = screens.mdiArea()->viewport();
    const QRect seen = QRect(screen->mapTo(client, QPoint(0, 0)), screen->size());
    if (!client->rect().contains(seen))
        problems.append(name + QStringLiteral(": beyond the client area"));
    collectClipping(screen, problems);
    return problems;
}

QStringList clippingOfDialog(QDialog* dialog)
{
    QStringList problems;
    if (dialog->width() > 1024 || dialog->height() > 768)
        problems.append(dialog->objectName() + QStringLiteral(": larger than the screen"));
    collectClipping(dialog, problems);
    return problems;
}

// Whether the whole of a control can be seen: inside every widget that holds it, up to the
// main window's client area.
bool inSight(const QWidget* control, const QWidget* client)
{
    for (const QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        const QRect seen(control->mapTo(holder, QPoint(0, 0)), control->size());
        if (!holder->rect().contains(seen))
            return false;
        if (holder == client)
            return true;
    }
    return false;
}

// The width a caption's text takes on one line, the widest line of several.
int textWidth(const QFontMetrics& metrics, QString text, bool richText, bool mnemonic)
{
    if (richText) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return metrics.size(mnemonic ? Qt::TextShowMnemonic : 0, text).width();
}

// A caption or a button whose text does not show whole in the room it has; empty when it does.
QString cutCaption(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                    -label->margin(), -label->margin());
        if (label->wordWrap()) {
            return label->heightForWidth(label->width()) > label->height()
                       ? QStringLiteral("wrapped text taller than the label")
                       : QString();
        }
        // A framed label keeps half an x from the side its text is aligned to.
        if (label->indent() < 0 && label->frameWidth() > 0 &&
            (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
            room.setWidth(room.width() - label->fontMetrics().horizontalAdvance(u'x') / 2 +
                          label->margin());
        const int need = textWidth(label->fontMetrics(), label->text(), rich, label->buddy());
        if (need > room.width())
            return QStringLiteral("\"%1\" needs %2 of %3")
                .arg(label->text())
                .arg(need)
                .arg(room.width());
        return {};
    }
    if (auto* push = qobject_cast<const QPushButton*>(w)) {
        if (push->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        int room =
            push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        if (!push->icon().isNull())
            room -= push->iconSize().width() + 4;
        const int need = textWidth(push->fontMetrics(), push->text(), false, true);
        if (need > room)
            return QStringLiteral("\"%1\" needs %2 of %3").arg(push->text()).arg(need).arg(room);
    }
    return {};
}

// Every caption and button that shows under root, and every chart text (title, axis labels),
// shown whole. Qt Charts cuts a text that has no room with "...".
void collectCutCaptions(const QWidget* root, QStringList& problems)
{
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || (w->isWindow() && w != root))
            continue;
        if (const QString cut = cutCaption(w); !cut.isEmpty())
            problems.append(pathOf(w) + QStringLiteral(": ") + cut);
        if (auto* view = qobject_cast<const QGraphicsView*>(w); view && view->scene()) {
            for (const QGraphicsItem* item : view->scene()->items()) {
                auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
                if (!text || !text->isVisible())
                    continue;
                const QString shown = text->toPlainText();
                if (shown.contains(QStringLiteral("...")) || shown.contains(QChar(0x2026)))
                    problems.append(pathOf(w) + QStringLiteral(": chart text \"%1\"").arg(shown));
            }
        }
    }
}

// Starts the program with its main window at the size given.
void startSized(TestDesk& desk, QSize size)
{
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    main->showNormal();
    main->setGeometry(QRect(QPoint(0, 0), size));
    QTRY_COMPARE(main->size(), size);
}

// The first control of a screen that Tab stops at.
QWidget* firstStop(QWidget* screen)
{
    for (QWidget* w = screen->nextInFocusChain(); w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && w->isVisibleTo(screen) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    }
    return nullptr;
}

} // namespace

// Every landed screen, seen with the main window filling a 1024 x 768 screen.
class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void nothingClippedAt1024x768_data();
    void nothingClippedAt1024x768();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void tabReachesEveryControlAt800x600_data();
    void tabReachesEveryControlAt800x600();
};

void TestScreens::nothingClippedAt1024x768_data()
{
    // The default font differs between desktops; the screens must fit with either.
    QTest::addColumn<QString>("family");
    for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            QTest::newRow(family) << QString::fromLatin1(family);
    }
}

void TestScreens::nothingClippedAt1024x768()
{
    QFETCH(QString, family);
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(family, 9));
    TestDesk desk;
    startSized(desk, QSize(1024, 768));
    if (QTest::currentTestFailed())
        return;
    MDIForm1* main = desk.app->mainWindow();
    main->ClockTick();

    QStringList problems;
    // The lorry drives in from beyond the left edge of the strip.
    collectClipping(main, problems, {QStringLiteral("Lorry")});
    // The banner lies on the client area, behind the screens.
    const QWidget* banner = main->findChild<Form1*>("Form1");
    QVERIFY(banner->isVisible());
    if (!main->findChild<QMdiArea*>("MDIClient")->viewport()->rect().contains(banner->geometry()))
        problems.append(QStringLiteral("Form1: outside the client area"));
    collectClipping(banner, problems);
    for (PictureButton* button : main->findChildren<PictureButton*>()) {
        QTest::mouseMove(button);
        QTRY_VERIFY(button->frameShape() != QFrame::NoFrame);
        collectClipping(main->findChild<QWidget*>("Picture1"), problems);
    }

    Screens& screens = desk.screens();
    for (const char* name :
         {"Quick", "Flex", "LabelDesign", "Customer", "Form3", "CollectionCheck"}) {
        screens.openMaximized(QString::fromLatin1(name));
        problems += clippingOfScreen(screens, QString::fromLatin1(name));
    }
    // The history grid's column widths add up to more than its width, as they always have:
    // its last columns are scrolled to, and the details panel shows them all.
    problems.removeAll(QStringLiteral("Form3Frame/Form3/MSFlexGrid1: scrolls sideways"));
    screentools::click(screens.ifOpen("Flex"), "DeleteButton");
    problems += clippingOfScreen(screens, QStringLiteral("Flex"));

    // A list longer than the grid shows.
    QWidget* quick = screens.ifOpen("Quick");
    for (int i = 0; i < 12; ++i)
        screentools::click(quick, "FlexButton");
    QVERIFY(screens.ifOpen("Flex")->findChild<QTableView*>()->verticalScrollBar()->isVisible());
    problems += clippingOfScreen(screens, QStringLiteral("Flex"));

    for (const char* name :
         {"Form2", "PrintOpt", "TimerForm", "PrintFaxList", "selectprinter", "SharedDb"}) {
        whenDialogShows([&problems](QDialog* dialog) {
            problems += clippingOfDialog(dialog);
            dialog->reject();
        });
        screens.execDialog(QString::fromLatin1(name));
    }
    QApplication::setFont(before);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestScreens::captionsShowWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("screen");
    // "Flex+" is the list with its delete panel open.
    const char* const screens[] = {"MDIForm1",     "Quick",         "Flex",     "Flex+",
                                   "LabelDesign",  "Customer",      "Form3",    "Statistics",
                                   "WarningLab",   "Form2",         "PrintOpt", "TimerForm",
                                   "PrintFaxList", "selectprinter", "SharedDb", "OptWarn"};
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        for (const char* screen : screens)
            QTest::addRow("%dx%d %s", size.width(), size.height(), screen)
                << size << QString::fromLatin1(screen);
    }
}

// At the smallest screens a desk is used on, every caption and button shows its whole text,
// and the statistics charts' titles and axes show theirs: a screen scrolls rather than cut.
void TestScreens::captionsShowWhole()
{
    QFETCH(QSize, size);
    QFETCH(QString, screen);
    TestDesk desk;
    // A year of dispatches, so that the statistics draw every chart with its labels.
    QList<QStringList> history;
    const QStringList customers = {"Harbour View Bakery", "Northumberland Garden Centre",
                                   "Acme Ltd", "Morpeth Hardware & Tools"};
    for (int month = 1; month <= 12; ++month) {
        for (int c = 0; c < customers.size(); ++c)
            history << QStringList{QString::number(c + 1),
                                   customers[c],
                                   "1 High St",
                                   "",
                                   "Leeds",
                                   "",
                                   "LS1 1AA",
                                   "",
                                   "2",
                                   "3.5",
                                   c % 2 ? "Box" : "Pallet",
                                   "C1",
                                   c % 2 ? "Next Day" : "48 Hours",
                                   QStringLiteral("%1/%2/2026").arg(c + 1).arg(month),
                                   "255",
                                   "",
                                   "INV"};
    }
    desk.write("history.txt", recordLines(history));
    startSized(desk, size);
    if (QTest::currentTestFailed())
        return;
    MDIForm1* main = desk.app->mainWindow();
    main->ClockTick();
    Screens& screens = desk.screens();
    QStringList problems;

    const QString name = screen.chopped(screen.endsWith(u'+'));
    const QStringList children = {"Quick", "Flex",       "LabelDesign", "Customer",
                                  "Form3", "Statistics", "WarningLab"};
    if (screen == QStringLiteral("MDIForm1")) {
        collectCutCaptions(main, problems);
    } else if (children.contains(name)) {
        if (name == QStringLiteral("WarningLab"))
            screens.open(name);
        else
            screens.openMaximized(name);
        QWidget* opened = screens.ifOpen(name);
        QVERIFY(opened);
        if (screen.endsWith(u'+'))
            screentools::click(opened, QStringLiteral("DeleteButton"));
        QTest::qWait(50);
        collectCutCaptions(opened, problems);
        // Each chart of the statistics as its tab shows it, and the periods by month, by week
        // and by day: too many to name one by one.
        if (auto* tabs = opened->findChild<QTabWidget*>()) {
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QTest::qWait(50);
                collectCutCaptions(tabs->currentWidget(), problems);
            }
            tabs->setCurrentIndex(0);
            for (const char* grouping : {"Month", "Week", "Day"}) {
                screentools::pick(opened, QStringLiteral("Grouping"),
                                  QString::fromLatin1(grouping));
                QTest::qWait(50);
                collectCutCaptions(tabs->currentWidget(), problems);
            }
        }
    } else {
        bool seen = false;
        whenDialogShows([&](QDialog* dialog) {
            seen = true;
            collectCutCaptions(dialog, problems);
            dialog->reject();
        });
        screens.execDialog(name);
        QVERIFY(seen);
    }
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestScreens::tabReachesEveryControlAt800x600_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::newRow("stock option") << "Flex"
                                  << "Option1(0)";
    QTest::newRow("print this label") << "Flex"
                                      << "Command1";
    QTest::newRow("history name") << "Form3"
                                  << "Combo1";
    QTest::newRow("history export") << "Form3"
                                    << "ExportButton";
    QTest::newRow("customer search") << "Customer"
                                     << "Combo2";
    QTest::newRow("customer find") << "Customer"
                                   << "Command4";
}

// A screen larger than the main window scrolls, and Tab brings each control into sight.
void TestScreens::tabReachesEveryControlAt800x600()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    TestDesk desk;
    startSized(desk, QSize(800, 600));
    if (QTest::currentTestFailed())
        return;
    MDIForm1* main = desk.app->mainWindow();
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());

    desk.screens().openMaximized(screen);
    QWidget* opened = desk.screens().ifOpen(screen);
    QWidget* target = opened->findChild<QWidget*>(control);
    QVERIFY(target);
    const QWidget* client = main->findChild<QMdiArea*>("MDIClient")->viewport();

    QWidget* first = firstStop(opened);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 100 && QApplication::focusWidget() != target; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    QTRY_VERIFY2(inSight(target, client), "out of sight with the focus");
}

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
