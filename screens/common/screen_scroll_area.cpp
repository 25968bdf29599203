#include "screens/common/screen_scroll_area.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>

ScreenScrollArea::ScreenScrollArea(QWidget* screen)
{
    setObjectName(screen->objectName() + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control of the screen, never to the area itself.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(screen);
    screen->installEventFilter(this);
    fitScreen();
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { showFocus(now); });
}

ScreenScrollArea::~ScreenScrollArea()
{
    // The screen's controls are destroyed after this, and each gives up the focus as it goes:
    // the area must not hear of that half destroyed.
    disconnect(m_focusWatch);
}

QWidget* ScreenScrollArea::screenIn(QWidget* frameWidget)
{
    auto* area = qobject_cast<ScreenScrollArea*>(frameWidget);
    return area ? area->widget() : nullptr;
}

void ScreenScrollArea::fitScreen()
{
    QWidget* screen = widget();
    if (!screen)
        return;
    QSize least;
    if (const QLayout* layout = screen->layout()) {
        // A screen arranged by a layout is never squeezed below what its captions need.
        least = layout->totalMinimumSize();
    } else {
        // Every control counts, also one hidden now that takes its place later (a panel shown
        // in place of another), so that what opens later can be reached too.
        QRect need;
        for (QWidget* w : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isWindow())
                need |= w->geometry();
        }
        least = QSize(std::max(0, need.right() + 1), std::max(0, need.bottom() + 1));
    }
    if (screen->minimumSize() != least)
        screen->setMinimumSize(least);
}

void ScreenScrollArea::showFocus(QWidget* now)
{
    QWidget* screen = widget();
    if (!now || !screen || !screen->isAncestorOf(now))
        return;
    fitScreen();
    ensureWidgetVisible(now, 10, 10);
}

bool ScreenScrollArea::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        fitScreen();
    return QScrollArea::viewportEvent(event);
}

bool ScreenScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // Controls placed or shown after the screen was made.
    if (watched == widget() &&
        (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest ||
         event->type() == QEvent::ChildAdded))
        fitScreen();
    return QScrollArea::eventFilter(watched, event);
}

void ScreenScrollArea::closeEvent(QCloseEvent* event)
{
    // Closing the frame asks the screen, which may store what it holds or refuse.
    if (widget() && !widget()->close())
        event->ignore();
    else
        event->accept();
}
