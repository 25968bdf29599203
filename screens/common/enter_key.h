#pragma once

class QWidget;

// Enter and Return press the push button that has the focus, as Space does. No button becomes
// a default: Enter in a box or a list still presses nothing.
void enterPressesButtons(QWidget* screen);
