#pragma once

#include <QRect>
#include <QString>

class QScreen;
struct TestDesk;

// Moves the started desk's main window to the last screen (the second, where the test
// platform has two) and returns that screen.
QScreen* mainWindowOnLastScreen(TestDesk& desk);

// Empty when the frame stands in the middle of the screen to within a pixel; otherwise
// where it stands, for the failure message.
QString centringFault(const QRect& frame, const QScreen* screen);
