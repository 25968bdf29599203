/*
 * Places the desk's main window on a chosen screen and checks that a frame sits centred on a
 * screen.
 */
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

QScreen* mainWindowOnLastScreen(TestDesk& desk)
{
    QScreen* screen = QGuiApplication::screens().last();
    QWidget* main = desk.app->mainWindow();
    main->windowHandle()->setScreen(screen);
    main->showMaximized();
    // Null when the window did not end up on that screen.
    return main->screen() == screen ? screen : nullptr;
}

QString centringFault(const QRect& frame, const QScreen* screen)
{
    const QRect area = screen->geometry();
    // Left margin against right and top against bottom, e.g. an 800-wide frame at x 560 on a
    // 1920-wide screen leaves 560 on each side; within 1 allows an odd leftover pixel.
    if (qAbs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1 &&
        qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1)
        return {};
    return QStringLiteral("frame %1,%2 %3x%4 on screen %5,%6 %7x%8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}
