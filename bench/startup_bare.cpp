// Run by bench_startup as a process of its own for each timed run: a bare Qt main window with
// an MDI area, linked with Qt Widgets alone, shown, painted once, and gone.
#include "bare_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return bench::showBareWindow() ? 0 : 1;
}
