#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

namespace bench
{

// A bare Qt main window with an MDI area: made, shown maximized, painted, destroyed.
inline bool showBareWindow()
{
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    window.showMaximized();
    QApplication::processEvents();
    return window.isVisible();
}

} // namespace bench
