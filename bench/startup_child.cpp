// Run by bench_startup as a process of its own for each timed run: starts the program on the
// data folder given, lets its main window paint once, and ends.
#include <QApplication>

#include "startup_desk.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::StartupDesk desk(QApplication::arguments().value(1));
    return bench::startDesk(desk) ? 0 : 1;
}
